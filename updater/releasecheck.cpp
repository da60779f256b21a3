#include "releasecheck.h"

#include "stagedprogram.h"

#include <QProcess>
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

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

ReleaseCheck::Result ReleaseCheck::readMark(QByteArrayView program)
{
    const ElfProgram::Reading r = ElfProgram::read(program);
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

ReleaseCheck::Result ReleaseCheck::start(const StagedProgram &staged,
                                         const ProgramMark::Identity &mark, int limitMs)
{
    QProcess program;
    program.setProcessEnvironment(withoutDisplay());
    // Started in the program folder, it reads the settings there as it will once installed.
    program.setWorkingDirectory(staged.programFolder());
    program.setStandardInputFile(QProcess::nullDevice());
    const pid_t caller = ::getpid();
    program.setChildProcessModifier([caller] {
        // A group of its own, for whatever it starts to end with it; and it ends with the
        // caller, also when that is killed. A caller gone before this line is seen here.
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != caller)
            ::_exit(127);
    });
    program.start(staged.heldPath(), {QString::fromLatin1(ProgramMark::TrialSwitch)});
    if (!program.waitForStarted(limitMs))
        return {Fault::DoesNotStart, mark, QStringLiteral("不能执行")};
    const pid_t group = pid_t(program.processId());
    const bool finished = program.waitForFinished(limitMs);
    // Whatever of its group still runs ends now, at the limit or after its answer.
    if (group > 0)
        ::kill(-group, SIGKILL);
    if (!finished) {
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

ReleaseCheck::Result ReleaseCheck::examine(const StagedProgram &program, int limitMs)
{
    const Result mark = readMark(program.bytes());
    return mark.ok() ? start(program, mark.identity, limitMs) : mark;
}
