#pragma once

#include "decimal.h"
#include "messages.h"
#include "report.h"
#include "reportdatasource.h"

#include <QDate>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

// The issue bill of the sample template (templates/1003.apt): a header row and lines of
// three materials, and the variables a bill window hands over.
namespace reportfixture
{

// What a program that reads our output (pdftotext, pdffonts, unzip) prints.
inline QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A file's bytes; empty when it cannot be read.
inline QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Material {
    const char16_t *name;
    const char16_t *spec;
    int lines;
};

inline const Material materials[] = {
    {u"钢管", u"Φ48×3.5", 30},
    {u"扣件", u"直角", 20},
    {u"顶托", u"600型", 5},
};

inline QString sampleTemplate()
{
    return QStringLiteral(QINTRA_REPORT_SAMPLES "/1003.apt");
}

inline std::shared_ptr<MemoryDataSource> header()
{
    auto source =
        std::make_shared<MemoryDataSource>(QStringList{"fldzbh", "rq", "F_dwmc", "F_gcmc"});
    source->appendRow({QStringLiteral("FL201203050001"), QDate(2012, 3, 5),
                       QStringLiteral("杭州宏达建筑有限公司"), QStringLiteral("滨江花园二期")});
    return source;
}

// Line i of a material has i + 1 pieces at 2.5 yuan a piece.
inline std::shared_ptr<MemoryDataSource> lines()
{
    auto source =
        std::make_shared<MemoryDataSource>(QStringList{"F_clmc", "F_clgg", "sl", "F_dw", "je"});
    for (const Material &m : materials) {
        for (int i = 0; i < m.lines; ++i)
            source->appendRow({QString::fromUtf16(m.name), QString::fromUtf16(m.spec),
                               qint64(i + 1), QStringLiteral("根"),
                               QVariant::fromValue(Decimal::fromUnits((i + 1) * 250, 2))});
    }
    return source;
}

// What a bill window hands the shared report before printing template 1003.
inline void fillBill(Report &report)
{
    report.addDataSet(QStringLiteral("发料单主表"), header());
    report.addDataSet(QStringLiteral("发料单明细表"), lines());
    report.setVariable(QStringLiteral("重量"), QStringLiteral("3.25"));
}

// Sum over i = 1..n of 2.5 i.
inline Decimal groupAmount(int lines)
{
    return Decimal::fromUnits(qint64(lines) * (lines + 1) / 2 * 250, 2);
}

// Records the messages the report service would show; answers questions with the given
// answers in turn, then with No.
class MessageRecorder
{
public:
    explicit MessageRecorder(QList<Messages::Answer> answers = {})
    {
        Messages::setInterceptor([this, answers](const Messages::Shown &shown) {
            captions.append(shown.caption);
            messages.append(shown.text);
            return messages.size() <= answers.size() ? answers.at(messages.size() - 1)
                                                     : Messages::Answer::No;
        });
    }
    ~MessageRecorder() { Messages::setInterceptor({}); }
    MessageRecorder(const MessageRecorder &) = delete;
    MessageRecorder &operator=(const MessageRecorder &) = delete;

    QStringList messages;
    QStringList captions;
};

} // namespace reportfixture
