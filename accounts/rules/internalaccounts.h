#pragma once

#include "billfigures.h"
#include "resultset.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// The staff's rewards and penalties (`fkd`) and their salary, loans and repayments (`jfk`):
// whom a reward concerns, and the statements of the lists and summaries.
namespace internalaccounts
{

// A role kind (`fklx`) of a reward and the list its object (`fk_id`) is picked from: key `bh`,
// name `mc`; the object is row `key` of `table`, which a reward's save takes by `takenColumn`.
struct RoleKind {
    int code;
    QString text;  // in the role boxes, the finder and the summary
    QString label; // of the object box
    QString objectSql;
    QStringList columns; // of the object list
    const char *table;
    const char *key;
    const char *takenColumn;
};

// In the order of the role boxes: 普通职员, 驾驶员, 装卸修理队, 业务员.
const QList<RoleKind> &roleKinds();
// The kind of a code, null for any other value.
const RoleKind *roleKind(int code);

// The period of a list or summary, both days whole.
struct Period {
    QDate start, end;
};

// The documents of `table` a statement reads: where `condition` holds over the table named
// `%1` in it (`where` names it), its parameters bound.
struct Documents {
    QString table;
    QString condition;
    SqlParams params;

    QString where(const QString &alias) const { return condition.arg(alias); }
};

// The role kind of a loading or repair team, its object the team's labour contract.
constexpr int teamRole = 3;
// The rewards and penalties of one role object of the period.
Documents rewardsOf(int object, int role, const Period &period);

// Each statement below comes with what it sums, for the check of figures that are not
// numbers: the documents it reads alone, under the same condition; a figure of another
// subject's or another period's document stops none of them.

// The rewards and penalties of one role object, the latest first.
BoundStatement rewardList(int object, int role, const Period &period);
QList<billfigures::Scope> rewardListFigures(int object, int role, const Period &period);
// Per saved object name and role kind: the sum `fk` and the count `bs`, by name.
BoundStatement rewardSummary(const Period &period);
QList<billfigures::Scope> rewardSummaryFigures(const Period &period);

// The kinds of a salary bill (`lx`) in the order of their codes 1 to 3.
const QStringList &salaryKinds();
// The salary, loan and repayment bills of one person, the latest first.
BoundStatement salaryList(int person, const Period &period);
QList<billfigures::Scope> salaryListFigures(int person, const Period &period);
// Per person name: salary paid `fk`, loans `jk`, repayments `hk` and the balance
// `jy` = `fk` − `jk` + `hk`, by name.
BoundStatement salarySummary(const Period &period);
QList<billfigures::Scope> salarySummaryFigures(const Period &period);

// "(case when <column>=1 then '<first text>' ... end)": the texts of codes 1, 2, ... of a
// column, `otherwise` (" else ''") for any other value; the texts are fixed, never input.
QString codeTexts(const QString &column, const QStringList &texts,
                  const QString &otherwise = QString());

QString noObject(); // the reward list without a role object
QString noRole();
QString noPerson(); // the salary list without a name

} // namespace internalaccounts
