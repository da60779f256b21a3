#include "reportoutput.h"

#include "pdftextrepair.h"
#include "reportpainter.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace reportoutput
{

bool writePdf(const PreparedReport &report, const QString &path, QString *error)
{
    // An empty report gives last = -1, so no page is drawn.
    return writePdfPages(report, path, 0, report.pageCount() - 1, error);
}

bool writePdfPages(const PreparedReport &report, const QString &path, int first, int last,
                   QString *error)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(600);
        writer.setPageLayout(report.page.pageLayout());
        writer.setCreator(QStringLiteral("Qintra建筑租赁管理系统"));
        QPainter painter(&writer);
        ReportPainter pages(report, painter);
        for (int i = first; i <= last && i < report.pageCount(); ++i) {
            if (i > first)
                writer.newPage();
            pages.paintPage(i);
        }
    }
    // QSaveFile replaces the target only on commit, so a failed write leaves any earlier file in
    // place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdftextrepair::repair(buffer.data())) < 0 ||
        !file.commit()) {
        if (error)
            *error = QStringLiteral("无法写入文件 %1：%2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace reportoutput
