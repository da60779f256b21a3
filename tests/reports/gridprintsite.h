#pragma once

#include "gridprinter.h"
#include "inifile.h"
#include "pdftext.h"
#include "tdata.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// A program folder for the grid printer: its report folder, and the config_print.ini the
// program ships, whose sections head the statements' pages with their variables.
struct GridPrintSite {
    QTemporaryDir dir;

    explicit GridPrintSite(Tdata &data)
    {
        QDir(dir.path()).mkpath(QStringLiteral("report"));
        data.setReportDir(dir.filePath(QStringLiteral("report")) + u'/');
        QFile::copy(QStringLiteral(QINTRA_CONFIG_PRINT), iniPath());
        QFile(iniPath()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }

    QString iniPath() const { return dir.filePath(QStringLiteral("config_print.ini")); }

    // The text of the printout `printer` has built.
    QString printed(const TFormF_print &printer) const
    {
        const QString pdf = dir.filePath(QStringLiteral("print.pdf"));
        return printer.ExportPdf(pdf) ? pdfText(pdf) : QString();
    }
};
