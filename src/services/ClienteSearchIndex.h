#pragma once

#include "services/ItemFiltro.h"

#include <QList>
#include <QString>

#include <vector>

// The active customers of the counter's copy, ordered by name, searched in
// memory: a name fragment anywhere in the name, capitals and accents
// ignored, or the digits of a document or phone however they are typed.
class ClienteSearchIndex
{
public:
    struct Entry
    {
        int cod = 0;
        QString nome;
        QString key; // folded(nome): the order and what a name search reads
        QString cpf;
        QString cnpj;
        QString telefones; // digits of each phone, apart
    };

    // The text as names are compared: no accents, no capitals, single spaces.
    static QString folded(const QString &text);

    // Every entry replaced (quickest when given in their order).
    void reset(QList<Entry> entries);
    // Puts in or replaces entries and takes out those of the removed codes
    // (an inactive customer is put in as removed).
    void update(const QList<Entry> &entries, const QList<int> &removed);
    void clear() { reset({}); }

    int size() const { return int(m_entries.size()); }
    // The first customers by name matching the text, as the customer
    // picker's options; the first ones by name when the text is empty.
    QList<ItemFiltro> search(const QString &text, int limit) const;

private:
    static bool byName(const Entry &a, const Entry &b)
    {
        return a.key != b.key ? a.key < b.key : a.cod < b.cod;
    }
    void rebuild();
    static ItemFiltro itemOf(const Entry &entry);

    std::vector<Entry> m_entries;
    // One line per entry, in name order: the folded name, a tab and the
    // document and phone digits; a search is one pass of QString::indexOf.
    QString m_lines;
    std::vector<qsizetype> m_lineStarts;
};
