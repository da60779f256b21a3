#pragma once

#include "dataset.h"
#include "fieldvalue.h"
#include "pdftext.h"
#include "report.h"
#include "tdata.h"

#include <QStringList>
#include <QTemporaryDir>
#include <initializer_list>

// What the bill tests read back from a bill, as text to compare.

// A number without its trailing zeros: "12.5", "0".
inline QString decimalText(const QVariant &value)
{
    return fieldvalue::toDecimal(value).normalized().toString();
}

// The rule under an over-quantity message's first line.
inline QString dashes()
{
    return QString(51, u'-');
}

// The rows of a quantity check, as its over-quantity list shows them: the `columns` of each row
// joined by "|", texts as they stand and numbers by decimalText.
inline QStringList listed(DataSet &check, std::initializer_list<const char *> columns)
{
    QStringList rows;
    for (int i = 0; i < check.recordCount(); ++i) {
        DataSet::RecordScope scope(check, i);
        QStringList row;
        for (const char *column : columns) {
            const Field *field = check.fieldByName(QLatin1String(column));
            row << (field->type() == FieldType::Text ? field->asString()
                                                     : decimalText(field->value()));
        }
        rows << row.join(u'|');
    }
    return rows;
}

// The text of the shipped template `number` printed to PDF with what the bill handed the
// report; empty, with the failure in `error`, when it could not be printed.
inline QString printedText(Tdata &data, int number, QString *error)
{
    Report &report = data.ACReport();
    report.setFileName(QStringLiteral(QINTRA_REPORT_DIR "/%1.apt").arg(number));
    if (!report.load()) {
        *error = report.lastError();
        return QString();
    }
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("printed.pdf"));
    return report.exportPdf(pdf, error) ? pdfText(pdf) : QString();
}
