#pragma once

#include <functional>

class DocumentSave;
class QWidget;

// While a save waits to learn what its lost commit did (up to half a minute), the program
// shows it is busy: the wait cursor, a line in the main window's status bar, and `window`'s
// program window taking no input; what the operator typed or clicked meanwhile is dropped.
void showSaveWaits(DocumentSave &save, QWidget *window);
// The same as a function that a save of several rows calls.
std::function<void(bool waiting)> saveWaitsShown(QWidget *window);
