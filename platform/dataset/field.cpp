/*
 * Field reads and writes its value through the owning data set and never holds one itself. Readers
 * first ask the data set for a column holding the current record directly, which skips building a
 * QVariant, and fall back to value() otherwise. Display goes through shownFormat(), which picks
 * one pattern from the figure, the display format, the currency flag or the Money type. Writers
 * pass through setText() into setValue(), then converted(), then the data set's writeValue().
 * Lookup fields go straight to writeLookup() without any conversion.
 */
#include "field.h"

#include "column.h"
#include "dataset.h"
#include "dataseterror.h"
#include "displayformat.h"
#include "fieldvalue.h"
#include "figureformat.h"
#include "gbk.h"

// scaleOrSize is the scale of a Decimal, kept within 0..MaxScale, or the GBK byte limit of a Text,
// where a negative size becomes 0 and means no limit. Money always gets 4 places, and other types
// ignore the argument.
Field::Field(DataSet *owner, const QString &name, FieldType type, FieldKind kind, int scaleOrSize)
    : m_owner(owner), m_name(name), m_type(type), m_kind(kind)
{
    if (type == FieldType::Decimal)
        m_scale = qBound(0, scaleOrSize, int(Decimal::MaxScale));
    else if (type == FieldType::Money)
        m_scale = 4;
    else if (type == FieldType::Text)
        m_size = qMax(0, scaleOrSize);
}

bool Field::holdsFigureText() const
{
    // A Date figure is left out because a day written as text is not a number, so it neither
    // parses as a figure nor aligns right.
    return m_type == FieldType::Text && m_figure != Figure::None && m_figure != Figure::Date;
}

std::optional<Decimal> Field::figureOfText() const
{
    if (!holdsFigureText() || isNull())
        return std::nullopt;
    return Decimal::parse(value().toString().trimmed());
}

int Field::displayWidth() const
{
    // A set width wins. A Text field's size is capped at 40, so a size of 60 shows 40 characters,
    // and a Text with no limit shows 20.
    if (m_displayWidth > 0)
        return m_displayWidth;
    switch (m_type) {
    case FieldType::Text:
        return m_size > 0 ? qMin(m_size, 40) : 20;
    case FieldType::DateTime:
        return 19;
    case FieldType::Boolean:
        return 5;
    default:
        return 10;
    }
}

Qt::Alignment Field::alignment() const
{
    if (m_alignment)
        return m_alignment;
    return fieldvalue::isNumericType(m_type) || holdsFigureText() ? Qt::AlignRight : Qt::AlignLeft;
}

const Column *Field::directColumn(int &position) const
{
    return m_owner->directColumn(*this, position);
}

bool Field::isNull() const
{
    int position;
    // A directly held column reports null itself; otherwise an invalid QVariant stands for null.
    if (const Column *c = directColumn(position))
        return c->isNull(position);
    return !value().isValid();
}

QVariant Field::value() const
{
    return m_owner->readValue(*this);
}

QVariant Field::oldValue() const
{
    return m_owner->storedValue(*this);
}

qint64 Field::asInteger() const
{
    int position;
    if (const Column *c = directColumn(position))
        return c->integerAt(position);
    return fieldvalue::toInteger(value());
}

Decimal Field::asDecimal() const
{
    int position;
    if (const Column *c = directColumn(position))
        return c->decimalAt(position);
    return fieldvalue::toDecimal(value());
}

Money Field::asMoney() const
{
    return Money::fromDecimal(asDecimal());
}

double Field::asFloat() const
{
    int position;
    if (const Column *c = directColumn(position))
        return c->floatAt(position);
    return fieldvalue::toFloat(value());
}

QString Field::asString() const
{
    int position;
    // Only Text fields can read text straight from the column; every other type converts through
    // value().
    if (m_type == FieldType::Text) {
        if (const Column *c = directColumn(position))
            return c->textAt(position).toString();
    }
    return fieldvalue::toText(value());
}

QStringView Field::textView(QString &holder) const
{
    int position;
    if (m_type == FieldType::Text) {
        if (const Column *c = directColumn(position))
            return c->textAt(position);
    }
    // The view points into `holder`, so the caller's string must outlive the returned view.
    holder = asString();
    return holder;
}

QDate Field::asDate() const
{
    int position;
    if (m_type == FieldType::Date) {
        // A date column holds the Julian day.
        if (const Column *c = directColumn(position))
            return c->isNull(position) ? QDate() : QDate::fromJulianDay(c->integerAt(position));
    }
    return fieldvalue::toDate(value());
}

QDateTime Field::asDateTime() const
{
    return fieldvalue::toDateTime(value());
}

bool Field::asBoolean() const
{
    return fieldvalue::toBoolean(value());
}

Decimal Field::shownNumber(const Decimal &value) const
{
    // This rounds only where a pattern applies, so a field shown in general text adds up at full
    // precision.
    if (const QString pattern = shownFormat(); !pattern.isEmpty())
        return displayformat::shownNumber(value, pattern);
    return value;
}

bool Field::holdsNumber() const
{
    return m_type == FieldType::Integer || m_type == FieldType::Decimal ||
           m_type == FieldType::Money || m_type == FieldType::Float;
}

