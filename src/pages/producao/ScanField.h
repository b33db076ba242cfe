#pragma once

#include <QLineEdit>

// The conference's scan field. A barcode scanner types a code as a fast burst
// of characters ended by Enter: on Enter the text typed so far is one code,
// taken and the field emptied at once, so the next burst starts in an empty
// field however fast it follows, even while the previous code is still being
// checked on the server.
class ScanField final : public QLineEdit
{
    Q_OBJECT

public:
    explicit ScanField(QWidget *parent = nullptr);

Q_SIGNALS:
    void codigoLido(const QString &codigo);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
