/*
 * Formats order data as display text. Server date strings are parsed by serverDateTime and written
 * either in pt-BR with month names or as plain numbers. Hour counts become relative ages, and
 * counts, user lists and weight lots become short phrases. Phrases containing words go through tr
 * under the PedidoTexts context.
 */
#include "services/PedidoTexts.h"

#include <QCoreApplication>
#include <QLocale>

#include <cmath>

namespace PedidoTexts {

namespace {
QString tr(const char *text)
{
    return QCoreApplication::translate("PedidoTexts", text);
}
QLocale brazil()
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil);
}
} // namespace

QString dateTime(const QString &serverText)
{
    const QDateTime when = serverDateTime(serverText);
    // Month names come from the pt-BR locale whatever the system locale is; text that cannot be
    // parsed becomes a dash.
    return when.isValid() ? brazil().toString(when, QStringLiteral("dd MMM yyyy HH:mm")) : QStringLiteral("—");
}

QString date(const QString &serverText)
{
    const QDateTime when = serverDateTime(serverText);
    // Purely numeric, so no locale is used here; text that cannot be parsed gives an empty string
    // rather than a dash.
    return when.isValid() ? when.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString age(double hours)
{
    // For example, 0.5 gives the under-an-hour text, 23.9 gives "há 23 horas", 47 gives "há 1 dia"
    // and 48 gives "há 2 dias". A negative value also counts as under an hour.
    if (hours < 1)
        return tr("há menos de 1 hora");
    if (hours < 24) {
        const int h = int(std::floor(hours));
        return h > 1 ? tr("há %1 horas").arg(h) : tr("há %1 hora").arg(h);
    }
    const int d = int(std::floor(hours / 24));
    return d > 1 ? tr("há %1 dias").arg(d) : tr("há %1 dia").arg(d);
}

QString users(const QStringList &names)
{
    // Only a single name stands alone, and at most two names are listed. [Ana, Bia, Cid] gives "3
    // usuários envolvidos (Ana, Bia...)"; an empty list gives "0 usuários envolvidos ()".
    if (names.size() == 1)
        return names.first();
    QString text = tr("%1 usuários envolvidos").arg(names.size());
    text += QStringLiteral(" (") + names.mid(0, 2).join(QStringLiteral(", "));
    if (names.size() > 2)
        text += QStringLiteral("...");
    return text + QLatin1Char(')');
}

QString weightLot(const PedidoProduto &line, bool receipt)
{
    // A missing price per kg shows as the decimal text of a default Money.
    const QString perKg = line.precoKg.value_or(Money()).toDecimalText();
    if (receipt) {
        // The weight always has three decimals and a dot, so 2.5 gives "2.500". The receipt and
        // detail forms differ only in where the spaces go.
        const QString weight = line.peso ? QString(QString::number(*line.peso, 'f', 3) + QStringLiteral(" kg"))
                                         : QStringLiteral("?kg");
        return QStringLiteral("%1 @ R$%2/kg").arg(weight, perKg);
    }
    const QString weight = line.peso ? QString::number(*line.peso, 'f', 3) : QStringLiteral("?");
    return QStringLiteral("%1 kg @ R$ %2/kg").arg(weight, perKg);
}

QString pieces(qsizetype count)
{
    return count == 1 ? tr("1 peça") : tr("%1 peças").arg(count);
}

} // namespace PedidoTexts
