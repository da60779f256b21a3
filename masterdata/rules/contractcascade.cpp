#include "contractcascade.h"

#include "billkind.h"

#include "datamodule.h"
#include "documentheader.h"

namespace
{

// One kind of document of a contract: its header, the tables whose rows belong to a header
// through `dj_bh`, in the order they are emptied, and the document type its internal
// freight rows carry (none for documents without freight).
struct ContractDocument {
    const char *header;
    QStringList lines;
    const char *freightKind;
};

const QList<ContractDocument> &documents()
{
    static const QList<ContractDocument> list = [] {
        QList<ContractDocument> documents;
        for (const BillKind &k : billkinds::all()) {
            // The warehouse bills belong to no contract.
            if (k.warehouseBill())
                continue;
            QStringList lines;
            if (k.feeLines)
                lines << QLatin1String(k.feeLines);
            lines << QLatin1String(k.lines);
            documents << ContractDocument{k.header, lines, k.prefix};
        }
        documents << ContractDocument{"ptdzz", {"ptdmxz"}, nullptr}
                  << ContractDocument{"clzsgl", {"clzsglmxz", "clzsglFlb"}, nullptr}
                  << ContractDocument{"tpdzz", {"tpdmxz"}, nullptr};
        return documents;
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
        const QString header = QLatin1String(d.header);
        for (const QString &line : d.lines)
            out << CascadeStatement{
                QStringLiteral("delete from %1 where exists (select * from %2 where "
                               "%2.dj_bh=%1.dj_bh and ht_bh=:ht_bh)")
                    .arg(line, header),
                {}};
        // The freight rows are found through their bill, so they go before it; rows of
        // other kinds with the same id belong to other bills and stay.
        if (d.freightKind)
            out << CascadeStatement{
                QStringLiteral("delete from nbys where djlx=:djlx and exists (select * from "
                               "%1 where %1.dj_bh=nbys.dj_bh and ht_bh=:ht_bh)")
                    .arg(header),
                QLatin1String(d.freightKind)};
        out << CascadeStatement{deleteByContract(header), {}};
    }
    for (const QString &table : contractTables)
        out << CascadeStatement{deleteByContract(table), {}};
    return out;
}

void ContractCascade::run(DataModule &data, int htBh)
{
    // The header first, as every save of the contract or of one of its bills takes it: a save
    // and the delete follow each other, so the delete removes what the save wrote whole, or
    // the save finds the contract gone.
    const BoundStatement taken = documentheader::take(
        QStringLiteral("htkzb"), QStringLiteral("ht_bh"), htBh, QStringLiteral("zt"));
    data.RADO().exec(taken.sql, taken.params);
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
