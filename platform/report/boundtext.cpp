/*
 * Binds a cell's text parts to one printout's data once, then fills them in for each band
 * instance. The constructor gives patternless non-literal parts the cell format, binds each
 * through bind, which resolves data sets and field indexes and turns whatever cannot vary per row
 * into preformatted literal text, and merges neighbouring literals. text asks value for each part
 * under a TextScope; value reads fields at the scope's row and passes aggregates to summary over
 * the page's rows, the group's rows or the whole set.
 */
#include "boundtext.h"

#include "reportvalue.h"

BoundText::BoundText(const QList<TextPart> &parts, const ReportData &data,
                     const ReportDataSource *own, const ValueFormat &cellFormat)
    : m_own(own)
{
    // Taken by value so the cell format can be filled in without changing the caller's parts.
    for (TextPart part : parts) {
        if (part.kind != TextPart::Kind::Literal && part.format.pattern().isEmpty())
            part.format = cellFormat;
        Part bound = bind(part, data);
        // Neighbouring constant texts become one, so most header cells cost one copy.
        if (bound.kind == TextPart::Kind::Literal && !m_parts.isEmpty() &&
            m_parts.last().kind == TextPart::Kind::Literal) {
            m_parts.last().text += bound.text;
            continue;
        }
        m_parts.append(bound);
    }
}

BoundText::Part BoundText::bind(const TextPart &part, const ReportData &data) const
{
    Part bound;
    bound.kind = part.kind;
    bound.format = part.format;
    bound.function = part.function;
    // A constant part is a literal holding the value already formatted, so it costs no work per
    // row.
    auto constant = [&](const QVariant &value) {
        Part fixed;
        fixed.text = part.format.apply(value);
        return fixed;
    };
    switch (part.kind) {
    case TextPart::Kind::Literal:
        bound.text = part.text;
        return bound;
    case TextPart::Kind::Name:
        // A field of the band's own data set comes before a variable of the same name.
        if (m_own && m_own->fieldIndex(part.text) >= 0) {
            bound.kind = TextPart::Kind::Field;
            bound.source = m_own;
            bound.field = m_own->fieldIndex(part.text);
            return shownAsWindow(bound);
        }
        return constant(data.variable(part.text));
    case TextPart::Kind::Field:
        bound.source = data.dataSet(part.dataSet);
        if (!bound.source) // "a.b" may be the name of a variable
            return constant(data.variable(part.dataSet + u'.' + part.field));
        bound.field = bound.source->fieldIndex(part.field);
        // A field the data set lacks prints as its format applied to an empty value.
        return bound.field < 0 ? constant(QVariant()) : shownAsWindow(bound);
    case TextPart::Kind::Aggregate:
        bound.source = part.dataSet.isEmpty() ? m_own : data.dataSet(part.dataSet);
        if (!bound.source)
            return constant(QVariant());
        // Count needs no field, so it keeps no field index and no window format.
        if (part.function != TextPart::Function::Count) {
            bound.field = bound.source->fieldIndex(part.field);
            if (bound.field < 0)
                return constant(QVariant());
            return shownAsWindow(bound);
        }
        return bound;
    case TextPart::Kind::RowNumber:
        // A row number means nothing outside a band with its own data set and becomes empty text.
        return m_own ? bound : Part{};
    case TextPart::Kind::PageNumber:
    case TextPart::Kind::PageCount:
        return bound;
    }
    return constant(QVariant());
}

BoundText::Part BoundText::shownAsWindow(Part bound)
{
    // A sum of figures the window shows in their general text may have digits of its own
    // on screen (a footer of three places), which the template then writes.
    const std::optional<QString> window = bound.source->fieldFormat(bound.field);
    // A window format that is absent or empty counts as general text.
    const bool general = !window || window->isEmpty();
    const bool ownDigits =
        !bound.format.pattern().isEmpty() && (!bound.format.isBareNumberPattern() ||
                                              (bound.kind == TextPart::Kind::Aggregate && general));
    // Example: a bare "0.00" on a field the window shows in another format takes the window's; on
    // a sum of general-text figures it stays.
    if (window && !ownDigits)
        bound.format = ValueFormat::ofWindow(*window, bound.format.leavesZeroBlank());
    return bound;
}

