#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

// The WHERE clause of a list, built from fixed SQL fragments and bound values:
// what the client typed only ever travels as a bound value.
class SqlFilter
{
public:
    void add(const QString &clause, const QVariantList &binds = {});
    void addEquals(const QString &column, const QVariant &value);
    // Any of the columns contains the text, ignoring letter case; the LIKE
    // wildcards in the text match themselves.
    void addContains(const QStringList &columns, const QString &text);

    QString where() const;
    const QVariantList &binds() const { return m_binds; }

    static QString likePattern(const QString &text);

    // The trigram indexes (SQLite FTS5) hold sequences of three characters:
    // a text shorter than that cannot be looked up in them.
    static bool trigramSearchable(const QString &text);
    // The FTS5 query for rows whose columns hold the text in any case.
    static QString trigramQuery(const QStringList &columns, const QString &text);

private:
    QStringList m_clauses;
    QVariantList m_binds;
};
