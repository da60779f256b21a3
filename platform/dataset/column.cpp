/*
 * Stores one field's values row by row, in a compact form chosen by Column::create from the field
 * type. Each class keeps one cell per row and marks null with a sentinel that no stored value can
 * take. Rows arrive as nulls through insertNulls and leave through removeAt. value and setValue
 * exchange QVariants of the field's exact type, while the typed readers return 0, an empty Decimal
 * or an empty text for null without building a QVariant. Decimal columns start in 64 bits and move
 * to 128 bits for good once a value needs it. Text columns share one character arena that is
 * compacted as garbage builds up.
 */
#include "column.h"

#include "fieldvalue.h"

#include <QDate>
#include <QDateTime>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

qint64 Column::integerAt(int row) const
{
    // The base readers go through value(row) and fieldvalue; the variant and text columns rely on
    // this path.
    return fieldvalue::toInteger(value(row));
}

Decimal Column::decimalAt(int row) const
{
    return fieldvalue::toDecimal(value(row));
}

double Column::floatAt(int row) const
{
    return fieldvalue::toFloat(value(row));
}

// Only text columns answer real text; every other column gives an empty view.
QStringView Column::textAt(int) const
{
    return {};
}

namespace
{

// The value inside a QVariant already of the field's type, read without a copy.
template <typename T> const T &held(const QVariant &v)
{
    // Callers must pass exactly the field's type. The assert catches a mismatch only in debug
    // builds, and the static_cast would otherwise read the wrong type.
    Q_ASSERT(v.metaType() == QMetaType::fromType<T>());
    return *static_cast<const T *>(v.constData());
}

// A column of one machine value per row; Traits give the stored type, the value
// that stands for null and the conversions to and from the field's QVariant.
template <typename Traits> class PlainColumn : public Column
{
public:
    using Stored = typename Traits::Stored;

    int rowCount() const override { return int(m_cells.size()); }
    void insertNulls(int at, int count) override
    {
        // Inserts count null cells before position at.
        m_cells.insert(m_cells.begin() + at, std::size_t(count), Traits::null());
    }
    void removeAt(int at) override { m_cells.erase(m_cells.begin() + at); }
    // Swapping with an empty vector frees the capacity as well, which clear on the vector alone
    // would keep.
    void clear() override { std::vector<Stored>().swap(m_cells); }
    void squeeze() override { m_cells.shrink_to_fit(); }
    std::size_t bytes() const override
    {
        // Counts capacity rather than size, so reserved but unused room is included.
        return sizeof(*this) + m_cells.capacity() * sizeof(Stored);
    }
    bool isNull(int row) const override { return Traits::isNull(m_cells[std::size_t(row)]); }
    QVariant value(int row) const override
    {
        const Stored s = m_cells[std::size_t(row)];
        return Traits::isNull(s) ? QVariant() : Traits::decode(s);
    }
    void setValue(int row, const QVariant &value) override
    {
        // An invalid QVariant stores the null sentinel.
        m_cells[std::size_t(row)] = value.isValid() ? Traits::encode(value) : Traits::null();
    }
    qint64 integerAt(int row) const override
    {
        const Stored s = m_cells[std::size_t(row)];
        // A null cell reads as 0, as an empty Decimal or as 0.0 here.
        return Traits::isNull(s) ? 0 : Traits::toInteger(s);
    }
    Decimal decimalAt(int row) const override
    {
        const Stored s = m_cells[std::size_t(row)];
        return Traits::isNull(s) ? Decimal() : Traits::toDecimal(s);
    }
    double floatAt(int row) const override
    {
        const Stored s = m_cells[std::size_t(row)];
        return Traits::isNull(s) ? 0.0 : Traits::toFloat(s);
    }

private:
    std::vector<Stored> m_cells;
};

// The least qint64 marks null in integer, money and date-time columns.
constexpr qint64 NullInt64 = std::numeric_limits<qint64>::min();

struct IntegerTraits {
    using Stored = qint64;
    static Stored null() { return NullInt64; }
    static bool isNull(Stored s) { return s == NullInt64; }
    static QVariant decode(Stored s) { return QVariant::fromValue(s); }
    static Stored encode(const QVariant &v) { return held<qint64>(v); }
    static qint64 toInteger(Stored s) { return s; }
    static Decimal toDecimal(Stored s) { return Decimal(s); }
    static double toFloat(Stored s) { return double(s); }
};

struct MoneyTraits {
    using Stored = qint64;
    static Stored null() { return NullInt64; }
    static bool isNull(Stored s) { return s == NullInt64; }
    // Money is stored as its units. toDecimal reads them at scale 4, so 12345 units stand for
    // 1.2345.
    static QVariant decode(Stored s) { return QVariant::fromValue(Money::fromUnits(s)); }
    static Stored encode(const QVariant &v) { return held<Money>(v).units(); }
    // Rounded at scale 0, so 12345 units (1.2345) read as integer 1.
    static qint64 toInteger(Stored s) { return toDecimal(s).rounded(0).units64(); }
    static Decimal toDecimal(Stored s) { return Decimal::fromUnits(s, 4); }
    static double toFloat(Stored s) { return toDecimal(s).toDouble(); }
};

struct FloatTraits {
    using Stored = double;
    // One particular NaN stands for null; a NaN given as a value is stored as another.
    static constexpr quint64 NullBits = 0x7ff8dead0000beefULL;
    static Stored null()
    {
        double d;
        std::memcpy(&d, &NullBits, sizeof d);
        return d;
    }
    static bool isNull(Stored s)
    {
        quint64 bits;
        std::memcpy(&bits, &s, sizeof bits);
        return bits == NullBits;
    }
    static QVariant decode(Stored s) { return QVariant::fromValue(s); }
    static Stored encode(const QVariant &v)
    {
        const double d = held<double>(v);
        // Every NaN value is stored as the standard quiet NaN, whose bits differ from NullBits, so
        // it reads back as NaN and not as null.
        return std::isnan(d) ? std::numeric_limits<double>::quiet_NaN() : d;
    }
    // NaN and infinities read as 0. nearbyint follows the current rounding mode; under the default
    // mode 2.5 gives 2.
    static qint64 toInteger(Stored s) { return std::isfinite(s) ? qint64(std::nearbyint(s)) : 0; }
    static Decimal toDecimal(Stored s) { return Decimal::fromDouble(s, Decimal::MaxScale); }
    static double toFloat(Stored s) { return s; }
};

struct DateTraits {
    using Stored = qint32; // Julian day
    // The least qint32 Julian day marks null.
    static Stored null() { return std::numeric_limits<qint32>::min(); }
    static bool isNull(Stored s) { return s == null(); }
    static QVariant decode(Stored s) { return QVariant::fromValue(QDate::fromJulianDay(s)); }
    // QDate's 64-bit Julian day is narrowed to 32 bits here.
    static Stored encode(const QVariant &v) { return qint32(held<QDate>(v).toJulianDay()); }
    static qint64 toInteger(Stored s) { return s; }
    static Decimal toDecimal(Stored s) { return Decimal(qint64(s)); }
    static double toFloat(Stored s) { return double(s); }
};

struct DateTimeTraits {
    using Stored = qint64; // Julian day × milliseconds a day + milliseconds of the day
    static constexpr qint64 DayMs = 86'400'000;
    static Stored null() { return NullInt64; }
    static bool isNull(Stored s) { return s == NullInt64; }
    static QVariant decode(Stored s)
    {
        // Rounds toward minus infinity for negative values. For s = -1, day = -1 and the time is
        // 86,399,999 ms, the last millisecond of day -1.
        qint64 day = s >= 0 ? s / DayMs : -((-s + DayMs - 1) / DayMs);
        return QVariant::fromValue(QDateTime(
            QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(int(s - day * DayMs))));
    }
    static Stored encode(const QVariant &v)
    {
        const QDateTime &dt = held<QDateTime>(v);
        // Only the date and time of day are kept. Day 2 at 00:00:01 gives 2 × 86,400,000 + 1,000 =
        // 172,801,000, and decode rebuilds it with QDateTime's default time spec.
        return dt.date().toJulianDay() * DayMs + dt.time().msecsSinceStartOfDay();
    }
    static qint64 toInteger(Stored s) { return s; }
    static Decimal toDecimal(Stored s) { return Decimal(s); }
    static double toFloat(Stored s) { return double(s); }
};

struct BooleanTraits {
    using Stored = qint8;
    static Stored null() { return -1; }
    // Any negative byte reads as null; 0 and 1 are false and true.
    static bool isNull(Stored s) { return s < 0; }
    static QVariant decode(Stored s) { return QVariant::fromValue(s != 0); }
    static Stored encode(const QVariant &v) { return held<bool>(v) ? 1 : 0; }
    static qint64 toInteger(Stored s) { return s; }
    static Decimal toDecimal(Stored s) { return Decimal(int(s)); }
    static double toFloat(Stored s) { return s; }
};

// Decimal units at the column's scale in 64 bits; the first value that does not
// fit widens the whole column to 128 bits.
class DecimalColumn : public Column
{
public:
    // m_scale is the number of decimal places every stored unit count uses.
    explicit DecimalColumn(int scale) : m_scale(scale) {}

