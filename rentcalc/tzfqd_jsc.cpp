/*
 * Implements the doubly linked record list with its single cursor and by-name field access. A
 * table of member pointers maps each field name to a member of Tzfqd_c. GetValue and SetValue look
 * a name up in that table and use std::visit to read or convert the value by the member's type.
 * linkBefore and DeleteCurrent splice records in and out, keeping m_first, m_last, m_cursor and
 * m_count in step, and clear frees every record.
 */
#include "tzfqd_jsc.h"

#include "operatorerror.h"

#include <array>
#include <variant>

// The date that day number 0 converts to in dateFrom, and the default of every date field.
const QDate Tzfqd_c::dayZero(1899, 12, 30);

namespace
{

using Member =
    std::variant<QString Tzfqd_c::*, Decimal Tzfqd_c::*, int Tzfqd_c::*, QDate Tzfqd_c::*>;

// The variant alternative holding the member pointer decides which conversion SetValue applies.
struct Field {
    QLatin1StringView name;
    Member member;
};

const std::array<Field, 15> fields{{
    {QLatin1StringView("_clmc"), &Tzfqd_c::_clmc},
    {QLatin1StringView("_flsl"), &Tzfqd_c::_flsl},
    {QLatin1StringView("_slsl"), &Tzfqd_c::_slsl},
    {QLatin1StringView("_ts"), &Tzfqd_c::_ts},
    {QLatin1StringView("_zjjg"), &Tzfqd_c::_zjjg},
    {QLatin1StringView("_fy"), &Tzfqd_c::_fy},
    {QLatin1StringView("_zcsl"), &Tzfqd_c::_zcsl},
    {QLatin1StringView("_slrq"), &Tzfqd_c::_slrq},
    {QLatin1StringView("_flrq"), &Tzfqd_c::_flrq},
    {QLatin1StringView("_zcrq"), &Tzfqd_c::_zcrq},
    {QLatin1StringView("s_flrq"), &Tzfqd_c::s_flrq},
    {QLatin1StringView("s_zcrq"), &Tzfqd_c::s_zcrq},
    {QLatin1StringView("s_slrq"), &Tzfqd_c::s_slrq},
    {QLatin1StringView("flag"), &Tzfqd_c::flag},
    {QLatin1StringView("dj_lx"), &Tzfqd_c::dj_lx},
}};

const Field *fieldNamed(const QString &name)
{
    // A linear scan with exact, case-sensitive comparison; an unknown name gives null.
    for (const Field &f : fields)
        if (name == f.name)
            return &f;
    return nullptr;
}

[[noreturn]] void notANumber(const QVariant &value)
{
    throw OperatorError(QStringLiteral("“%1”不是有效的数值。").arg(value.toString()));
}

Decimal decimalFrom(const QVariant &value)
{
    // A Decimal passes through and a double is converted at maximum scale. Anything else is parsed
    // from its trimmed text, so " 12.5 " gives 12.5 and text that does not parse throws.
    if (value.metaType() == QMetaType::fromType<Decimal>())
        return value.value<Decimal>();
    if (value.metaType().id() == QMetaType::Double)
        return Decimal::fromDouble(value.toDouble(), Decimal::MaxScale);
    const auto parsed = Decimal::parse(value.toString().trimmed());
    if (!parsed)
        notANumber(value);
    return *parsed;
}

int integerFrom(const QVariant &value)
{
    bool ok = false;
    const int n = value.toInt(&ok);
    // A value QVariant cannot turn into an int, such as "abc", throws instead of storing 0.
    if (!ok)
        notANumber(value);
    return n;
}

// Dates count days from day 0, as the list's callers hand them over; a date is a date.
QDate dateFrom(const QVariant &value)
{
    // A QDate is kept as it is. Any other value is a day count from dayZero, so 1 gives
    // 1899-12-31.
    if (value.metaType() == QMetaType::fromType<QDate>())
        return value.toDate();
    return Tzfqd_c::dayZero.addDays(integerFrom(value));
}

} // namespace

void Tzfqd_jsc::linkBefore(Tzfqd_c *record, Tzfqd_c *before)
{
    // With before null, the record goes after m_last; otherwise it takes before's old predecessor.
    // The next two lines set that predecessor's next (or m_first when there is none) and before's
    // previous (or m_last when appending).
    record->next = before;
    record->previous = before ? before->previous : m_last;
    (record->previous ? record->previous->next : m_first) = record;
    (before ? before->previous : m_last) = record;
    m_cursor = record;
    ++m_count;
}

void Tzfqd_jsc::Append()
{
    linkBefore(new Tzfqd_c, nullptr);
}

void Tzfqd_jsc::InsertBefore()
{
    // With no current record, m_cursor is null, so linkBefore appends.
    linkBefore(new Tzfqd_c, m_cursor);
}

void Tzfqd_jsc::DeleteCurrent()
{
    Tzfqd_c *gone = m_cursor;
    if (!gone)
        return;
    (gone->previous ? gone->previous->next : m_first) = gone->next;
    (gone->next ? gone->next->previous : m_last) = gone->previous;
    // When the list becomes empty, the cursor becomes null and Eof turns true.
    m_cursor = gone->next ? gone->next : gone->previous;
    // Any saved pointer to this record dangles from here on.
    delete gone;
    --m_count;
}

void Tzfqd_jsc::Next()
{
    if (m_cursor)
        m_cursor = m_cursor->next;
}

bool Tzfqd_jsc::SetCursor(Tzfqd_c *record)
{
    // Any non-null pointer is taken as it is.
    if (!record)
        return false;
    m_cursor = record;
    return true;
}

void Tzfqd_jsc::clear()
{
    // Walks backward from the last record, reading previous before each delete.
    for (Tzfqd_c *r = m_last; r;) {
        Tzfqd_c *previous = r->previous;
        delete r;
        r = previous;
    }
    m_first = m_last = m_cursor = nullptr;
    m_count = 0;
}

QVariant Tzfqd_jsc::GetValue(const QString &name) const
{
    const Field *field = fieldNamed(name);
    // Both failure cases return an empty QString, not an invalid QVariant.
    if (!m_cursor || !field)
        return QString();
    // The QVariant holds the member's own type, so a Decimal field comes back as a Decimal
    // variant.
    return std::visit([this](auto member) { return QVariant::fromValue(m_cursor->*member); },
                      field->member);
}

bool Tzfqd_jsc::SetValue(const QString &name, const QVariant &value)
{
    const Field *field = fieldNamed(name);
    if (!m_cursor || !field)
        return false;
    std::visit(
        [&](auto member) {
            using T = std::remove_reference_t<decltype(m_cursor->*member)>;
            // A failed conversion throws before the assignment, leaving the field unchanged.
            if constexpr (std::is_same_v<T, QString>)
                m_cursor->*member = value.toString();
            else if constexpr (std::is_same_v<T, Decimal>)
                m_cursor->*member = decimalFrom(value);
            else if constexpr (std::is_same_v<T, int>)
                m_cursor->*member = integerFrom(value);
            else
                m_cursor->*member = dateFrom(value);
        },
        field->member);
    return true;
}
