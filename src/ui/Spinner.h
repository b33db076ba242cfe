#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

// A spinning ring, drawn in the accent colour.
class Spinner final : public QWidget
{
    Q_OBJECT

public:
    explicit Spinner(int diameter, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTimer m_timer;
    int m_angle = 0;
};
