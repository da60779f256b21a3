#pragma once

class DocumentSave;
class QWidget;

// While a save waits to learn what its lost commit did (up to half a minute), the program
// shows it is busy: the wait cursor, a line in the main window's status bar, and `window`'s
// program window taking no input; what the operator typed or clicked meanwhile is dropped.
void showSaveWaits(DocumentSave &save, QWidget *window);
