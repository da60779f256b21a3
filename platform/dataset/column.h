#pragma once

#include "decimal.h"
#include "fieldtypes.h"

#include <QStringView>
#include <QVariant>
#include <cstddef>
#include <memory>

// The values of one data field for every row, held compactly: numbers, dates and
// flags as plain machine values with an out-of-range value standing for null,
// texts in one character arena per column. No cell is an object of its own.
class Column
{
public:
    virtual ~Column() = default;

    static std::unique_ptr<Column> create(FieldType type, int scale);

    virtual int rowCount() const = 0;
    virtual void insertNulls(int at, int count) = 0;
    virtual void removeAt(int at) = 0;
    virtual void clear() = 0;
    virtual void squeeze() = 0;            // gives back spare capacity after a bulk load
    virtual std::size_t bytes() const = 0; // memory held, capacity included

    // More decimal places for a Decimal column; the values stay what they were.
    virtual void widenScale(int) {}

    virtual bool isNull(int row) const = 0;
    virtual QVariant value(int row) const = 0;
    // `value` is null or already of the column's field type (fieldvalue::convert).
    virtual void setValue(int row, const QVariant &value) = 0;

    // Typed reads without a QVariant in between; null reads as 0 or empty text.
    virtual qint64 integerAt(int row) const;
    virtual Decimal decimalAt(int row) const;
    virtual double floatAt(int row) const;
    // Only a text column answers; the view lasts until the column changes.
    virtual QStringView textAt(int row) const;
};
