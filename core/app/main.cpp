#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString title = QStringLiteral("Qintra建筑租赁管理系统 2012 网络版");
    QApplication::setApplicationDisplayName(title);
    QMainWindow main;
    main.setWindowTitle(title);
    main.resize(1024, 700);
    main.show();
    return app.exec();
}
