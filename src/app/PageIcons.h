#pragma once

#include <QString>

// The icon of a page or menu name (exact text), as a Lucide icon name; any
// name not listed gets a text document.
namespace PageIcons {
QString iconFor(const QString &name);
}