    int rowCount() const override { return int(m_widened ? m_wide.size() : m_narrow.size()); }
    void insertNulls(int at, int count) override
    {
        if (m_widened)
            m_wide.insert(m_wide.begin() + at, std::size_t(count), NullWide);
        else
            m_narrow.insert(m_narrow.begin() + at, std::size_t(count), NullInt64);
    }
    void removeAt(int at) override
    {
        if (m_widened)
            m_wide.erase(m_wide.begin() + at);
        else
            m_narrow.erase(m_narrow.begin() + at);
    }
    void clear() override
    {
        std::vector<qint64>().swap(m_narrow);
        std::vector<Units>().swap(m_wide);
        m_widened = false;
    }
    void squeeze() override
    {
        m_narrow.shrink_to_fit();
        m_wide.shrink_to_fit();
    }
    std::size_t bytes() const override
    {
        return sizeof(*this) + m_narrow.capacity() * sizeof(qint64) +
               m_wide.capacity() * sizeof(Units);
    }
    void widenScale(int scale) override
    {
        // Only grows; a smaller or equal scale leaves the column as it is.
        if (scale <= m_scale)
            return;
        // 10 to the power of the added places. Going from scale 2 to 4 gives 100, so 12.34 stored
        // as 1234 becomes 123400.
        const Units factor = Decimal::fromUnits(1, 0).withScale(scale - m_scale).units();
        m_scale = scale;
        if (!m_widened) {
            bool fits = true;
            // Every cell is tested before any is changed, so the narrow column is never left
            // half-scaled. A product equal to the null sentinel also counts as not fitting.
            for (qint64 u : m_narrow) {
                qint64 scaled;
                if (u != NullInt64 &&
                    (__builtin_mul_overflow(u, qint64(factor), &scaled) || scaled == NullInt64)) {
                    fits = false;
                    break;
                }
            }
            if (fits) {
                for (qint64 &u : m_narrow)
                    if (u != NullInt64)
                        u *= qint64(factor);
                return;
            }
            // One cell that does not fit moves the whole column to 128 bits, and the loop below
            // then scales it there.
            std::vector<qint64> narrow;
            narrow.swap(m_narrow);
            widen(narrow);
        }
        for (Units &u : m_wide)
            if (u != NullWide)
                u = (Decimal::fromUnits(u, 0) * Decimal::fromUnits(factor, 0)).units();
    }
    bool isNull(int row) const override
    {
        return m_widened ? m_wide[std::size_t(row)] == NullWide
                         : m_narrow[std::size_t(row)] == NullInt64;
    }
    QVariant value(int row) const override
    {
        return isNull(row) ? QVariant() : QVariant::fromValue(decimalAt(row));
    }
    void setValue(int row, const QVariant &value) override
    {
        if (!value.isValid()) {
            if (m_widened)
                m_wide[std::size_t(row)] = NullWide;
            else
                m_narrow[std::size_t(row)] = NullInt64;
            return;
        }
        const Decimal &d = held<Decimal>(value);
        // The value is brought to the column's scale first, so the column's range test below
        // applies to the stored units.
        const Units units = d.scale() == m_scale ? d.units() : d.withScale(m_scale).units();
        // Values outside the 64-bit range, and the sentinel value itself, move the column to 128
        // bits. It stays wide until clear.
        if (!m_widened && (units <= NullInt64 || units > std::numeric_limits<qint64>::max())) {
            std::vector<qint64> narrow;
            narrow.swap(m_narrow);
            widen(narrow);
        }
        if (m_widened)
            m_wide[std::size_t(row)] = units;
        else
            m_narrow[std::size_t(row)] = qint64(units);
    }
    qint64 integerAt(int row) const override { return decimalAt(row).rounded(0).units64(); }
    Decimal decimalAt(int row) const override
    {
        // A null cell reads as zero at the column's scale, unlike the plain columns, which return
        // an empty Decimal.
        if (isNull(row))
            return Decimal::fromUnits(0, m_scale);
        return Decimal::fromUnits(
            m_widened ? m_wide[std::size_t(row)] : Units(m_narrow[std::size_t(row)]), m_scale);
    }
    double floatAt(int row) const override { return decimalAt(row).toDouble(); }

private:
    using Units = Decimal::Units;
    // The sentinel for null once the column is wide.
    static constexpr Units NullWide = Units(1) << 126;

