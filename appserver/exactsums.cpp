#include "exactsums.h"

#include <cstdint>
#include <cstdio>
#include <sqlite3.h>
#include <type_traits>

namespace
{

// Zero bytes are an empty accumulator: SQLite hands the memory over zeroed.
struct Accumulator {
    Decimal sum;
    qint64 count = 0;
    bool fractional = false; // a value that is no whole number was added
    bool overflow = false;
};
static_assert(std::is_trivially_copyable_v<Accumulator>);

// SQLite's aggregate memory is aligned for 8 bytes, the decimal needs 16: the
// accumulator sits at the first aligned address of a slightly larger block, the
// same one on every call since the block stays where it is. With `make` false,
// null when no row was added.
Accumulator *accumulator(sqlite3_context *context, bool make)
{
    constexpr std::size_t Align = alignof(Accumulator);
    void *block = sqlite3_aggregate_context(context, make ? int(sizeof(Accumulator) + Align) : 0);
    if (!block)
        return nullptr;
    const std::uintptr_t aligned =
        (reinterpret_cast<std::uintptr_t>(block) + Align - 1) & ~(Align - 1);
    return reinterpret_cast<Accumulator *>(aligned);
}

// Adds (sign 1) or, leaving a window frame, takes away (sign -1) one value.
void add(sqlite3_context *context, sqlite3_value **argv, int sign)
{
    Accumulator *a = accumulator(context, true);
    if (!a)
        return sqlite3_result_error_nomem(context);
    sqlite3_value *v = argv[0];
    Decimal value;
    switch (sqlite3_value_numeric_type(v)) {
    case SQLITE_NULL:
        return;
    case SQLITE_INTEGER:
        value = Decimal(qint64(sqlite3_value_int64(v)));
        break;
    case SQLITE_FLOAT:
        value = decimalOfDouble(sqlite3_value_double(v));
        a->fractional = true;
        break;
    default: // a text that is no number counts as 0, as SQLite's own sum has it
        a->fractional = true;
        break;
    }
    try {
        a->sum += sign > 0 ? value : -value;
    } catch (const DecimalOverflow &) {
        a->overflow = true;
    }
    a->count += sign;
}

void step(sqlite3_context *context, int, sqlite3_value **argv)
{
    add(context, argv, 1);
}

void inverse(sqlite3_context *context, int, sqlite3_value **argv)
{
    add(context, argv, -1);
}

// The rows added, or null when there were none; an overflow is reported here.
const Accumulator *accumulated(sqlite3_context *context, bool &failed)
{
    const Accumulator *a = accumulator(context, false);
    failed = a && a->overflow;
    if (failed)
        sqlite3_result_error(context, "数值合计超出范围", -1);
    return a && a->count > 0 ? a : nullptr;
}

// Whole numbers stay whole; anything else goes out as the double nearest the exact
// value, which reads back at 15 significant digits as that value.
void resultOf(sqlite3_context *context, const Decimal &value, bool whole)
{
    if (whole && value.scale() == 0)
        sqlite3_result_int64(context, value.units64());
    else
        sqlite3_result_double(context, value.toDouble());
}

void sumFinal(sqlite3_context *context)
{
    bool failed = false;
    if (const Accumulator *a = accumulated(context, failed); a && !failed)
        resultOf(context, a->sum, !a->fractional);
    else if (!failed)
        sqlite3_result_null(context);
}

void totalFinal(sqlite3_context *context)
{
    bool failed = false;
    const Accumulator *a = accumulated(context, failed);
    if (!failed)
        resultOf(context, a ? a->sum : Decimal(), false);
}

void avgFinal(sqlite3_context *context)
{
    bool failed = false;
    if (const Accumulator *a = accumulated(context, failed); a && !failed)
        resultOf(context, a->sum.divided(Decimal(a->count), 15), false);
    else if (!failed)
        sqlite3_result_null(context);
}

struct Aggregate {
    const char *name;
    void (*final)(sqlite3_context *);
};

const Aggregate Aggregates[] = {{"sum", sumFinal}, {"total", totalFinal}, {"avg", avgFinal}};

} // namespace

Decimal decimalOfDouble(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", value);
    return Decimal::parse(QString::fromLatin1(text)).value_or(Decimal());
}

void registerExactAggregates(sqlite3 *db)
{
    for (const Aggregate &a : Aggregates)
        sqlite3_create_window_function(db, a.name, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                       step, a.final, a.final, inverse, nullptr);
}
