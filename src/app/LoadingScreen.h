#pragma once

#include <QWidget>

// Shown while a signed-in session is being checked or ended.
class LoadingScreen final : public QWidget
{
    Q_OBJECT

public:
    explicit LoadingScreen(QWidget *parent = nullptr);
};
