#pragma once

#include "leasecontract.h"
#include "serverfixture.h"

#include <QMap>
#include <QTest>
#include <map>
#include <memory>

// The demonstration company on one backend, with its charge catalogue (charges 1 and 2 of
// 钢管, 3 of 扣件, 4 of 钢模板) and one more material, 木方, that has no charges.
struct ContractServer : ConnectedData {
    explicit ContractServer(TestServer::Backend backend, QVariantMap settings = {})
        : ConnectedData(backend, TestServer::Setup{true, std::move(settings), false, false})
    {
        data->companySettings().load(rado());
        rado().exec("insert into clmc(cl_bh,clmc,jsdw,rzj,cljz,sbht) "
                    "values(901,'木方','根','0.01','5',1)");
    }
};

// One server per backend for a whole class: each case works on contracts of its own.
inline ContractServer &sharedContractServer(TestServer::Backend backend)
{
    static std::map<TestServer::Backend, std::unique_ptr<ContractServer>> servers;
    auto &server = servers[backend];
    if (!server)
        server = std::make_unique<ContractServer>(backend);
    return *server;
}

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
    setField(c.header(), "gcmc", QStringLiteral("汇成路综合楼"));
    setField(c.header(), "gcdz", QStringLiteral("南京市鼓楼区汇成路321号"));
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
