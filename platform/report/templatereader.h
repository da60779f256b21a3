#pragma once

#include "reporttemplate.h"

#include <QByteArray>
#include <QString>
#include <optional>

// Why a template file could not be read: the line (from 1; 0 for the file as a whole)
// and what is wrong there, in words an administrator can act on.
struct TemplateError {
    int line = 0;
    QString message;

    QString describe() const;
};

// Reads the text form of a template (see report/README.md).
namespace templatereader
{

std::optional<ReportTemplate> read(const QByteArray &utf8, TemplateError *error);
std::optional<ReportTemplate> readFile(const QString &path, TemplateError *error);

} // namespace templatereader
