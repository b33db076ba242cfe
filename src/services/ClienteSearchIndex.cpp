/*
 * Keeps the entries sorted by folded name, then code, and after each reset or update rebuilds one
 * long text with a line per entry and the offset where each line starts. A search folds the needle
 * and keeps only its digits when it has no letters. It finds hits with indexOf and maps each hit
 * back to its entry by a binary search over those offsets. Results therefore come in name order,
 * one per customer, up to the limit.
 */
#include "services/ClienteSearchIndex.h"

#include "services/Masks.h"

#include <QSet>

#include <algorithm>
#include <iterator>
#include <numeric>

namespace {

bool hasLetter(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
}

} // namespace

QString ClienteSearchIndex::folded(const QString &text)
{
    // Decomposition splits an accented letter into its base and a combining mark, and the loop
    // drops the mark: after case folding, "José" becomes "jose".
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString result;
    result.reserve(decomposed.size());
    bool space = false;
    for (const QChar c : decomposed) {
        if (c.isMark())
            continue;
        // Tabs and line ends separate the lines a search runs over.
        if (c.isSpace() || c.category() == QChar::Other_Control) {
            // A run of whitespace becomes one space, written only before the next kept character,
            // so leading and trailing runs vanish: "  Ana \t Lima " folds to "ana lima".
            space = !result.isEmpty();
            continue;
        }
        if (space)
            result.append(u' ');
        space = false;
        result.append(c.toCaseFolded());
    }
    return result;
}

void ClienteSearchIndex::reset(QList<Entry> entries)
{
    m_entries.clear();
    m_entries.reserve(size_t(entries.size()));
    // Input that is already ordered is moved in as it is, and the sort is skipped.
    if (std::is_sorted(entries.cbegin(), entries.cend(), &byName)) {
        for (Entry &entry : entries)
            m_entries.push_back(std::move(entry));
    } else {
        // The positions are sorted, not the entries: each is moved once.
        std::vector<qsizetype> order(size_t(entries.size()));
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(),
                  [&entries](qsizetype a, qsizetype b) { return byName(entries.at(a), entries.at(b)); });
        for (qsizetype at : order)
            m_entries.push_back(std::move(entries[at]));
    }
    rebuild();
}

void ClienteSearchIndex::update(const QList<Entry> &entries, const QList<int> &removed)
{
    // Every given code is taken out first and put back from added, so a changed customer replaces
    // its old entry instead of appearing twice. A code that is both given and removed only goes.
    const QSet<int> removedSet(removed.begin(), removed.end());
    QSet<int> gone = removedSet;
    std::vector<Entry> added;
    for (const Entry &entry : entries) {
        gone.insert(entry.cod);
        if (!removedSet.contains(entry.cod))
            added.push_back(entry);
    }
    std::erase_if(m_entries, [&gone](const Entry &entry) { return gone.contains(entry.cod); });
    // One merge of the ordered changes: a page of a thousand changes moves
    // each kept entry once, not once per change.
    std::sort(added.begin(), added.end(), &byName);
    std::vector<Entry> merged;
    merged.reserve(m_entries.size() + added.size());
    std::merge(std::make_move_iterator(m_entries.begin()), std::make_move_iterator(m_entries.end()),
               std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()),
               std::back_inserter(merged), &byName);
    m_entries = std::move(merged);
    rebuild();
}

void ClienteSearchIndex::rebuild()
{
    m_lines.clear();
    m_lineStarts.clear();
    m_lineStarts.reserve(m_entries.size());
    for (const Entry &entry : m_entries) {
        // The key, a tab, then the digits: a needle never holds a tab or line end, because folding
        // turns those into spaces, so no hit can span two customers.
        m_lineStarts.push_back(m_lines.size());
        m_lines += entry.key;
        m_lines += u'\t';
        m_lines += Masks::digitsOf(entry.cpf);
        m_lines += u' ';
        m_lines += Masks::digitsOf(entry.cnpj);
        m_lines += u' ';
        m_lines += entry.telefones;
        m_lines += u'\n';
    }
}

QList<ItemFiltro> ClienteSearchIndex::search(const QString &text, int limit) const
{
    QList<ItemFiltro> found;
    // A text without letters is a document or phone: only its digits count.
    QString needle = folded(text);
    // Typed "123.456.789-00" searches for "12345678900"; text made only of punctuation keeps its
    // folded form.
    if (!hasLetter(needle)) {
        const QString digits = Masks::digitsOf(needle);
        if (!digits.isEmpty())
            needle = digits;
    }
    if (needle.isEmpty()) {
        // An empty needle, from empty or blank text, lists the first entries in name order; a
        // limit of zero or less returns nothing.
        for (size_t i = 0; i < m_entries.size() && found.size() < limit; ++i)
            found.append(itemOf(m_entries[i]));
        return found;
    }
    qsizetype from = 0;
    while (found.size() < limit) {
        const qsizetype at = m_lines.indexOf(needle, from);
        if (at < 0)
            break;
        // upper_bound finds the first line that starts after the hit, and the line before it holds
        // the hit: with starts 0, 20 and 45, a hit at 30 lands on entry 1.
        const auto line = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), at) - 1;
        const size_t index = size_t(line - m_lineStarts.begin());
        found.append(itemOf(m_entries[index]));
        // On to the next customer: one line matches once.
        if (index + 1 >= m_lineStarts.size())
            break;
        from = m_lineStarts[index + 1];
    }
    return found;
}

ItemFiltro ClienteSearchIndex::itemOf(const Entry &entry)
{
    // As the server's option rows: the CPF, else the CNPJ, as kept.
    return {entry.cod, QString::number(entry.cod), entry.nome, entry.cpf.isEmpty() ? entry.cnpj : entry.cpf};
}
