#pragma once

#include <QByteArray>
#include <QString>

// The PIX "copy and paste" text of a charge: an EMV merchant-presented QR
// payload (BR Code) with the receiver's key, name and city, the amount and
// the transaction reference, closed by its CRC16.
class PixPayload
{
public:
    struct Receiver
    {
        QString key;  // the PIX key (CNPJ digits, e-mail ...)
        QString name; // at most 25 characters are used
        QString city; // at most 15 characters are used
    };

    static QString build(const Receiver &receiver, qint64 cents, const QString &reference);
    // CRC-16/CCITT-FALSE (polynomial 0x1021, initial value 0xFFFF), as the
    // BR Code asks for in field 63.
    static quint16 crc16(const QByteArray &bytes);

private:
    static QString field(const QString &id, const QString &value);
    // Upper-case ASCII without accents, as payment apps expect.
    static QString plain(const QString &text, qsizetype maxLength);
};
