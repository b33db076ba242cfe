#pragma once

#include <QSqlDatabase>

// The tables of the kept counts (see KeptCounts) and the triggers that keep
// them in the transaction of every write that moves them, whoever writes:
// the routes, the seeders, a cascade. Existing rows are counted once here.
namespace KeptCountsSchema {

void create(QSqlDatabase &db);

} // namespace KeptCountsSchema
