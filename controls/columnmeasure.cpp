#include "columnmeasure.h"

#include "datasetmodel.h"
#include "digitview.h"
#include "fieldvalue.h"
#include "grid.h"

#include <QFontMetrics>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace
{

// A figure as a cell shows it: digits with separators and places, a sign, a currency or a
// percent sign.
bool isFigure(const QString &text)
{
    static const QRegularExpression figure(
        QStringLiteral("^[-+]?[¥￥$]?(\\d{1,3}(,\\d{3})+|\\d+)(\\.\\d+)?%?$"));
    return figure.match(text.trimmed()).hasMatch();
}

// Widths of texts in one font. A text of Latin letters, digits and signs is measured by the
// sum of its characters' advances (the kerning a font may give them only narrows it), which
// keeps a measure of every row of a long list fast.
class Advances
{
public:
    explicit Advances(const QFont &font) : m_metrics(font) {}

    int of(const QString &text)
    {
        int sum = 0;
        for (const QChar c : text) {
            if (c.unicode() >= 0x80)
                return shaped(text);
            auto known = m_chars.constFind(c.unicode());
            if (known == m_chars.cend())
                known = m_chars.insert(c.unicode(), m_metrics.horizontalAdvance(c));
            sum += *known;
        }
        return sum;
    }

private:
    // A text of other characters is shaped whole, once: a list repeats its names.
    int shaped(const QString &text)
    {
        auto known = m_texts.constFind(text);
        if (known == m_texts.cend())
            known = m_texts.insert(text, m_metrics.horizontalAdvance(text));
        return *known;
    }

    QFontMetrics m_metrics;
    QHash<char16_t, int> m_chars;
    QHash<QString, int> m_texts;
};

} // namespace

bool ColumnMeasure::isUnbroken(const QString &text)
{
    // A code or a day: no blank, at least one digit, Latin letters, digits and the signs
    // numbers and days are written with; a moment's time after its day.
    static const QRegularExpression code(QStringLiteral(
        "^(?=\\S*\\d)[A-Za-z0-9][A-Za-z0-9_./:#\\-]*( \\d{1,2}:\\d{2}(:\\d{2})?)?$"));
    const QString trimmed = text.trimmed();
    // Both are written in ASCII but for a currency sign, and hold a digit: a name is passed
    // over without a match.
    const bool mayBe =
        std::any_of(trimmed.cbegin(), trimmed.cend(), [](QChar c) { return c.isDigit(); }) &&
        std::all_of(trimmed.cbegin(), trimmed.cend(),
                    [](QChar c) { return c.unicode() < 0x80 || c == u'¥' || c == u'￥'; });
    return mayBe && (isFigure(trimmed) || code.match(trimmed).hasMatch());
}

int ColumnMeasure::unbrokenWidth(int c, Rows rows) const
{
    return widths(c, NoRows, rows).unbroken;
}

ColumnMeasure::Widths ColumnMeasure::widths(int c, Rows textRows, Rows unbrokenRows) const
{
    TQLColumn *column = m_grid.Columns().GetColumn(c);
    const bool ledger = m_grid.OptionsEx().testFlag(dgCurrencyView) && m_grid.IsMoneyColumn(c);
    const QAbstractItemModel *model = m_grid.model();
    const auto holds = [](Rows rows, int r) { return r >= rows.first && r <= rows.last; };
    Widths widest;
    // The cells are drawn in their column's font.
    Advances cells(column->Font());
    const int first = qMax(0, qMin(textRows.first, unbrokenRows.first));
    const int last = qMin(qMax(textRows.last, unbrokenRows.last), model->rowCount() - 1);
    for (int r = first; r <= last; ++r) {
        const bool text = holds(textRows, r);
        if (!text && !holds(unbrokenRows, r))
            continue;
        const QModelIndex cell = model->index(r, c);
        const QString shown = cell.data().toString();
        const bool unbroken = holds(unbrokenRows, r) && isUnbroken(shown);
        if (!text && !unbroken)
            continue;
        const int width =
            ledger ? digitsWidth(cell.data(DataSetModel::ValueRole)) : cells.of(shown);
        if (text)
            widest.texts = qMax(widest.texts, width);
        if (unbroken)
            widest.unbroken = qMax(widest.unbroken, width);
    }
    const QFontMetrics footer(column->Footer()->Font());
    for (int f = 0; f < m_grid.FooterRowCount(); ++f) {
        const QString text = m_grid.GetFooterText(f, column);
        const std::optional<Decimal> number = digitview::FooterNumber(text);
        const int width =
            ledger && number ? boxes(digitview::Digits(number)) : footer.horizontalAdvance(text);
        widest.texts = qMax(widest.texts, width);
        if (number || isFigure(text.section(u'：', -1)))
            widest.unbroken = qMax(widest.unbroken, width);
    }
    return widest;
}

int ColumnMeasure::digitsWidth(const QVariant &value) const
{
    return value.isValid() ? boxes(digitview::Digits(fieldvalue::toDecimal(value))) : 0;
}

int ColumnMeasure::boxes(const QString &digits) const
{
    return int(digits.size()) * m_grid.CurrencyView().DigitWidth();
}
