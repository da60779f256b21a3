#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class RemoteConnection;

// The rows a window offers for a pick, by key: their names and keys, in the order shown.
struct PickList {
    QStringList names;
    QList<int> keys;
};

// The rows of `sql`, a fixed statement reading the key first and the name second.
PickList pickListOf(RemoteConnection &db, const QString &sql);
