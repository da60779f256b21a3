#pragma once

#include "serverfixture.h"
#include "voicerecorder.h"

#include <QDate>

// The demonstration company on a fresh server, with an operator's voice recorded.
struct EquipmentData : ConnectedData {
    explicit EquipmentData(TestServer::Backend backend) : ConnectedData(backend) { data->voice(); }
    qint64 count(const QString &sql, const SqlParams &params = {})
    {
        return scalar(sql, params).toLongLong();
    }
    // A model of its own beside the demonstration's, with `devices` devices; answers its key.
    int addModel(const QString &name, int devices)
    {
        const int clBh = rado()
                             .exec(QStringLiteral("insert into clmc(clmc,jsdw,fldw,rzj,cljz,"
                                                  "is_delete,sbht) values(:n,'台','台',:r,"
                                                  ":v,0,2)"),
                                   {{"n", name}, {"r", "350"}, {"v", "90000"}})
                             .newId.toInt();
        rado().exec(QStringLiteral("insert into clbz(clgg,cs,zl,rj,is_delete,cl_bh) "
                                   "values(:g,1,1,:g,0,:c)"),
                    {{"g", name + QStringLiteral("-1")}, {"c", clBh}});
        rado().exec(QStringLiteral("insert into cl_sb(cl_bh,js_dw,jcf,pzh) values(:c,1,:j,'')"),
                    {{"c", clBh}, {"j", "800"}});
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
