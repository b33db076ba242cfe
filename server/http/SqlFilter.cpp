/*
 * Collects conditions with their bound values in matching order. where() joins them with AND, so
 * each added condition narrows the list, and binds() lists the values in placeholder order.
 */
#include "http/SqlFilter.h"

void SqlFilter::add(const QString &clause, const QVariantList &binds)
{
    // The parentheses keep an OR inside one clause from binding to its neighbours.
    m_clauses << QStringLiteral("(%1)").arg(clause);
    m_binds << binds;
}

void SqlFilter::addEquals(const QString &column, const QVariant &value)
{
    add(column + QStringLiteral(" = ?"), {value});
}

void SqlFilter::addContains(const QStringList &columns, const QString &text)
{
    QStringList alternatives;
    QVariantList binds;
    const QString pattern = likePattern(text);
    for (const QString &column : columns) {
        // One bound pattern per column: three columns take three copies.
        alternatives << QStringLiteral("LOWER(%1) LIKE ? ESCAPE '\\'").arg(column);
        binds << pattern;
    }
    add(alternatives.join(QStringLiteral(" OR ")), binds);
}

QString SqlFilter::where() const
{
    return m_clauses.isEmpty() ? QString()
                               : QStringLiteral(" WHERE ") + m_clauses.join(QStringLiteral(" AND "));
}

QString SqlFilter::likePattern(const QString &text)
{
    QString escaped;
    // "50%_a" becomes "%50\%\_a%".
    for (const QChar c : text.toLower()) {
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped += u'\\';
        escaped += c;
    }
    return u'%' + escaped + u'%';
}

bool SqlFilter::trigramSearchable(const QString &text)
{
    // Counts code points, so an emoji counts once.
    return text.toLower().toUcs4().size() >= 3 && !text.contains(QChar(0));
}

QString SqlFilter::trigramQuery(const QStringList &columns, const QString &text)
{
    QString phrase = text.toLower();
    // Doubled quotes keep the text inside the FTS5 string: columns {name, code} and Ab"c give
    // {name code} : "ab""c".
    phrase.replace(u'"', QStringLiteral("\"\""));
    return QStringLiteral("{%1} : \"%2\"").arg(columns.join(u' '), phrase);
}
