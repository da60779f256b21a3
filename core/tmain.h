#pragma once

#include "helpviewer.h"
#include "loginpassword.h"
#include "menuregistry.h"
#include "menurights.h"
#include "startup.h"
#include "windowsizes.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

class QKeyEvent;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTimer;

class StatusWaitSign;
class Tczxd;
class Tdata;

// The main window: an MDI parent with the menu bar, the status bar, the tiled background, the
// clock and the news ticker. Its menu is the rights model: the login shows an operator the
// granted items only, and every business command checks its right flag before it opens its
// window. The work windows are MDI children made by the factories of WindowRegistry.
class Tmain : public QMainWindow
{
    Q_OBJECT
public:
    // `programFolder`: where Config.dat, print.ini, canshuValue.ini and the help folder lie.
    Tmain(Tdata &data, const QString &programFolder, QWidget *parent = nullptr);
    ~Tmain() override;

    Tdata &data() { return m_data; }
    Startup &startup() { return m_startup; }

    // The size a child's form opens at when the operator left it at none: its own resize or
    // its layout's hint, never narrower than the hint, which holds its grids' columns.
    static QSize openingSize(const QWidget &form);
    QString programFolder() const { return m_programFolder; }

    // The creation sequence: Config.dat, the connection, the schema upgrade, the company
    // settings, the clock. False when the program must end (terminate was asked for).
    bool FormCreate();
    // Reloads the company settings (the settings dialog calls it after it saves).
    void LoadCompanySettings() { m_startup.LoadCompanySettings(); }

    // --- Menu and rights -------------------------------------------------------------------
    // Returns true when the logged-in operator may run the command; otherwise shows "对不起，
    // 你没有这个功能权限，无法操作本功能" and returns false, and the caller stops silently.
    bool CheckRight(QStringView commandId);
    bool CheckRight(int entryIndex);
    void SetAllMenuRights(bool value);
    // After SetAllMenuRights(false): the logged-in operator's grants from `user_grant`.
    void ApplyUserGrants();
    const MenuRights &menuRights() const { return m_rights; }

    // Runs a command as its menu item does: the right check (business commands), then its
    // opening pattern.
    void RunCommand(QStringView commandId);
    // Opens the window of a child-window command without the right check: made with `owner`
    // (the main window when null) when it is not open, brought to the front when open and
    // the command's pattern says so. Answers the window, null when its class is not built.
    QWidget *OpenChild(QStringView commandId, QWidget *owner = nullptr);
    // Whether the command can run in this build (its window exists, or it is built in).
    bool isBuilt(const MenuEntry &entry) const;
    bool isBuilt(QStringView commandId) const;
    // What a factory gets to make a window of the command for `owner`.
    WindowRequest request(QWidget *owner, const MenuEntry &entry);

    QAction *commandAction(QStringView commandId) const;
    QMenu *topMenu(int x) const;
    // A new pop-up menu of the navigation chart (1 to 8): the main menu's commands, each
    // running with its own right check. Items hidden by the grants stay in the pop-up.
    QMenu *NavigationPopup(int number, QWidget *parent);

    // --- Login ------------------------------------------------------------------------------
    // True until the first activation has run the login; "注销" sets it again.
    bool FirstActivate = false;
    // The activation handler: the login sequence while FirstActivate is set, then the
    // first-use guide check.
    void FormActivate();
    void LoginSequence();
    // "注销": asks as the program's end does when a child window holds typed input it has not
    // saved, before any window closes; then every child window closes (a window that refuses
    // to close stops the logout) and the login dialog runs again.
    void Logout();
    bool CloseAllChildren();
    // Whether the program may end: no child window holds typed input it has not saved, or the
    // operator lets it go.
    bool mayDropChildrenInput();
    void ShowFirstUseGuide();
    // Makes the guide when there is none and shows it ("第一次使用", and the program start,
    // whose guide the first login frees again).
    void CreateFirstUseGuide();
    Tczxd *czxd() const;
    LoginDialogThrottle &loginThrottle() { return m_throttle; }

    // --- Shared with the windows ----------------------------------------------------------
    // The contracts chosen in the multi-contract picker, shared by every user of it.
    QStringList SelectedContracts;

    // --- Window parts ----------------------------------------------------------------------
    QMdiArea *mdiArea() const { return m_mdi; }
    QList<QMdiSubWindow *> childWindows() const;
    QString statusPanelText(int panel) const;
    QTimer *tmr1 = nullptr;   // the clock, every second
    QTimer *Timer1 = nullptr; // the news ticker, every 5 seconds
    void tmr1Timer();
    void Timer1Timer();
    QString helpFile() const { return m_helpFile; }
    HelpViewer *helpViewer() const { return m_helpViewer; }

    // What ends the program (the application's quit by default); tests replace it.
    void setTerminate(std::function<void()> terminate) { m_terminate = std::move(terminate); }

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenu();
    void refreshMenu();
    void refreshBuilt(QMenu *menu);
    void runEntry(int index);
    void runModal(const MenuEntry &entry);
    void openHelp();
    void setStatusPanel(int panel, const QString &text);
    void terminate();
    void freeWindow(QWidget *window);
    void queueActivation();
    void placeChild(QMdiSubWindow *sub, QWidget *form, const QString &windowClass);

    Tdata &m_data;
    QString m_programFolder;
    Startup m_startup;
    MenuRights m_rights;
    LoginDialogThrottle m_throttle;
    LoginSettings m_loginSettings;
    WindowSizes m_windowSizes;
    QMdiArea *m_mdi = nullptr;
    QList<QLabel *> m_panels;
    std::unique_ptr<StatusWaitSign> m_waitSign; // in panel 0, which is empty otherwise
    QHash<int, QAction *> m_actions;            // by menu table index
    QPointer<Tczxd> m_czxd;
    QString m_helpFile;
    QPointer<HelpViewer> m_helpViewer;
    std::function<void()> m_terminate;
    bool m_inActivate = false;
    bool m_ending = false; // the program is ending: no login, no guide, no exit question
    bool m_activationQueued = false;
};

// The key-press routine of the bill and record windows: Enter moves the focus to the next
// control, except in a memo (QTextEdit, QPlainTextEdit) and in a control whose "Tag" property
// is not zero. Answers whether the key was taken.
bool EnterAsTab(QWidget *form, QKeyEvent *event);
// Lets `form` see the keys of its controls first and applies EnterAsTab to them.
void InstallEnterAsTab(QWidget *form);

// Clears `list`; for a text that is not empty, adds every piece before each delimiter and then
// the remainder when it is not empty (two delimiters in a row add an empty piece, a trailing
// delimiter adds nothing).
void SplitString(const QString &text, QChar delimiter, QStringList &list);
