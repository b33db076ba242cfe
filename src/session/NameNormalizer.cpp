/*
 * Folds a name for matching. For example, "Relatórios Gerais" becomes "relatoriosgerais".
 */
#include "session/NameNormalizer.h"

QString normalizeName(const QString &name)
{
    const QString decomposed = name.normalized(QString::NormalizationForm_D);
    QString result;
    result.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if ((c.unicode() >= 0x0300 && c.unicode() <= 0x036F) || c.isSpace())
            continue;
        result.append(c);
    }
    return result.toLower();
}
