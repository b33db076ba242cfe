#pragma once

#include <QWidget>

class CobrancaFlow;
class PhotoWithPlaceholder;
class QLabel;
class QPushButton;
class Theme;

// The PIX screen: the QR code, its text to copy and the manual confirmation.
class CobrancaQrPanel final : public QWidget
{
    Q_OBJECT

public:
    CobrancaQrPanel(CobrancaFlow &flow, Theme &theme, QWidget *parent = nullptr);

    void refresh();

private:
    void copyPixCode();

    CobrancaFlow &m_flow;
    Theme &m_theme;
    PhotoWithPlaceholder *m_qrImage = nullptr;
    QLabel *m_qrAmount = nullptr;
    QPushButton *m_copy = nullptr;
};
