#pragma once

#include "gridprinterlayout.h"
#include "resultset.h"

#include <QDate>
#include <QStringList>
#include <optional>

class RemoteConnection;

// The specification usage list: where one specification went in a period over the contracts
// not finally settled, grouped by date, by customer and project, by bill, or any of these.
namespace specusage
{

struct Grouping {
    bool byDate = false;
    bool bySite = true; // customer and project
    bool byBill = false;
};

// The statement of specification `clggBh` from `start` to `end`, both days included.
BoundStatement statement(const Grouping &grouping, int clggBh, QDate start, QDate end);
// The grid's fields in the order it shows them, for `grouping`.
QStringList shownFields(const Grouping &grouping);
// The page the list prints on, whatever config_print.ini says.
gridprint::Settings printSettings();
// Every specification with its key, name and units, in key order, for the specification box.
QString specificationList();
// The trimmed material name of specification `clggBh`; nothing when there is none.
std::optional<QString> materialName(RemoteConnection &rado, int clggBh);

} // namespace specusage