QString Field::shownFormat() const
{
    // A figure shows as its kind shows, whatever format was given it.
    if (m_figure != Figure::None)
        return figureformat::patternOf(m_figure, m_type);
    if (!holdsNumber() || !m_displayFormat.isEmpty())
        return m_displayFormat;
    if (m_currency && m_type != FieldType::Integer)
        return QString::fromUtf16(displayformat::CurrencyPattern);
    // Money that no column declares shows as money does.
    if (m_type == FieldType::Money)
        return figureformat::patternOf(Figure::Money);
    return {};
}

QString Field::displayText() const
{
    const QVariant v = value();
    if (!v.isValid())
        return {};
    switch (m_type) {
    case FieldType::Integer:
    case FieldType::Decimal:
    case FieldType::Money:
    case FieldType::Float:
        if (const QString pattern = shownFormat(); !pattern.isEmpty())
            return displayformat::formatNumber(fieldvalue::toDecimal(v), pattern);
        return fieldvalue::toText(v);
    case FieldType::Date:
        if (const QString pattern = shownFormat(); !pattern.isEmpty())
            return displayformat::formatDateTime(v.toDate().startOfDay(), pattern);
        return displayformat::shortDate(v.toDate());
    case FieldType::DateTime:
        if (const QString pattern = shownFormat(); !pattern.isEmpty())
            return displayformat::formatDateTime(v.toDateTime(), pattern);
        return displayformat::dateTimeText(v.toDateTime());
    case FieldType::Boolean:
        // The first part is the true text and the second the false. With "是;否", false shows "否";
        // texts with no ';' show empty for false.
        return m_booleanTexts.section(u';', v.toBool() ? 0 : 1, v.toBool() ? 0 : 1);
    case FieldType::Blob:
        return QStringLiteral("(BLOB)");
    case FieldType::Text:
        // A figure written as text reads as the same figure held as a number would.
        if (const std::optional<Decimal> figure = figureOfText())
            return displayformat::formatNumber(*figure, shownFormat());
        break;
    }
    return v.toString();
}

QString Field::editText() const
{
    const QVariant v = value();
    // A Boolean starts from its shown text so that setText() can match it back.
    if (m_type == FieldType::Boolean && v.isValid())
        return displayText();
    return fieldvalue::toText(v);
}

template <typename Conversion> QVariant Field::namingField(Conversion conversion) const
{
    const auto refused = [this](const QString &message) {
        // The operator's message gets the field's label appended, so a refusal names the field it
        // came from.
        return DataSetError(QStringLiteral("%1（字段'%2'）").arg(message, displayLabel()));
    };
    try {
        return conversion();
    } catch (const OperatorError &e) {
        throw refused(e.message());
    }
}

QVariant Field::converted(const QVariant &value) const
{
    QVariant result = namingField([&] { return fieldvalue::convert(value, m_type, m_scale); });
    // Cutting a text short would store something the operator never wrote.
    if (m_type == FieldType::Text && m_size > 0 && result.isValid() &&
        gbk::byteLength(result.toString()) > m_size)
        throw DataSetError(tooLongMessage(displayLabel(), m_size));
    return result;
}

QString Field::tooLongMessage(const QString &caption, int maxBytes)
{
    return gbk::tooLongMessage(caption, maxBytes);
}

void Field::setValue(const QVariant &value)
{
    // Lookup values skip conversion; the data set decides what writing one means.
    if (m_kind == FieldKind::Lookup) {
        m_owner->writeLookup(*this, value);
        return;
    }
    m_owner->writeValue(*this, converted(value));
}

void Field::setDateTime(const QDateTime &value)
{
    setValue(value.isValid() ? QVariant(value) : QVariant());
}

void Field::setText(const QString &text)
{
    // Only the first two texts are tried, without regard to case. Text matching neither is parsed
    // as usual, and blank text skips matching.
    if (m_type == FieldType::Boolean && !text.trimmed().isEmpty()) {
        const QStringList texts = m_booleanTexts.split(u';');
        for (int i = 0; i < texts.size() && i < 2; ++i) {
            if (text.trimmed().compare(texts[i], Qt::CaseInsensitive) == 0) {
                setBoolean(i == 0);
                return;
            }
        }
    }
    if (m_kind == FieldKind::Lookup) {
        // Empty text clears a lookup rather than storing an empty string.
        setValue(text.isEmpty() ? QVariant() : QVariant(text));
        return;
    }
    // Money is held as it shows: an amount typed with parts of a fen is rounded to the fen,
    // once, from the exact figure typed.
    if (m_figure == Figure::Money) {
        // The text is parsed at full scale, not the field's, so 12.3456 is rounded only once, to
        // two places, with no earlier rounding to the field's scale.
        const QVariant typed = namingField(
            [&] { return fieldvalue::parseText(text, FieldType::Decimal, Decimal::MaxScale); });
        setValue(typed.isValid() ? QVariant::fromValue(fieldvalue::toDecimal(typed).rounded(2))
                                 : typed);
        return;
    }
    setValue(namingField([&] { return fieldvalue::parseText(text, m_type, m_scale); }));
}