    void widen(const std::vector<qint64> &narrow)
    {
        // The wide vector reserves the narrow one's capacity, so the room already held is kept.
        m_wide.reserve(narrow.capacity());
        for (qint64 u : narrow)
            m_wide.push_back(u == NullInt64 ? NullWide : Units(u));
        m_widened = true;
    }

    int m_scale;
    bool m_widened = false;
    std::vector<qint64> m_narrow;
    std::vector<Units> m_wide;
};

// Every text of the column in one character arena; a row holds where its text
// starts and how long it is. Replaced texts leave garbage that is compacted away
// once it outweighs the live characters.
class TextColumn : public Column
{
public:
    int rowCount() const override { return int(m_spans.size()); }
    void insertNulls(int at, int count) override
    {
        // A null row's span has length NullLength and takes no characters.
        m_spans.insert(m_spans.begin() + at, std::size_t(count), Span{0, NullLength});
    }
    void removeAt(int at) override
    {
        // The removed row's characters stay in the arena and are counted as garbage.
        m_garbage += liveLength(m_spans[std::size_t(at)]);
        m_spans.erase(m_spans.begin() + at);
    }
    void clear() override
    {
        std::vector<Span>().swap(m_spans);
        std::vector<char16_t>().swap(m_chars);
        m_garbage = 0;
    }
    void squeeze() override
    {
        compact();
        m_spans.shrink_to_fit();
        m_chars.shrink_to_fit();
    }
    std::size_t bytes() const override
    {
        return sizeof(*this) + m_spans.capacity() * sizeof(Span) +
               m_chars.capacity() * sizeof(char16_t);
    }
    bool isNull(int row) const override { return m_spans[std::size_t(row)].length == NullLength; }
    QVariant value(int row) const override
    {
        if (isNull(row))
            return {};
        return QVariant::fromValue(textAt(row).toString());
    }
    void setValue(int row, const QVariant &value) override
    {
        Span &span = m_spans[std::size_t(row)];
        if (!value.isValid()) {
            m_garbage += liveLength(span);
            span = Span{0, NullLength};
            return;
        }
        const QString &text = held<QString>(value);
        const auto length = quint32(text.size());
        // A text that fits in its row's old span is overwritten in place. A 10-character span
        // given 6 characters leaves 4 as garbage.
        if (span.length != NullLength && length <= span.length) {
            std::copy_n(reinterpret_cast<const char16_t *>(text.utf16()), length,
                        m_chars.begin() + span.start);
            m_garbage += span.length - length;
            span.length = length;
            return;
        }
        // Otherwise the text is appended at the end of the arena, and the whole old span becomes
        // garbage.
        m_garbage += liveLength(span);
        span = Span{quint32(m_chars.size()), length};
        const auto *chars = reinterpret_cast<const char16_t *>(text.utf16());
        m_chars.insert(m_chars.end(), chars, chars + length);
        // Compaction needs more than 4096 garbage characters, making up over half the arena. 5,001
        // garbage characters in 10,000 compact; 3,000 in 5,000 do not.
        if (m_garbage > 4096 && m_garbage > m_chars.size() / 2)
            compact();
    }
    qint64 integerAt(int row) const override { return fieldvalue::toInteger(value(row)); }
    QStringView textAt(int row) const override
    {
        const Span &span = m_spans[std::size_t(row)];
        // Null and empty both give an empty, non-null view; only isNull tells them apart.
        if (span.length == NullLength || span.length == 0)
            return QStringView(u"", 0);
        return QStringView(m_chars.data() + span.start, qsizetype(span.length));
    }

private:
    struct Span {
        quint32 start;
        quint32 length;
    };
    static constexpr quint32 NullLength = 0xffffffffU;

