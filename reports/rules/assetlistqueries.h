#pragma once

#include "resultset.h"

#include <QDate>
#include <QList>

// The asset lists: per specification, the net pieces that moved one way during a period over
// every contract not finally settled. Three windows of one design, one row of assetLists()
// each.
struct AssetList {
    const char *windowClass; // as the menu table names it
    const char *caption;
    const char *outLines, *outHeader; // counted +
    const char *inLines, *inHeader;   // counted −
    const char *outDate;              // the out side's date column; the in side is dated by `rq`
    bool positiveOnly;                // rows kept only for a net above 0, else for a net not 0
    int reportTemplate;
    const char *dataSetName;
    const char *emptyMessage;
    const char *note; // the hint below the dates
};

const QList<AssetList> &assetLists();

namespace assetlists
{

// The statement of a list over the period from `start` to `end`, both days included.
BoundStatement statement(const AssetList &list, QDate start, QDate end);
// The rows as the list shows them: net quantity and weight exact, texts cut to their sizes.
void shape(ResultSet &rows);

} // namespace assetlists
