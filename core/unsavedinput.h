#pragma once

class QWidget;

// A window that knows on its own whether it holds what the operator typed and has not saved,
// and asks its own question before it closes (a document, a contract, a catalogue whose close
// question is its own). The main window asks it before the program ends.
class UnsavedInput
{
public:
    virtual ~UnsavedInput() = default;
    virtual bool holdsUnsavedInput() const = 0;
};

// Whether `window` holds typed input that is not saved: its own word where it keeps one, else
// an editable grid whose row is being edited with a changed value.
bool holdsUnsavedInput(const QWidget &window);

// The close question every window shares; true when the operator lets the input go. No is the
// answer Enter gives.
bool mayDropUnsavedInput(QWidget *window);

// While it lives the operator has let every window's typed input go (the program's end, the
// logout asked once for all): the close question says yes without asking.
class UnsavedInputLetGo
{
public:
    UnsavedInputLetGo();
    ~UnsavedInputLetGo();
    UnsavedInputLetGo(const UnsavedInputLetGo &) = delete;
    UnsavedInputLetGo &operator=(const UnsavedInputLetGo &) = delete;

private:
    bool m_before;
};

// Whether the operator has let every window's typed input go; a window's own close question
// asks nothing then.
bool unsavedInputLetGo();

// Makes a window without a question of its own ask the shared one before it closes while it
// holds typed input.
void askBeforeClosing(QWidget &window);
