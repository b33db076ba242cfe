#pragma once

#include <QStringList>

class QHBoxLayout;
class QWidget;

// Rows of texts and key caps, as the shortcut guides draw them. A part in
// square brackets is drawn as a key cap, anything else as plain text.
namespace KeyCaps {
QHBoxLayout *row(QWidget *parent, const QStringList &parts);
}
