#pragma once

#include "resultset.h"

#include <QString>
#include <QStringList>

// ":NAME0,:NAME1,…" for an `in (…)` list, each value bound into `params` under its name, so no
// value ever becomes SQL text.
template <typename Values>
QString boundList(const Values &values, const QString &name, SqlParams &params)
{
    QStringList markers;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QString parameter = name + QString::number(i);
        markers.append(u':' + parameter);
        params.insert(parameter, values[i]);
    }
    return markers.join(u',');
}
