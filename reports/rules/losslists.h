#pragma once

#include "billfigures.h"
#include "resultset.h"

#include <QDate>

#include <optional>

class DataModule;
class OperatorVoice;

// The loss lines that customers' returns brought into a warehouse, priced by the default loss
// price of their material name and charge type, and the material charged or set off by loss
// compensations, conversions and final settlements, with its value. The warehouse is bound as
// `:ck_bh`, the period as its first day `:ksrq` and the day after its last `:jsrq`.
namespace losslists
{

struct Period {
    int warehouse = 0;
    QDate start, end;
};

// The statement that gives every price standard the current name of its unit (empty where the
// unit is gone).
BoundStatement unitNamesRefresh();
// Runs it before a loss list's run, as a save of its own; false, after telling the operator
// why through `voice`, when it was not done (nothing is changed then).
bool refreshUnitNames(DataModule &data, OperatorVoice &voice);

// "材料丢损清单" (one charge type, per day) or "材料丢损汇总表" (every charge type that still
// exists): the loss lines of the return bills of every kind, summed per group; a line without
// a price standard stays, with empty price and unit. `hj` = `sl` × `xljg` at four decimals.
BoundStatement lossLines(const Period &period, std::optional<int> chargeType);
// The standing loss prices they value their lines by: the figures a run is checked on besides
// its bills.
billfigures::Scope lossPrices(const Period &period, std::optional<int> chargeType);
// The charge types the loss list offers: every one with its category, deleted ones too.
QString chargeTypes();
void shapeLossLines(ResultSet &rows);

// "材料丢赔清单（包括折算）" (one row per source line, pieces of the offset side negative) or
// "材料丢赔汇总表（包括折算）" (per specification: charged pieces `sl`, offset pieces `dcsl`
// negative, and `hj` on exact pieces).
BoundStatement compensations(const Period &period, bool perLine);
// The contract price rows they value the final settlements' pieces by in the period: the
// figures a run is checked on besides its bills.
billfigures::Scope compensationPrices(const Period &period);
void shapeCompensationList(ResultSet &rows);
void shapeCompensationSummary(ResultSet &rows);

} // namespace losslists
