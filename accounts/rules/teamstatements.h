#pragma once

#include "billfigures.h"
#include "resultset.h"
#include "stockrule.h"

#include <QDate>
#include <QList>
#include <QString>

// The statements of the loading and repair teams: the bill lines a loading team loaded or
// unloaded and the repair lines a repair team worked, listed and priced by the team's own
// labour contract, followed in the fee statements by the team's rewards and penalties.
namespace teamstatements
{

enum class Kind { LoadingList, LoadingFees, RepairList, RepairFees };
// The team a statement is about: a loading team (`ht_lx` 2) or a repair team (1).
enum class Team { Loading, Repair };

// The bill kinds a loading team loads onto a vehicle (2) or unloads from one (3).
const QList<StockRule::UnionMember> &loadingMembers();
// The repair lines of returns, storages and sublease-ins; a sublease return's are not read.
const QList<StockRule::UnionMember> &repairMembers();

// The team's labour contract (`nbht_bh`) and the period, both days whole.
struct Conditions {
    int team = 0;
    QDate start, end;
};

// Every contract of the team kind, for the team box.
QString teamsSql(Team team);

BoundStatement statement(Kind kind, const Conditions &conditions);
// What a statement of `kind` on `conditions` sums, for the check of figures that are not
// numbers: the pieces of the lines of its members that it selects, of the team's bills of the
// period, and in a fee statement the team's rewards and penalties of the period (`fkd`) and the
// prices of the fee standards of its own contract (`nblwfybz`, a contract's standards one
// document by its `nbht_bh`) that price the work. Another team's figure, one of another period
// or one the statement does not sum (a line's price) stops no statement of this.
QList<billfigures::Scope> figureScopes(Kind kind, const Conditions &conditions);

// The server's rows as the statement shows them: the loading list's quantity of whole pieces
// (ties to even) × factor; the fee statements' quantities and 小计 exact to four decimals and
// the rewards' labels.
void shape(Kind kind, ResultSet &rows);

// A reward's label: its voucher number and "(2024/5/8)".
QString rewardLabel(const QString &voucher, QDate date);

// The team box's caption: "装卸队" or "修理队".
QString teamCaption(Team team);
// The team box left empty.
QString noTeam(Team team);
// The report variable naming the team.
QString teamVariable(Team team);

} // namespace teamstatements
