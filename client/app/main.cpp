#include "appconfig.h"
#include "application.h"
#include "credentialcipher.h"
#include "everywindow.h"
#include "programicon.h"
#include "programmark.h"
#include "qttranslations.h"
#include "reporttemplates.h"
#include "splash.h"
#include "startup.h"
#include "tdata.h"
#include "tmain.h"

#include <QApplication>
#include <QDir>
#include <QTextStream>
#include <cstdio>
#include <memory>

namespace
{

// Tells the updater and the maker's signing tool, which read this file without running it,
// that it is the main program and which version it carries.
[[gnu::used]] constexpr ProgramMark::Text programMark =
    ProgramMark::make(ProgramMark::MainProgram, Startup::ProgramVersion);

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

void answerVersion()
{
    const std::string_view answer = ProgramMark::answer(programMark);
    std::fwrite(answer.data(), 1, answer.size(), stdout);
    std::putchar('\n');
    std::fflush(stdout);
}

// The updater's trial: the start as the operator's, up to the point where the main window would
// reach for the server, on no display; the answer comes only when all of it stood. What the
// program cannot do at a start (make its application, find its platform, translations and
// shipped layouts, draw its pictures, make its data module and register its windows) ends the
// trial without an answer.
int trialStart(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    qttranslations::installChinese(app);
    QApplication::setWindowIcon(programIcon());
    Tlogon splash;
    splash.showAndPaint();
    Tdata data;
    registerEveryWindow(data);
    if (QDir(reporttemplates::shippedPath(QString())).isEmpty()) {
        std::fputs("the shipped report layouts are missing\n", stderr);
        return 1;
    }
    answerVersion();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Answered before anything needs a display or a server.
    if (argc > 1 && std::string_view(argv[1]) == ProgramMark::VersionSwitch) {
        answerVersion();
        return 0;
    }
    if (argc > 1 && std::string_view(argv[1]) == ProgramMark::TrialSwitch)
        return trialStart(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "--write-config") {
        QCoreApplication setup(argc, argv);
        return writeConfig(setup.arguments().mid(1));
    }
    Application app(argc, argv);
    qttranslations::installChinese(app);
    // Titles stay as each window sets them; Qt's MDI adds the maximised child's title to the
    // main window's in its own way, once.
    QApplication::setWindowIcon(programIcon());

    auto splash = std::make_unique<Tlogon>();
    splash->showAndPaint();

    // The data module first; the windows of every subsystem register with
    // WindowRegistry before the main window builds its menu; then the main window,
    // whose creation connects to the server.
    Tdata data;
    registerEveryWindow(data);
    Tmain main(data, QCoreApplication::applicationDirPath());
    if (!main.FormCreate())
        return 0;
    main.CreateFirstUseGuide();
    splash.reset();

    // The first activation of the main window runs the login.
    main.showMaximized();
    return app.exec();
}
