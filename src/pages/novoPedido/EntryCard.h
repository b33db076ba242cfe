#pragma once

#include <QString>

class QFrame;
class QLabel;
class QVBoxLayout;
class QWidget;

// The cards the order entry is laid out in, so that its panels look alike.
namespace EntryCard {
// A card with an optional bold title; body receives its layout.
QFrame *card(QWidget *parent, const QString &title, QVBoxLayout *&body);
QLabel *fieldLabel(const QString &text, QWidget *parent);
} // namespace EntryCard
