#pragma once

#include <QStringView>

class QWidget;
class Tmain;

// A window that shows one saved document by its key. A list opens the document of its row
// through `openDocument` by the command of the document's window, without knowing the window.
class DocumentShower
{
public:
    virtual void showDocument(int key) = 0;

protected:
    ~DocumentShower() = default;
};

// Opens the window of `command`, when the operator has the right to it, and shows the
// document `key` there.
void openDocument(Tmain &main, QStringView command, int key, QWidget *owner = nullptr);
