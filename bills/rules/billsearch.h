#pragma once

#include "billkind.h"
#include "resultset.h"

#include <QDate>
#include <QList>
#include <QString>
#include <variant>

class DataSet;
class RemoteConnection;

// The advanced bill search: the lines of the eight bill kinds that a customer or a contract
// has, found by contract, bill and material conditions in one statement.
namespace billsearch
{

// A searched kind: the code `lx` its lines carry in the result, its bill kind and its item in
// the "单据类型" list.
struct Kind {
    int lx;
    BillKind::Id bill;
    const char *typeItem;
};
// The eight kinds, by their codes 1 to 8.
const QList<Kind> &kinds();
// The kind of a code; null for any other.
const Kind *kindOf(int lx);
// The codes in the order of the "单据类型" list, which starts with "全部" (code 0).
const QList<int> &typeListOrder();

// The most lines a search lists.
constexpr int RowLimit = 20000;
// What the window says when more lines match than it lists.
QString rowLimitMessage();

enum class Comparison { Greater, Less, Equal };

// The conditions as the operator left them; texts are used trimmed, and an empty one adds
// nothing.
struct Conditions {
    int lx = 0; // 0: "全部"
    // "合同信息"
    QString customer, contractNumber, project, siteAddress, contact;
    // "单据信息"
    QString billNumber, maker, plate;
    bool byDate = false;
    QDate from, to; // null: left empty
    // "材料规格"
    QString material, specification;
    bool byQuantity = false;
    Comparison comparison = Comparison::Greater;
    QString quantity;
};

// Why a search does not run, and the control the operator has to correct.
struct Refusal {
    enum class Control { StartDate, EndDate, Quantity };
    Control control;
    QString message;
};

// The statement of a search, or its refusal. It returns at most one line more than
// RowLimit, so that a caller can tell a list cut at the limit from one that ends there.
std::variant<BoundStatement, Refusal> statement(const Conditions &conditions);

// The bills among the lines listed (`lines`, as the statement returns them) whose pieces are
// shown empty because they are not a number, by their numbers: the list would pass them for
// none.
QStringList unreadableBills(RemoteConnection &connection, DataSet &lines);

} // namespace billsearch
