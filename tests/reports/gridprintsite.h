#pragma once

#include "gridprinter.h"
#include "inifile.h"
#include "pdftext.h"
#include "tdata.h"

#include <QDir>
#include <QTemporaryDir>

// A program folder for the grid printer: its report folder, and a config_print.ini whose
// section of `reportName` heads the page with the statement's variables, as a site sets it.
struct GridPrintSite {
    QTemporaryDir dir;

    GridPrintSite(Tdata &data, const QString &reportName)
    {
        QDir(dir.path()).mkpath(QStringLiteral("report"));
        data.setReportDir(dir.filePath(QStringLiteral("report")) + u'/');
        IniFile ini(dir.filePath(QStringLiteral("config_print.ini")));
        ini.writeString(reportName, QStringLiteral("标注1"),
                        QStringLiteral("合同：[htbh] 单位：[dwmc] 工程：[gcmc] "
                                       "期间：[tjsj],宋体,0,0,10,0,12,180,6"));
        ini.save();
    }

    // The text of the printout `printer` has built.
    QString printed(const TFormF_print &printer) const
    {
        const QString pdf = dir.filePath(QStringLiteral("print.pdf"));
        return printer.ExportPdf(pdf) ? pdfText(pdf) : QString();
    }
};
