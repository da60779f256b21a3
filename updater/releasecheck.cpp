#include "releasecheck.h"

#include <QFileInfo>
#include <QProcess>

namespace
{

// The trial runs on no display: the updater may run where there is none, and no window opens
// behind the operator's back. A program that needs one to start does not pass.
QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// An answer as it may be shown: one short line of printable text.
QString shown(const QByteArray &answer)
{
    QString text = QString::fromUtf8(answer.left(80)).simplified();
    for (QChar &c : text) {
        if (!c.isPrint())
            c = u'?';
    }
    return text;
}

} // namespace

QString ReleaseCheck::Result::reason(const QString &file) const
{
    switch (fault) {
    case Fault::None:
        break;
    case Fault::NotThisMachine:
        return QStringLiteral("%1不是本机可运行的程序").arg(file);
    case Fault::NoMark:
        return QStringLiteral("%1的程序数据里没有程序标记").arg(file);
    case Fault::DoesNotStart:
        return QStringLiteral("%1在本机不能启动（%2）").arg(file, detail);
    case Fault::Silent:
        return QStringLiteral("%1启动后没有在%2秒内回答版本").arg(file, detail);
    case Fault::WrongAnswer:
        return QStringLiteral("%1启动后回答的版本（%2）与程序标记（%3）不符")
            .arg(file, detail, QString::fromLatin1(ProgramMark::answerOf(identity)));
    }
    return QString();
}

ReleaseCheck::Result ReleaseCheck::readMark(const QString &path)
{
    const ElfProgram::Reading r = ElfProgram::readFile(path);
    switch (r.fault) {
    case ElfProgram::Fault::NotThisMachine:
        return {Fault::NotThisMachine, {}, {}};
    case ElfProgram::Fault::NoMark:
        return {Fault::NoMark, {}, {}};
    case ElfProgram::Fault::None:
        break;
    }
    return {Fault::None, r.identity, {}};
}

ReleaseCheck::Result ReleaseCheck::start(const QString &path, const ProgramMark::Identity &mark,
                                         int limitMs)
{
    QProcess program;
    program.setProcessEnvironment(withoutDisplay());
    program.setWorkingDirectory(QFileInfo(path).absolutePath());
    program.setStandardInputFile(QProcess::nullDevice());
    program.start(QFileInfo(path).absoluteFilePath(),
                  {QString::fromLatin1(ProgramMark::TrialSwitch)});
    if (!program.waitForStarted(limitMs))
        return {Fault::DoesNotStart, mark, QStringLiteral("不能执行")};
    if (!program.waitForFinished(limitMs)) {
        program.kill();
        program.waitForFinished();
        return {Fault::Silent, mark, QString::number(limitMs / 1000.0)};
    }
    // A crash (an illegal instruction, a bad access) ends it by a signal, which Qt gives as
    // the exit code.
    if (program.exitStatus() != QProcess::NormalExit)
        return {Fault::DoesNotStart, mark,
                program.exitCode() > 0 ? QStringLiteral("异常结束，信号 %1").arg(program.exitCode())
                                       : QStringLiteral("异常结束")};
    if (program.exitCode() != 0)
        return {Fault::DoesNotStart, mark, QStringLiteral("退出码 %1").arg(program.exitCode())};
    const QByteArray answer = program.readAllStandardOutput().trimmed();
    if (answer != ProgramMark::answerOf(mark))
        return {Fault::WrongAnswer, mark, shown(answer)};
    return {Fault::None, mark, {}};
}

ReleaseCheck::Result ReleaseCheck::examine(const QString &path, int limitMs)
{
    const Result mark = readMark(path);
    return mark.ok() ? start(path, mark.identity, limitMs) : mark;
}
