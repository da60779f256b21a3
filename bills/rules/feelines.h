#pragma once

#include "billkind.h"
#include "decimal.h"
#include "query.h"

#include <QList>
#include <QSet>
#include <QString>

class DataModule;

// A loss or repair charge type (`zflx`) as a fee column of the bills.
struct ChargeType {
    // How "自动填写杂费" fills the column.
    enum class Fill { None, Pieces, PiecesTimesFactor };

    int id = 0;
    QString name; // trimmed
    Fill fill = Fill::None;
    bool active = true; // not deactivated when the window was made

    // The rule a `sfzdjs` text stands for; a type without a name is never filled.
    static Fill fillOf(const QString &sfzdjs, const QString &name);
};

// A fee of one bill line: the charge type and the quantity charged.
struct Fee {
    int typeId;
    Decimal quantity;
    friend bool operator==(const Fee &, const Fee &) = default;
};

// The fee-line grid of the bills that charge loss, damage and repair per line (return,
// storage, sublease in and out): the lines carry one decimal field `Fxl_` + id per charge type
// and the repair team `xld` with its contractor `F_xld`, in memory; a saved bill's fee lines
// are read into the rows they belong to, and the save writes them back from the rows.
//
// Every charge type gets its field, the deactivated ones too, so a bill keeps the fees of a
// type deactivated after it was written; the window shows the active types' columns and those
// the bill shown uses.
class FeeLines
{
public:
    FeeLines(DataModule &data, const BillKind &kind);

    // Reads the charge types and defines the fee and repair-team fields on the closed `lines`,
    // whose text becomes the line query of the kind.
    void setUp(Query &lines);
    // Opens `lines` on bill `djBh` (none for 0) with each saved fee line in its row's field. A
    // charge type made since the window was opened gets its field first.
    void open(Query &lines, int djBh);

    // The charge types in column order ("order by wz,bh", types met later at the end).
    const QList<ChargeType> &types() const { return m_types; }
    static QString fieldName(int typeId);
    // Whether the column of `type` is shown: an active type always, another one while a row
    // of `lines` holds a fee of it.
    bool shown(const ChargeType &type, DataSet &lines) const;
    // Whether every fee `open` read as none (stored as no number, or as one that is not a
    // finite number) that a row of `lines` still holds is given a figure again.
    bool unreadableReplaced(DataSet &lines) const;
    // The fees above 0 of the current row of `lines`, in column order.
    QList<Fee> feesOfRow(const DataSet &lines) const;

    // "自动填写杂费": each active type with a fill rule, on every row with whole pieces and a
    // specification whose material has a default price of that type.
    void autoFill(DataSet &lines);
    // "材料丢损": per material name, the fees summed per type with the type's unit.
    QString lossText(DataSet &lines);

    // The repair teams, `ADO_XLD`: lookup of `F_xld`.
    Query &ADO_XLD() { return m_repairTeams; }

private:
    void addType(const ChargeType &type, Query &lines);
    QString lineSql() const;
    void readUnknownTypes(const QList<int> &ids, Query &lines);

    DataModule &m_data;
    const BillKind &m_kind;
    QList<ChargeType> m_types;
    Query m_repairTeams;
    // The fees of the bill shown that arrived as none, by their line's `bh` and charge type:
    // shown empty rather than as 0.
    QSet<std::pair<qint64, int>> m_unread;
};
