#pragma once

#include "crosstab.h"

#include <QDate>
#include <QList>

class RemoteConnection;

// The loss statement of a lease-out contract ("材料丢损对帐单"): per date and material name the
// pieces lost or damaged on its return and storage bills, one column per charge type under
// the band of its category. The types are read when the window opens.
namespace lossstatement
{

// The charge types as the window opened on them: by category, then position; deleted ones
// too. A category is a band only when it has a type.
struct Layout {
    QList<CrossTab::Band> bands; // "丢损材料" over the date and the name, then the categories
    QList<CrossTab::Heading> types;
    QList<qint64> typeKeys; // `zflx.bh` of each type, in column order
};
Layout readLayout(RemoteConnection &rado);
// The table emptied and given the columns of `layout`: one row per date and material name,
// the name telling the rows of a date apart.
void layOut(const Layout &layout, CrossTab &table);

// The tables of figures the statement reads, as the figure check names them.
QStringList figuresRead();

// The statement of contract `htBh` over `start`..`end` into `table`, with the columns of
// `layout`. A value of a type the layout lacks is dropped.
void build(RemoteConnection &rado, const Layout &layout, int htBh, QDate start, QDate end,
           CrossTab &table);

} // namespace lossstatement
