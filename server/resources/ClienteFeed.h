#pragma once

#include <QSqlDatabase>

class JsonWriter;

// What changed among a company's customers after a change number (see
// ClienteChanges), for counters that keep a copy of them: the changed
// records whole, as the single read writes them, the keys of the deleted,
// the highest number included and whether more follow. From number 0 it is
// every current customer, without deletions.
//
// A page costs the same at any size of the company: the next numbers are
// read from the (company, number) indexes and stop at the page's end, and
// the addresses and price-table links are read for that range of numbers
// only, by join, one statement each.
class ClienteFeed
{
public:
    static constexpr int kDefaultLimit = 500;
    static constexpr int kMaxLimit = 2000;

    ClienteFeed(QSqlDatabase &db, qint64 companyId);

    // Writes the `data` object of the answer.
    void write(qint64 since, int limit, JsonWriter &out);

private:
    // The records with numbers in (after, upTo], in number order.
    void writeRecords(qint64 after, qint64 upTo, JsonWriter &out);

    QSqlDatabase &m_db;
    qint64 m_companyId;
};
