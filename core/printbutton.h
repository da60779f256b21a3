#pragma once

#include <QString>
#include <functional>

class QPushButton;
class QWidget;
class Tdata;

// "打印" (or `caption`), for the administrator with a menu holding "报表设计".
QPushButton *printButton(Tdata &data, QWidget *window, const std::function<void()> &design,
                         const QString &caption = QStringLiteral("打印"));
