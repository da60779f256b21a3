#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The about box: the program's banner, its version and the button "确认".
class TFormabout : public QDialog
{
    Q_OBJECT
public:
    explicit TFormabout(QWidget *parent = nullptr);

    static QString versionText(); // "v2012.06   (最后一次更新时间：2012年4月10日)"

    QLabel *Image1 = nullptr;
    QLabel *Label1 = nullptr;       // "版本信息："
    QLabel *Label2 = nullptr;       // the version
    QPushButton *Button1 = nullptr; // "确认"
};
