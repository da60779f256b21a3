#include "datasetsource.h"

#include "dataset.h"
#include "field.h"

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
            values.append(dataSet.field(f)->isNull() ? QVariant() : dataSet.field(f)->value());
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
        if (field && field->type() != FieldType::Text && field->type() != FieldType::Boolean &&
            field->type() != FieldType::Blob && !field->shownFormat().isEmpty())
            source.setFieldFormat(f, field->shownFormat());
    }
}
