/*
 * Does nothing without the right, and shows the key only if the opened child is a DocumentShower.
 */
#include "documentopener.h"

#include "tmain.h"

void openDocument(Tmain &main, QStringView command, int key, QWidget *owner)
{
    if (!main.CheckRight(command))
        return;
    if (auto *window = dynamic_cast<DocumentShower *>(main.OpenChild(command, owner)))
        window->showDocument(key);
}
