/*
 * Checks a form's values before a save and prepares the query that posts them. refusal() and
 * tooLong() each answer with one message, empty meaning the save may go on. setUp() lists the code
 * column first, then each field's column.
 */
#include "formrecord.h"

#include "editablequery.h"
#include "field.h"
#include "gbk.h"

QString FormRecord::refusal(const QVariantMap &values) const
{
    if (requiredColumn.isEmpty() || !values.value(requiredColumn).toString().trimmed().isEmpty())
        return QString();
    return requiredMessage;
}

QString FormRecord::tooLong(const QVariantMap &values) const
{
    for (const FormField &field : fields) {
        const QString text = values.value(QString::fromLatin1(field.column)).toString();
        // Length is counted in GBK bytes, not characters, and a field whose maxBytes is 0 is never
        // measured.
        if (field.maxBytes > 0 && gbk::byteLength(text) > field.maxBytes)
            return Field::tooLongMessage(QString::fromUtf8(field.caption), field.maxBytes);
    }
    return QString();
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
