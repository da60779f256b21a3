#include "datasetsource.h"

#include "dataset.h"
#include "field.h"

namespace
{

// What a printout holds of a field: its value, except that a text of a kind of figure holds
// the figure, so that the page and the spreadsheet show it by its kind as the window does (a
// text that is no figure, a date in a column of quantities or dates, stays text).
QVariant printedValue(const Field &field)
{
    if (field.isNull())
        return {};
    if (const std::optional<Decimal> figure = field.figureOfText())
        return QVariant::fromValue(*figure);
    return field.value();
}

} // namespace

std::shared_ptr<MemoryDataSource> reportSourceOf(DataSet &dataSet)
{
    QStringList names;
    for (int f = 0; f < dataSet.fieldCount(); ++f)
        names.append(dataSet.field(f)->name());
    auto source = std::make_shared<MemoryDataSource>(names);
    showAsIn(*source, dataSet);
    if (!dataSet.active())
        return source;
    for (int row = 0; row < dataSet.recordCount(); ++row) {
        const DataSet::RecordScope record(dataSet, row);
        QVariantList values;
        values.reserve(names.size());
        for (int f = 0; f < dataSet.fieldCount(); ++f)
            values.append(printedValue(*dataSet.field(f)));
        source->appendRow(values);
    }
    return source;
}

void showAsIn(MemoryDataSource &source, const DataSet &shown)
{
    // Each figure and date keeps the kind and the format its column declares on screen; one
    // without keeps the template's.
    const QStringList names = source.fieldNames();
    for (int f = 0; f < names.size(); ++f) {
        const Field *field = shown.findField(names.at(f));
        if (field && field->figure() != Figure::None)
            source.setFieldFigure(f, field->figure());
        if (field && (field->type() != FieldType::Text || field->holdsFigureText()) &&
            field->type() != FieldType::Boolean && field->type() != FieldType::Blob &&
            !field->shownFormat().isEmpty())
            source.setFieldFormat(f, field->shownFormat());
    }
}
