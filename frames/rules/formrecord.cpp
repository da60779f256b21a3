#include "formrecord.h"

#include "editablequery.h"

QString FormRecord::refusal(const QVariantMap &values) const
{
    if (requiredColumn.isEmpty() || !values.value(requiredColumn).toString().trimmed().isEmpty())
        return QString();
    return requiredMessage;
}

void FormRecord::setUp(EditableQuery &record) const
{
    QStringList columns(codeColumn);
    for (const FormField &field : fields)
        columns << QString::fromLatin1(field.column);
    record.setSql(selectSql);
    record.setUpdateTable(table, key);
    record.setUpdateFields(columns);
}
