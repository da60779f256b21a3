#include "datasetsource.h"

#include "dataset.h"
#include "field.h"

std::shared_ptr<MemoryDataSource> reportSourceOf(DataSet &dataSet)
{
    QStringList names;
    for (int f = 0; f < dataSet.fieldCount(); ++f)
        names.append(dataSet.field(f)->name());
    auto source = std::make_shared<MemoryDataSource>(names);
    // Each figure and date keeps the kind and the format its column declares on screen; one
    // without keeps the template's format.
    for (int f = 0; f < dataSet.fieldCount(); ++f) {
        const Field &field = *dataSet.field(f);
        source->setFieldFigure(f, field.figure());
        if (field.type() != FieldType::Text && field.type() != FieldType::Boolean &&
            field.type() != FieldType::Blob && !field.shownFormat().isEmpty())
            source->setFieldFormat(f, field.shownFormat());
    }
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
