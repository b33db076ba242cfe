#pragma once

#include <QFrame>

// "Guia Rápido": the most used shortcuts, opened from the round button in
// the bottom right corner.
class QuickGuide final : public QFrame
{
    Q_OBJECT

public:
    explicit QuickGuide(QWidget *parent = nullptr);
};
