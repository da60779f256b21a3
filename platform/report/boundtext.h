#pragma once

#include "celltext.h"
#include "reportdata.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <optional>

// Rows of each data set that a page shows: [first, end).
using PageRows = QHash<const ReportDataSource *, QPair<int, int>>;

// Where a band instance stands when its text is filled in.
struct TextScope {
    int row = 0;        // the row of the band's own data set
    int groupFirst = 0; // with `grouped`, the rows summed over the band's own data set
    int groupEnd = 0;
    bool grouped = false;
    const PageRows *pageRows = nullptr; // page bands sum over the page's rows
    int page = 1;
    int pages = 1;
};

// A cell's text bound to the data of one printout: variables are resolved once, fields are
// read per row.
class BoundText
{
public:
    // `own` is the data set of the band the cell lies in, or nullptr. Fields without a
    // format of their own take `cellFormat`; a window's format comes before either where
    // the field has one (shownAsWindow()).
    BoundText(const QList<TextPart> &parts, const ReportData &data, const ReportDataSource *own,
              const ValueFormat &cellFormat = ValueFormat());

    // The text. When it is one numeric field alone, `number` receives the value rounded as
    // the text shows it and `numberFormat` its number pattern; when it is one date field
    // alone, `date` receives the date and `numberFormat` its date pattern.
    QString text(const TextScope &scope, QVariant *number = nullptr,
                 QString *numberFormat = nullptr, QDateTime *date = nullptr) const;

private:
    struct Part {
        TextPart::Kind kind = TextPart::Kind::Literal;
        QString text; // literal, or a variable already formatted
        const ReportDataSource *source = nullptr;
        int field = -1;
        TextPart::Function function = TextPart::Function::Sum;
        ValueFormat format;
        mutable std::optional<QVariant> wholeSet; // the summary over all rows, once computed
    };

    Part bind(const TextPart &part, const ReportData &data) const;
    // A field, or a summary of one, prints in the format its window shows it in, in place
    // of the template's own digits (a copy that would drift from the window's); a label,
    // sign or percent the template writes around it, a zero it leaves blank, capital
    // numerals and a date pattern stay the template's, and so do the digits of a sum of
    // figures shown in their general text (its footer may have digits of its own).
    static Part shownAsWindow(Part bound);
    QVariant value(const Part &part, const TextScope &scope) const;
    QVariant summary(const Part &part, int first, int end) const;

    const ReportDataSource *m_own;
    QList<Part> m_parts;
};
