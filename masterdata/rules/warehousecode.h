#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

// The code of a new warehouse: "CK" and the moment as days since 1899-12-30 times a million,
// with at least ten digits. A code already given or already stored is never given again: the
// next free number follows, so two warehouses made in the same moment differ.
class WarehouseCode
{
public:
    using CodeTaken = std::function<bool(const QString &code)>;

    explicit WarehouseCode(CodeTaken taken = {}) : m_taken(std::move(taken)) {}

    static qint64 clockNumber(const QDateTime &moment);
    static QString format(qint64 number);
    QString next(const QDateTime &moment);
    // Whether `code` is stored already.
    bool taken(const QString &code) const { return m_taken && m_taken(code); }

private:
    CodeTaken m_taken;
    qint64 m_last = 0;
};
