#pragma once

#include <QString>
#include <functional>

class QMenu;
class QPushButton;
class QWidget;
class Tdata;

// "打印" (or `caption`); for the administrator a split button whose drop-down part holds
// "报表设计", so that a click on the caption still prints.
QPushButton *printButton(Tdata &data, QWidget *window, const std::function<void()> &design,
                         const QString &caption = QStringLiteral("打印"));

// Puts "报表设计" into the drop-down part of a button made by printButton (for windows whose
// templates every operator may design).
void offerDesign(QPushButton *button, QWidget *window, const std::function<void()> &design);
// Takes the drop-down part away again, for a window that prints without a template.
void withdrawDesign(QPushButton *button);
// The drop-down menu of a button made by printButton; none for a plain button.
QMenu *designMenu(const QPushButton *button);

// A design command of its own, which only the administrator has: for anyone else it is neither
// shown nor pressable.
void keepDesignToAdministrator(QWidget *command, Tdata &data);
