#pragma once

#include "crosstabwindow.h"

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

// The statement of contract `htBh` over `start`..`end` into `table`, with the columns of
// `layout`. A value of a type the layout lacks is dropped.
void build(RemoteConnection &rado, const Layout &layout, int htBh, QDate start, QDate end,
           CrossTab &table);

} // namespace lossstatement

class TFormCltsdzd : public CrossTabWindow
{
    Q_OBJECT

public:
    explicit TFormCltsdzd(Tdata &data, QWidget *parent = nullptr);

protected:
    bool build(CrossTab &table, const ReportConditions &conditions) override;

private:
    void layOut(CrossTab &table) const;

    lossstatement::Layout m_layout;
};
