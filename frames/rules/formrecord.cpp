#include "formrecord.h"

#include "editablequery.h"

void FormRecord::setUp(EditableQuery &record) const
{
    QStringList columns(codeColumn);
    for (const FormField &field : fields)
        columns << QString::fromLatin1(field.column);
    record.setSql(selectSql);
    record.setUpdateTable(table, key);
    record.setUpdateFields(columns);
    record.setCachedUpdates(true);
}
