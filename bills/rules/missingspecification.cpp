/*
 * Collects the distinct specification ids that the lines name, then asks the catalogue `clbz`
 * about each one and stops at the first that counts no rows; message() gives the text the operator
 * sees in that case.
 */
#include "missingspecification.h"

#include "dataset.h"
#include "fieldvalue.h"
#include "remoteconnection.h"
#include "remoteerror.h"

#include <QSet>

bool missingspecification::namedBy(RemoteConnection &rado, DataSet &lines)
{
    const Field *field = lines.findField(QStringLiteral("clgg_bh"));
    // Lines without a `clgg_bh` column name no specification, so the answer is false.
    if (!field)
        return false;
    // A set, so a specification that appears on many lines is queried only once; lines with a null
    // id are skipped.
    QSet<qint64> specifications;
    for (int i = 0; i < lines.recordCount(); ++i) {
        DataSet::RecordScope scope(lines, i);
        if (!field->isNull())
            specifications.insert(field->asInteger());
    }
    try {
        for (const qint64 specification : std::as_const(specifications)) {
            const ResultSet r =
                rado.query(QStringLiteral("select count(*) from clbz where clgg_bh=:_clgg_bh"),
                           {{QStringLiteral("_clgg_bh"), specification}});
            if (fieldvalue::toInteger(r.rows.value(0).value(0)) == 0)
                return true;
        }
    } catch (const RemoteError &) {
        // the save's own failure is told instead
    }
    return false;
}

QString missingspecification::message()
{
    return QStringLiteral("对不起，你输入的材料规格，系统中不存在！请重新输入！");
}
