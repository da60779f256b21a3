#pragma once

#include "decimal.h"
#include "memtable.h"

#include <QDate>
#include <QList>
#include <QString>
#include <memory>

class OperatorVoice;
class RemoteConnection;

// "大型设备效益核算表" without widgets: one row per device, one column per expense type with
// the device's expenses of the period, and their total.
class DeviceProfitTable
{
public:
    struct ExpenseType {
        int bh = 0;
        QString name;
    };

    explicit DeviceProfitTable(RemoteConnection &db);

    // The type columns, in the order the types are read; a run adds one for a type that
    // has sums but no column yet (added, or deleted with its records left).
    const QList<ExpenseType> &types() const { return m_types; }
    static QString fieldOf(int typeKey) { return QStringLiteral("FFcflx_%1").arg(typeKey); }
    // The width of a type's column: 8 pixels per GBK byte of the trimmed name.
    static int columnWidth(const QString &typeName);

    // The table shown: device_glh, device_clmc, device_lx, device_bh, a field per type, hj.
    // Made anew when the columns change: a grid shows it again after every run.
    MemTable &rows() { return *m_rows; }

    // Reads every device and the sums of the expenses dated from `from` to `to`, both days
    // included. Refuses a start after the end, and leaves the table empty then.
    bool run(const QDate &from, const QDate &to, OperatorVoice &voice);

private:
    void readTypes();
    bool hasType(int key) const;
    void rebuild();

    RemoteConnection &m_db;
    QList<ExpenseType> m_types;
    std::unique_ptr<MemTable> m_rows;
};
