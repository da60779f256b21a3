/*
 * Opens the updater's window for the settings built in beside this program, with the Chinese
 * translations installed and the title set.
 */
#include "qttranslations.h"
#include "tform1.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    qttranslations::installChinese(app);
    QApplication::setApplicationName(Updater::applicationTitle());
    TForm1 form(UpdateSettings::builtIn(QCoreApplication::applicationDirPath()));
    form.show();
    return app.exec();
}
