#include "programstart.h"

#include "appconfig.h"
#include "application.h"
#include "credentialcipher.h"
#include "everywindow.h"
#include "programicon.h"
#include "qttranslations.h"
#include "reporttemplates.h"
#include "splash.h"
#include "startup.h"
#include "tdata.h"
#include "tmain.h"
#include "writecheck.h"

#include <QApplication>
#include <QDir>
#include <QTextStream>
#include <cstdio>
#include <memory>

namespace ProgramStart
{

namespace
{

// "print --write-config ADDRESS PORT NAME" with the connection secret on standard
// input points this installation at an application server, for scripted set-ups.
int writeConfig(const QStringList &args)
{
    if (args.size() != 4) {
        std::fputs("usage: print --write-config ADDRESS PORT NAME  (secret on standard input)\n",
                   stderr);
        return 2;
    }
    const QString folder = QCoreApplication::applicationDirPath();
    const QString secret = QTextStream(stdin).readLine().trimmed();
    const CredentialCipher cipher(ProgramSettings(folder).cipherKey());
    QString error;
    if (!AppConfig::writeConnection(folder, cipher, args[1], args[2], args[3], secret, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}

void answerVersion(const ProgramMark::Text &mark)
{
    const std::string_view answer = ProgramMark::answer(mark);
    std::fwrite(answer.data(), 1, answer.size(), stdout);
    std::putchar('\n');
    std::fflush(stdout);
}

// The end of the trial: everything of the start before the server asked stood.
int answerTrial(const ProgramMark::Text &mark)
{
    if (QDir(reporttemplates::shippedPath(QString())).isEmpty()) {
        std::fputs("the shipped report layouts are missing\n", stderr);
        return 1;
    }
    answerVersion(mark);
    return 0;
}

} // namespace

int run(int argc, char **argv, const ProgramMark::Text &mark)
{
    const std::string_view asked = argc > 1 ? std::string_view(argv[1]) : std::string_view();
    // Answered before anything needs a display or a server.
    if (asked == ProgramMark::VersionSwitch) {
        answerVersion(mark);
        return 0;
    }
    if (asked == "--write-config") {
        QCoreApplication setup(argc, argv);
        return writeConfig(setup.arguments().mid(1));
    }
    const bool trial = asked == ProgramMark::TrialSwitch;
    // The trial opens no window on the operator's screen, nor needs one.
    if (trial)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    qttranslations::installChinese(app);
    // Titles stay as each window sets them; Qt's MDI adds the maximised child's title to the
    // main window's in its own way, once.
    QApplication::setWindowIcon(programIcon());

    auto splash = std::make_unique<Tlogon>();
    splash->showAndPaint();

    // The data module first; the windows of every subsystem register with
    // WindowRegistry before the main window builds its menu; then the main window, which
    // reads the login settings, and whose creation connects to the server. The trial's
    // program is a copy that is not yet in the program folder: it is started there, and reads
    // the settings there.
    const QString folder = trial ? QDir::currentPath() : QCoreApplication::applicationDirPath();
    writecheck::setLogFile(writecheck::logFileIn(folder));
    Tdata data;
    registerEveryWindow(data);
    Tmain main(data, folder);
    if (trial) {
        // The main window's creation up to where it would first ask the server.
        main.startup().setTrial();
        main.FormCreate();
        return main.startup().trialPassed() ? answerTrial(mark) : 1;
    }
    if (!main.FormCreate())
        return 0;
    main.CreateFirstUseGuide();
    splash.reset();

    // The first activation of the main window runs the login.
    main.showMaximized();
    return app.exec();
}

} // namespace ProgramStart