QString BoundText::text(const TextScope &scope, QVariant *number, QString *numberFormat,
                        QDateTime *date) const
{
    // Only a text that is one non-literal part can hand back a number or date, e.g. for a
    // spreadsheet cell.
    if (m_parts.size() == 1 && m_parts.first().kind != TextPart::Kind::Literal) {
        const Part &part = m_parts.first();
        const QVariant v = value(part, scope);
        const QString pattern = part.format.pattern();
        if (number && (pattern.isEmpty() || part.format.isNumberPattern()) &&
            reportvalue::isNumber(v)) {
            *number = QVariant::fromValue(part.format.roundedAsShown(*reportvalue::toDecimal(v)));
            if (numberFormat)
                *numberFormat = part.format.sheetPattern();
        } else if (date && (pattern.isEmpty() || part.format.isDatePattern()) &&
                   (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime)) {
            *date = *reportvalue::toDateTime(v);
            if (numberFormat)
                *numberFormat = pattern.isEmpty() ? reportvalue::datePattern(v) : pattern;
        }
        return part.format.apply(v);
    }
    QString out;
    for (const Part &part : m_parts) {
        if (part.kind == TextPart::Kind::Literal)
            out += part.text;
        else
            out += part.format.apply(value(part, scope));
    }
    return out;
}

QVariant BoundText::value(const Part &part, const TextScope &scope) const
{
    switch (part.kind) {
    case TextPart::Kind::Literal:
    case TextPart::Kind::Name:
        return part.text;
    case TextPart::Kind::Field:
        // A field of another data set always reads its first row.
        return part.source->value(part.source == m_own ? scope.row : 0, part.field);
    case TextPart::Kind::RowNumber:
        // Row numbers count from 1.
        return qint64(scope.row + 1);
    case TextPart::Kind::PageNumber:
        return qint64(scope.page);
    case TextPart::Kind::PageCount:
        return qint64(scope.pages);
    case TextPart::Kind::Aggregate:
        break;
    }
    // A data set missing from the page's rows sums over the empty range, giving 0 for a sum or
    // count and an empty value otherwise.
    if (scope.pageRows) {
        const QPair<int, int> rows = scope.pageRows->value(part.source, {0, 0});
        return summary(part, rows.first, rows.second);
    }
    if (scope.grouped && part.source == m_own)
        return summary(part, scope.groupFirst, scope.groupEnd);
    // The whole-set summary is computed at first use and reused for every later instance.
    if (!part.wholeSet)
        part.wholeSet = summary(part, 0, part.source->rowCount());
    return *part.wholeSet;
}

QVariant BoundText::summary(const Part &part, int first, int end) const
{
    // Count counts rows, numeric or not; a reversed range counts 0.
    if (part.function == TextPart::Function::Count)
        return qint64(std::max(0, end - first));
    Decimal sum;
    std::optional<Decimal> low;
    std::optional<Decimal> high;
    qint64 numbers = 0;
    for (int row = first; row < end; ++row) {
        const auto number = reportvalue::toDecimal(part.source->value(row, part.field));
        // Cells that are not numbers are left out of every function.
        if (!number)
            continue;
        // A sum adds the figures as its format shows them, so that a printed column adds up
        // by hand to its total.
        sum += part.function == TextPart::Function::Sum ? part.format.roundedAsShown(*number)
                                                        : *number;
        ++numbers;
        if (!low || *number < *low)
            low = number;
        if (!high || *number > *high)
            high = number;
    }
    switch (part.function) {
    case TextPart::Function::Sum:
        return QVariant::fromValue(sum);
    case TextPart::Function::Avg:
        if (numbers == 0)
            return {};
        // Example: 1 and 2 average 1.5; with no figures the average is empty rather than 0.
        return QVariant::fromValue(sum.divided(Decimal(numbers), 10).normalized());
    case TextPart::Function::Min:
        return low ? QVariant::fromValue(*low) : QVariant();
    case TextPart::Function::Max:
        return high ? QVariant::fromValue(*high) : QVariant();
    case TextPart::Function::Count:
        break;
    }
    return {};
}
