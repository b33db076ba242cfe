#include "payments/PixPayload.h"

QString PixPayload::field(const QString &id, const QString &value)
{
    return id + QStringLiteral("%1").arg(value.size(), 2, 10, QLatin1Char('0')) + value;
}

QString PixPayload::plain(const QString &text, qsizetype maxLength)
{
    QString out;
    for (const QChar c : text.normalized(QString::NormalizationForm_D).toUpper()) {
        if (c.unicode() < 128 && (c.isLetterOrNumber() || c == u' ' || c == u'.' || c == u'-'))
            out += c;
    }
    return out.simplified().left(maxLength);
}

QString PixPayload::build(const Receiver &receiver, qint64 cents, const QString &reference)
{
    const QString account = field(QStringLiteral("00"), QStringLiteral("br.gov.bcb.pix")) +
                            field(QStringLiteral("01"), receiver.key);
    QString txid;
    for (const QChar c : reference) {
        if (c.unicode() < 128 && c.isLetterOrNumber())
            txid += c;
    }
    const QString amount = QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
    const QString name = plain(receiver.name, 25);
    const QString city = plain(receiver.city, 15);
    QString payload =
        field(QStringLiteral("00"), QStringLiteral("01")) +
        field(QStringLiteral("01"), QStringLiteral("12")) + // single-use charge
        field(QStringLiteral("26"), account) + field(QStringLiteral("52"), QStringLiteral("0000")) +
        field(QStringLiteral("53"), QStringLiteral("986")) + field(QStringLiteral("54"), amount) +
        field(QStringLiteral("58"), QStringLiteral("BR")) +
        field(QStringLiteral("59"), name.isEmpty() ? QStringLiteral("LAVANDERIA") : name) +
        field(QStringLiteral("60"), city.isEmpty() ? QStringLiteral("SAO PAULO") : city) +
        field(QStringLiteral("62"), field(QStringLiteral("05"), txid.left(25).toUpper())) +
        QStringLiteral("6304");
    return payload + QStringLiteral("%1").arg(crc16(payload.toLatin1()), 4, 16, QLatin1Char('0')).toUpper();
}

quint16 PixPayload::crc16(const QByteArray &bytes)
{
    quint16 crc = 0xFFFF;
    for (const char byte : bytes) {
        crc ^= static_cast<quint16>(static_cast<quint8>(byte) << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? static_cast<quint16>((crc << 1) ^ 0x1021) : static_cast<quint16>(crc << 1);
    }
    return crc;
}
