#pragma once

#include "reportcontracts.h"
#include "resultset.h"

#include <QDate>
#include <QList>

// The bill line lists of a contract: every line of the bills of one kind that name the
// contract, dated in a period, newest day first. Six windows of one design, one row of
// billLineLists() each.
struct BillLineList {
    const char *windowClass; // as the menu table names it
    const char *caption;
    ReportContracts contracts;
    const char *lineTable;
    const char *headerTable;
    const char *numberColumn;
    const char *dateColumn;
    int reportTemplate;
    const char *dataSetName;
    const char *emptyMessage;
};

const QList<BillLineList> &billLineLists();

namespace billlines
{

// The statement of a list: contract, first and last day bound.
BoundStatement statement(const BillLineList &list, int htBh, QDate start, QDate end);
// The rows as the list shows them: texts cut to their sizes.
void shape(ResultSet &rows);

} // namespace billlines
