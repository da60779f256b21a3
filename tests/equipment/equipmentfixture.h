/*
 * Prepares the demonstration company on a fresh server for the equipment tests, and adds helpers
 * that insert catalogue rows straight through rado(): a model with its specification, charge row
 * and devices; an expense type; a single device. Each insert helper returns the key the insert
 * produced, so a later call can build on it. fillNewEquipmentContract then fills an
 * EquipmentContract in the order an operator does: it loads it, opens the header for editing, sets
 * the fields, picks a lessee and a device, and fills the terms.
 */
#pragma once

#include "equipmentcontract.h"
#include "serverfixture.h"
#include "voicerecorder.h"

#include <QDate>

// The demonstration company on a fresh server, with an operator's voice recorded.
struct EquipmentData : ConnectedData {
    explicit EquipmentData(TestServer::Backend backend) : ConnectedData(backend) { data->voice(); }
    qint64 count(const QString &sql, const SqlParams &params = {})
    {
        // Count queries give their single value, which is read as a 64-bit integer.
        return scalar(sql, params).toLongLong();
    }
    // A model of its own beside the demonstration's, with `devices` devices; answers its key.
    int addModel(const QString &name, int devices)
    {
        // The new clmc key ties together the specification, charge and device rows that follow.
        const int clBh = rado()
                             .exec(QStringLiteral("insert into clmc(clmc,jsdw,fldw,rzj,cljz,"
                                                  "is_delete,sbht) values(:n,'台','台',:r,"
                                                  ":v,0,2)"),
                                   {{"n", name}, {"r", "350"}, {"v", "90000"}})
                             .newId.toInt();
        // One specification named after the model plus "-1", for example "吊车" gives "吊车-1".
        rado().exec(QStringLiteral("insert into clbz(clgg,cs,zl,rj,is_delete,cl_bh) "
                                   "values(:g,1,1,:g,0,:c)"),
                    {{"g", name + QStringLiteral("-1")}, {"c", clBh}});
        rado().exec(QStringLiteral("insert into cl_sb(cl_bh,js_dw,jcf,pzh) values(:c,1,:j,'')"),
                    {{"c", clBh}, {"j", "800"}});
        // The devices are numbered name-1 to name-N; a count of zero adds none.
        for (int i = 0; i < devices; ++i)
            addDevice(clBh, QStringLiteral("%1-%2").arg(name).arg(i + 1));
        return clBh;
    }
    int addExpenseType(const QString &name)
    {
        return rado()
            .exec(QStringLiteral("insert into device_cflx(zflx) values(:n)"), {{"n", name}})
            .newId.toInt();
    }
    int addDevice(int clBh, const QString &number)
    {
        return rado()
            .exec(QStringLiteral("insert into device_hao(device_no,rq,cl_bh) values(:n,:d,:c)"),
                  {{"n", number}, {"d", QDate(2024, 3, 1)}, {"c", clBh}})
            .newId.toInt();
    }
};

// A new contract as an operator fills it: project, lessee, a device of the demonstration's
// crane model, its terms.
inline void fillNewEquipmentContract(EquipmentContract &c, int device = 1)
{
    // The header must be in edit before its fields are set.
    c.load(0);
    c.editHeader();
    const auto set = [](DataSet &d, const char *field, const QVariant &value) {
        d.fieldByName(QLatin1String(field))->setValue(value);
    };
    set(c.header(), "gcmc", "江宁科学园塔吊租赁");
    set(c.header(), "gcdz", "南京市江宁区科学园");
    c.setLessee(1);
    // Takes the device from model 4, so the `device` passed must belong to that model;
    // modelContractSaved picks a different model afterwards.
    c.pickDevice(4, device);
    set(c.deviceTerms(), "yj", "20000");
    set(c.deviceTerms(), "fkfs", 2);
    set(c.deviceTerms(), "gz", "300");
    set(c.deviceTerms(), "rs", 2);
    set(c.deviceTerms(), "ghdz", "浦口分仓");
}
