#pragma once

#include <QString>
#include <functional>

class LoginState;
class QWidget;
class Tdata;
class Tmain;
struct MenuEntry;

// What a window factory is asked for.
struct WindowRequest {
    // The window's owner: the main window, or the navigation chart for the windows it opens
    // (closing the chart then closes them too). A modal dialog is parented to it.
    QWidget *owner = nullptr;
    // The command that asks, with its captions; one factory may serve two commands (backup
    // and restore open one dialog class in two modes).
    const MenuEntry *entry = nullptr;
    // The context a window works in, so that it can be made without the main window's global
    // (and in a test without a main window): the main window, its data module and the login.
    Tmain *main = nullptr;
    Tdata *data = nullptr;
    const LoginState *login = nullptr;
};

using WindowFactory = std::function<QWidget *(const WindowRequest &)>;

// A window that more than one command opens, each setting it up in its own way: the main
// window hands it the command every time one opens it or finds it open.
class CommandConfigured
{
public:
    virtual ~CommandConfigured() = default;
    virtual void configureFor(const MenuEntry &entry) = 0;
};

// The windows that exist, by the window class the menu table names. A command whose class has
// no factory here is shown disabled. Each subsystem adds its windows once, before the main
// window is made:
//
//     WindowRegistry::add(QStringLiteral("TFormkhgl"), [](const WindowRequest &r) {
//         return new TFormkhgl(r.owner);
//     });
//
// A child window's factory returns the bare form: the main window puts it in its MDI area,
// shows it, frees it when it is closed and clears its global. A modal command's factory
// returns a QDialog, which the main window shows modally and frees.
//
// The "global" of a child window (FormKhsfkgl for TFormKhsfkgl) is current(): the open window
// of the class, null when none is open. It clears itself when the window is destroyed.
namespace WindowRegistry
{

void add(const QString &windowClass, WindowFactory factory);
void remove(const QString &windowClass);
bool has(const QString &windowClass);
// A new window of the class, null when the class has no factory.
QWidget *create(const QString &windowClass, const WindowRequest &request);

QWidget *current(const QString &windowClass);
template <class T> T *current(const QString &windowClass)
{
    return dynamic_cast<T *>(current(windowClass));
}
void setCurrent(const QString &windowClass, QWidget *window);

} // namespace WindowRegistry
