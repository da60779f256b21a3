#pragma once

#include "query.h"

// A remark the operator types into a header row shown in edit: into its "bz", else its first
// text column. False when the header has no text to type into.
inline bool typeRemark(Query &header)
{
    Field *typed = header.findField(QStringLiteral("bz"));
    for (int i = 0; !typed && i < header.fieldCount(); ++i)
        if (header.field(i)->type() == FieldType::Text &&
            header.field(i)->kind() == FieldKind::Data)
            typed = header.field(i);
    if (!typed)
        return false;
    typed->setString(typed->asString() + QStringLiteral("改"));
    return true;
}
