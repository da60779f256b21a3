#pragma once

#include "decimal.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

// The display format of a value in a cell, written after "|" in a cell's field:
// - empty: the value's own text (numbers in general format, dates as yyyy-MM-dd);
// - "capital": an amount in Chinese capital numerals;
// - a number pattern ("#,##0.00", "0.###", "¥#,##0.00", "0.0%"), up to three sections
//   "positive;negative;zero" as spreadsheets write them;
// - otherwise a date pattern ("yyyy-MM-dd", "yyyy年M月d日", "hh:mm").
class ValueFormat
{
public:
    ValueFormat() = default;
    // nullopt, with the reason in `error`, for a pattern that cannot be used.
    static std::optional<ValueFormat> parse(const QString &pattern, QString *error = nullptr);
    // A window's display format (displayformat.h), shown as the window shows it: a figure of
    // a window's column prints through the same formatter as its cell, not through a copy.
    // An empty pattern is the general text a window shows a figure without a format in.
    // `zeroBlank`: a zero prints nothing, where the template left zeros blank.
    static ValueFormat ofWindow(const QString &pattern, bool zeroBlank = false);

    QString pattern() const { return m_pattern; }
    bool isNumberPattern() const
    {
        return m_kind == Kind::Number || (m_kind == Kind::Window && !isDatePattern());
    }
    bool isDatePattern() const;
    // A number pattern of digits alone ("0.00", "#,##0.####"): no label, sign or percent
    // around the figure, so a window's format of the same figure may stand in for it.
    bool isBareNumberPattern() const;
    // A number pattern whose zero section is empty ("#,##0.00;-#,##0.00;"): zeros print blank.
    bool leavesZeroBlank() const;
    // The number pattern a spreadsheet cell shows the value in, in this pattern language: a
    // window's format that leaves zeros blank spells its blank zero section.
    QString sheetPattern() const;
    QString apply(const QVariant &value) const;
    // The number a number pattern shows, rounded as apply() rounds it; other formats keep
    // the value as it is.
    Decimal roundedAsShown(const Decimal &value) const;

private:
    enum class Kind { Plain, Capital, Date, Number, Window };
    struct NumberSection {
        QString prefix;
        QString suffix;
        bool hasDigits = false; // a section of literal text only ("-" for zero)
        bool grouping = false;
        bool percent = false;
        int minInteger = 1;
        int minDecimals = 0;
        int maxDecimals = 0;
    };

    static std::optional<NumberSection> parseSection(const QString &text, QString *error);
    static QString formatSection(const NumberSection &section, Decimal value);
    const NumberSection *sectionFor(const Decimal &value) const; // nullptr: shown as zero
    QString formatNumber(const Decimal &value) const;

    Kind m_kind = Kind::Plain;
    QString m_pattern;
    bool m_zeroBlank = false; // a window's format only
    QList<NumberSection> m_sections;
};
