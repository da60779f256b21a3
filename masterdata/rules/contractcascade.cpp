#include "contractcascade.h"

#include "billkind.h"
#include "datamodule.h"

namespace
{

// One kind of document of a contract: its header, the tables whose rows belong to a header
// through `dj_bh`, in the order they are emptied, and the document type its internal
// freight rows carry (empty for documents without freight).
struct ContractDocument {
    QString header;
    QStringList lines;
    QString freightKind;
};

// The material bills of a contract (the kind table's, fee lines before lines), then the
// contract's other documents.
const QList<ContractDocument> &documents()
{
    static const QList<ContractDocument> list = [] {
        QList<ContractDocument> out;
        for (const BillKind &kind : billkinds::all()) {
            if (kind.warehouseBill())
                continue;
            QStringList lines{kind.text(kind.lines)};
            if (kind.feeLines)
                lines.prepend(kind.text(kind.feeLines));
            out.append({kind.text(kind.header), lines, kind.text(kind.prefix)});
        }
        out.append({QStringLiteral("ptdzz"), {QStringLiteral("ptdmxz")}, {}});
        out.append({QStringLiteral("clzsgl"),
                    {QStringLiteral("clzsglmxz"), QStringLiteral("clzsglFlb")},
                    {}});
        out.append({QStringLiteral("tpdzz"), {QStringLiteral("tpdmxz")}, {}});
        return out;
    }();
    return list;
}

// The contract's own tables, after its documents; an equipment contract's device terms
// (`dev_ice`) go with it too.
const QStringList contractTables{"zfbz",   "jf",   "fdzxpcbz", "fdzfbz",
                                 "zxpcbz", "htzl", "dev_ice",  "htkzb"};

QString deleteByContract(const QString &table)
{
    return QStringLiteral("delete from %1 where ht_bh=:ht_bh").arg(table);
}

} // namespace

QList<CascadeStatement> ContractCascade::statements()
{
    QList<CascadeStatement> out;
    for (const ContractDocument &d : documents()) {
        const QString &header = d.header;
        for (const QString &line : d.lines)
            out << CascadeStatement{
                QStringLiteral("delete from %1 where exists (select * from %2 where "
                               "%2.dj_bh=%1.dj_bh and ht_bh=:ht_bh)")
                    .arg(line, header),
                {}};
        // The freight rows are found through their bill, so they go before it; rows of
        // other kinds with the same id belong to other bills and stay.
        if (!d.freightKind.isEmpty())
            out << CascadeStatement{
                QStringLiteral("delete from nbys where djlx=:djlx and exists (select * from "
                               "%1 where %1.dj_bh=nbys.dj_bh and ht_bh=:ht_bh)")
                    .arg(header),
                d.freightKind};
        out << CascadeStatement{deleteByContract(header), {}};
    }
    for (const QString &table : contractTables)
        out << CascadeStatement{deleteByContract(table), {}};
    return out;
}

void ContractCascade::run(DataModule &data, int htBh)
{
    for (const CascadeStatement &s : statements()) {
        LogParamList params{{QStringLiteral("ht_bh"), htBh}};
        if (!s.freightKind.isEmpty())
            params.prepend({QStringLiteral("djlx"), s.freightKind});
        SqlParams bound;
        for (const LogParam &p : params)
            bound.insert(p.first, p.second);
        data.RADO().exec(s.sql, bound);
        data.LogParams(s.sql, params);
    }
}
