#pragma once

#include "components/StatusTagSpec.h"

#include <QString>

class QLabel;
class QLayout;
class QPlainTextEdit;
class QVBoxLayout;
class QWidget;

// The small pieces every tab of the order details is made of, so that the
// tabs look alike.
namespace DetailsKit {
QLabel *label(const QString &text, const char *name = nullptr, QWidget *parent = nullptr);
// A field's error line, hidden while empty.
QLabel *errorLabel();
void showError(QLabel *label, const QString &text);
// A titled card, added to into when given; its body layout is returned.
QVBoxLayout *card(const QString &title, QLayout *into, QWidget **frameOut = nullptr);
QLabel *chip(const QString &text, const char *color);
QPlainTextEdit *noteField(const QString &name);
// Removes every item; widgets go later, as one may be sending the signal
// that led here.
void clearLayout(QLayout *layout);

StatusTagSpec statusSpec(const QString &code, const QString &serverText);
StatusTagSpec paymentSpec(const QString &code, const QString &serverText);
StatusTagSpec deliverySpec(const QString &code, const QString &serverText);
} // namespace DetailsKit
