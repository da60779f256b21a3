#pragma once

#include "reporttemplate.h"

#include <QByteArray>
#include <QString>

// Writes a template in its text form (see report/README.md); reading it back gives the
// same template.
namespace templatewriter
{

QByteArray write(const ReportTemplate &report);
// Replaces the file whole or not at all. The file it replaces is kept beside it as
// "<name>.bak", so a template is never lost to a careless save.
bool writeFile(const ReportTemplate &report, const QString &path, QString *error = nullptr);

} // namespace templatewriter
