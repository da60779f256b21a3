#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// What a column of a result holds. A cell is a QVariant: invalid for NULL,
// otherwise qint64, Decimal, double, QString, QDate, QDateTime, bool or QByteArray.
enum class ColumnType { Integer, Decimal, Float, Text, Date, DateTime, Boolean, Blob };

struct ColumnInfo {
    QString name;
    ColumnType type = ColumnType::Text;
    int scale = 0; // decimal places of a Decimal column
    int size = 0;  // declared length of a Text column; 0 = none declared
};

// The rows of one query, as the server sent them.
struct ResultSet {
    QList<ColumnInfo> columns;
    QList<QVariantList> rows;

    int columnIndex(const QString &name) const; // case-insensitive; -1 when absent
    QVariant value(int row, const QString &column) const;
};

// Named parameters of a statement; names match without regard to letter case,
// with or without their leading colon or '@'.
using SqlParams = QVariantMap;

// A statement with the values it binds, built by rules and run by a window.
struct BoundStatement {
    QString sql;
    SqlParams params;
};

struct ExecResult {
    qint64 rowsAffected = 0;
    QVariant newId; // the key an INSERT gave its identity column; null otherwise
};

struct ProcResult {
    QVariantMap outputs; // output parameters by name
    qint64 returnValue = 0;
};

// A whole number in a Decimal column is that decimal: a column of expressions is
// Decimal when any of its values has places, and its whole values then too.
void wholeNumbersAsDecimals(ResultSet &result);
