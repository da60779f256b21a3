#pragma once

#include "leasecontract.h"
#include "serverfixture.h"

#include <QMap>
#include <QTest>
#include <memory>

// The demonstration company on one backend, with a small charge catalogue of its own in place
// of the demonstration prices: two charges of material 1 (钢管) and one of material 2 (扣件).
struct ContractServer : ConnectedData {
    explicit ContractServer(TestServer::Backend backend) : ConnectedData(backend, true)
    {
        data->companySettings().load(rado());
        for (const char *sql :
             {"delete from xlbz", "insert into zflb(zflb_bh,zflb) values(901,'赔偿')",
              "insert into zflx(bh,zflx,zflb_bh) values(901,'丢失赔偿',901)",
              "insert into zflx(bh,zflx,zflb_bh) values(902,'弯曲修理',901)",
              "insert into xlbz(bh,cl_bh,lx_bh,xljg,dw_bh) values(901,1,901,'18',2)",
              "insert into xlbz(bh,cl_bh,lx_bh,xljg,dw_bh) values(902,1,902,'2.5',2)",
              "insert into xlbz(bh,cl_bh,lx_bh,xljg,dw_bh) values(903,2,901,'6',3)"})
            rado().exec(QString::fromUtf8(sql));
    }
};

inline void setField(DataSet &d, const QString &name, const QVariant &value)
{
    d.fieldByName(name)->setValue(value);
}

// A new contract that passes every rule: project, site, lessee and one rent row of 钢管.
inline void fillValidContract(LeaseContract &c)
{
    c.load(0);
    c.setEditing(true);
    c.editHeader();
    setField(c.header(), "gcmc", QStringLiteral("鼓楼医院门诊楼"));
    setField(c.header(), "gcdz", QStringLiteral("南京市鼓楼区中山路321号"));
    c.setLessee(1);
    c.rents().append();
    setField(c.rents(), "cl_bh", 1);
    c.rents().post();
}

// Every data field of every record of a data set, for comparing versions of a contract.
inline QList<QVariantMap> rowsOf(DataSet &d, const QStringList &skip = {})
{
    QList<QVariantMap> rows;
    for (int i = 0; i < d.recordCount(); ++i) {
        DataSet::RecordScope scope(d, i);
        QVariantMap row;
        for (int f = 0; f < d.fieldCount(); ++f) {
            const Field *field = d.field(f);
            if (field->kind() == FieldKind::Data && !skip.contains(field->name()))
                row.insert(field->name(), field->displayText());
        }
        rows << row;
    }
    return rows;
}
