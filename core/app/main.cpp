#include "messages.h"
#include "splash.h"
#include "tdata.h"
#include "tmain.h"

#include <QApplication>
#include <memory>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(Messages::programTitle());

    auto splash = std::make_unique<Tlogon>();
    splash->showAndPaint();

    // The windows of every subsystem register with WindowRegistry here, before the main
    // window builds its menu.

    // The data module first, then the main window, whose creation connects to the server.
    Tdata data;
    Tmain main(data, QCoreApplication::applicationDirPath());
    if (!main.FormCreate())
        return 0;
    main.CreateFirstUseGuide();
    splash.reset();

    // The first activation of the main window runs the login.
    main.showMaximized();
    return app.exec();
}
