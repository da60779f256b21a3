#pragma once

#include "valueformat.h"

#include <QList>
#include <QString>
#include <optional>

// The text of a template cell: literal text mixed with fields in square brackets.
//   [name]              a variable, or a field of the band's own data set
//   [dataset.field]     a field of a named data set (its first row outside its detail band)
//   [sum(dataset.field)], [avg(...)], [min(...)], [max(...)], [count(dataset)]
//                       a summary over the rows in scope (a group, a page, or all rows)
//   [#page] [#pages] [#row]   page number, page count, row number in the data set
//   [...|format]        the value shown in a format (see ValueFormat)
//   [[                  a literal "["
struct TextPart {
    enum class Kind { Literal, Name, Field, Aggregate, PageNumber, PageCount, RowNumber };
    enum class Function { Sum, Count, Avg, Min, Max };

    Kind kind = Kind::Literal;
    QString text;    // Literal: the text; Name: the name
    QString dataSet; // Field, Aggregate: the data set; empty for the band's own
    QString field;   // Field, Aggregate: the field (empty for count)
    Function function = Function::Sum;
    ValueFormat format;
};

namespace celltext
{

// nullopt, with the reason in `error`, for a text whose fields cannot be read.
std::optional<QList<TextPart>> parse(const QString &text, QString *error = nullptr);

} // namespace celltext
