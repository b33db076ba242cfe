#pragma once

#include <QString>

class QLabel;
class QWidget;

// The pieces the charging dialog's screens share.
namespace CobrancaKit {
// The amount in large type, centred.
QLabel *largeAmount(QWidget *parent, const QString &name);
// A key cap in a button's corner.
QLabel *keyHint(const QString &key, QWidget *parent);
// The red box of a failure, hidden until it has a text.
QLabel *errorBox(QWidget *parent);
} // namespace CobrancaKit
