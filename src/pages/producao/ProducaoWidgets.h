#pragma once

#include <QString>

class QLabel;
class QWidget;

// Small widgets the production panel and the conference build alike.
namespace ProducaoWidgets {

// A word-wrapped label, styled by its object name when given.
QLabel *label(const QString &text, const char *name = nullptr);
// A spinner over a muted line, centred, while an order is read.
QWidget *loading(const QString &text);

} // namespace ProducaoWidgets