    static std::size_t liveLength(const Span &s) { return s.length == NullLength ? 0 : s.length; }

    // Copies the live texts into a new arena in row order and gives each span its new start; null
    // spans are skipped and keep their old start.
    void compact()
    {
        if (m_garbage == 0)
            return;
        std::vector<char16_t> packed;
        packed.reserve(m_chars.size() - m_garbage);
        for (Span &span : m_spans) {
            if (span.length == NullLength)
                continue;
            const auto start = quint32(packed.size());
            packed.insert(packed.end(), m_chars.begin() + span.start,
                          m_chars.begin() + span.start + span.length);
            span.start = start;
        }
        m_chars.swap(packed);
        m_garbage = 0;
    }

    std::vector<Span> m_spans;
    std::vector<char16_t> m_chars;
    std::size_t m_garbage = 0;
};

// Values without a compact form (binary data) stay QVariants.
class VariantColumn : public Column
{
public:
    int rowCount() const override { return int(m_cells.size()); }
    void insertNulls(int at, int count) override
    {
        m_cells.insert(m_cells.begin() + at, std::size_t(count), QVariant());
    }
    void removeAt(int at) override { m_cells.erase(m_cells.begin() + at); }
    void clear() override { std::vector<QVariant>().swap(m_cells); }
    void squeeze() override { m_cells.shrink_to_fit(); }
    std::size_t bytes() const override
    {
        std::size_t total = sizeof(*this) + m_cells.capacity() * sizeof(QVariant);
        for (const QVariant &v : m_cells)
            if (v.metaType().id() == QMetaType::QByteArray)
                total += std::size_t(v.toByteArray().capacity());
        return total;
    }
    bool isNull(int row) const override { return !m_cells[std::size_t(row)].isValid(); }
    QVariant value(int row) const override { return m_cells[std::size_t(row)]; }
    void setValue(int row, const QVariant &value) override { m_cells[std::size_t(row)] = value; }

private:
    std::vector<QVariant> m_cells;
};

} // namespace

// Decimal columns take the field's scale; the other kinds ignore it.
std::unique_ptr<Column> Column::create(FieldType type, int scale)
{
    switch (type) {
    case FieldType::Integer:
        return std::make_unique<PlainColumn<IntegerTraits>>();
    case FieldType::Decimal:
        return std::make_unique<DecimalColumn>(scale);
    case FieldType::Money:
        return std::make_unique<PlainColumn<MoneyTraits>>();
    case FieldType::Float:
        return std::make_unique<PlainColumn<FloatTraits>>();
    case FieldType::Text:
        return std::make_unique<TextColumn>();
    case FieldType::Date:
        return std::make_unique<PlainColumn<DateTraits>>();
    case FieldType::DateTime:
        return std::make_unique<PlainColumn<DateTimeTraits>>();
    case FieldType::Boolean:
        return std::make_unique<PlainColumn<BooleanTraits>>();
    case FieldType::Blob:
        return std::make_unique<VariantColumn>();
    }
    // Reached only for a type value outside the listed cases.
    return std::make_unique<VariantColumn>();
}
