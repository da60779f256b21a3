#include "tmain.h"

#include "about.h"
#include "clock.h"
#include "guide.h"
#include "loginform.h"
#include "loginservice.h"
#include "lookupcombo.h"
#include "menuregistry.h"
#include "messages.h"
#include "popups.h"
#include "splash.h"
#include "statuswaitsign.h"
#include "tdata.h"
#include "unsavedinput.h"
#include "windowplace.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QShowEvent>
#include <QStatusBar>
#include <QTextEdit>
#include <QTimer>

namespace
{

const QString kNavigationChart = QStringLiteral("TFormDht");

QString rightsMessage()
{
    return QStringLiteral("对不起，你没有这个功能权限，无法操作本功能");
}

QString clockText()
{
    const QDateTime now = Clock::now();
    return now.date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("  ") +
           now.time().toString(QStringLiteral("hh:mm:ss"));
}

// Moves a child wholly into the visible part of the area, shrunk when it is larger.
void keepInside(QMdiArea *area, QMdiSubWindow *sub)
{
    if (!area->isVisible() || sub->isMaximized())
        return;
    sub->setGeometry(windowplace::inside(sub->geometry(), area->viewport()->rect()));
}

QMdiSubWindow *subWindowOf(QWidget *form)
{
    for (QWidget *w = form; w; w = w->parentWidget()) {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(w))
            return sub;
    }
    return nullptr;
}

} // namespace

Tmain::Tmain(Tdata &data, const QString &programFolder, QWidget *parent)
    : QMainWindow(parent), m_data(data), m_programFolder(programFolder),
      m_startup(data, programFolder), m_loginSettings(LoginSettings::read(programFolder)),
      m_windowSizes(programFolder), m_terminate([] { QCoreApplication::quit(); })
{
    m_throttle = LoginDialogThrottle(m_loginSettings.failedLoginDelayMs,
                                     m_loginSettings.failedLoginMaxDelayMs);

    setWindowTitle(Messages::programTitle());
    QFont font(QStringList{QStringLiteral("SimSun"), QStringLiteral("宋体"),
                           QStringLiteral("Noto Serif CJK SC"),
                           QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(12);
    setFont(font);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    m_mdi = new QMdiArea(this);
    m_mdi->setBackground(QBrush(ProgramPictures::backgroundTile()));
    setCentralWidget(m_mdi);

    buildMenu();

    for (int width : {340, 150, 160}) {
        auto *panel = new QLabel(this);
        panel->setFixedWidth(width);
        panel->setFrameShape(QFrame::StyledPanel);
        statusBar()->addWidget(panel);
        m_panels.append(panel);
    }
    m_waitSign = std::make_unique<StatusWaitSign>(m_panels.first());

    // Ctrl+F6 and Ctrl+Tab go round the open windows, with Shift the other way round.
    const std::pair<QKeySequence, void (QMdiArea::*)()> cycling[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_F6), &QMdiArea::activateNextSubWindow},
        {QKeySequence(Qt::CTRL | Qt::Key_Tab), &QMdiArea::activateNextSubWindow},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F6), &QMdiArea::activatePreviousSubWindow},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
         &QMdiArea::activatePreviousSubWindow}};
    for (const auto &[keys, step] : cycling)
        connect(new QShortcut(keys, this), &QShortcut::activated, m_mdi, step);

    tmr1 = new QTimer(this);
    tmr1->setInterval(1000);
    connect(tmr1, &QTimer::timeout, this, &Tmain::tmr1Timer);
    Timer1 = new QTimer(this);
    Timer1->setInterval(5000);
    connect(Timer1, &QTimer::timeout, this, &Tmain::Timer1Timer);

    if (!WindowRegistry::has(QStringLiteral("TFormabout"))) {
        WindowRegistry::add(QStringLiteral("TFormabout"),
                            [](const WindowRequest &r) { return new TFormabout(r.owner); });
    }
    refreshMenu();
}

Tmain::~Tmain() = default;

bool Tmain::FormCreate()
{
    FirstActivate = true;
    if (!m_startup.Run(this)) {
        FirstActivate = false;
        terminate();
        return false;
    }
    tmr1->start();
    setStatusPanel(2, QStringLiteral("当前时间：") + clockText());
    m_helpFile = HelpViewer::guideIn(m_programFolder);
    refreshMenu();
    return true;
}

// --- Menu --------------------------------------------------------------------------------

void Tmain::buildMenu()
{
    const MenuTable &table = m_rights.table();
    auto addCommand = [this, &table](QMenu *menu, int index) {
        QAction *action = menu->addAction(table.entry(index).caption);
        action->setObjectName(table.entry(index).id);
        connect(action, &QAction::triggered, this, [this, index] { runEntry(index); });
        m_actions.insert(index, action);
    };
    for (int top : table.topMenus()) {
        QMenu *menu = menuBar()->addMenu(table.entry(top).caption);
        m_actions.insert(top, menu->menuAction());
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { refreshBuilt(menu); });
        for (int item : table.entry(top).children) {
            const MenuEntry &entry = table.entry(item);
            if (entry.kind != MenuEntry::Kind::Submenu) {
                addCommand(menu, item);
                continue;
            }
            QMenu *submenu = menu->addMenu(entry.caption);
            m_actions.insert(item, submenu->menuAction());
            connect(submenu, &QMenu::aboutToShow, this, [this, submenu] { refreshBuilt(submenu); });
            for (int command : entry.children)
                addCommand(submenu, command);
        }
    }
}

WindowRequest Tmain::request(QWidget *owner, const MenuEntry &entry)
{
    return {owner, &entry, this, &m_data, &m_data.loginState()};
}

bool Tmain::isBuilt(const MenuEntry &entry) const
{
    switch (entry.pattern) {
    case OpenPattern::Logout:
    case OpenPattern::Exit:
    case OpenPattern::FirstUse:
        return true;
    case OpenPattern::Help:
        return !m_helpFile.isEmpty();
    case OpenPattern::None:
        return false;
    default:
        return WindowRegistry::has(entry.windowClass);
    }
}

bool Tmain::isBuilt(QStringView commandId) const
{
    const MenuEntry *entry = m_rights.table().find(commandId);
    return entry && isBuilt(*entry);
}

void Tmain::refreshMenu()
{
    const MenuTable &table = m_rights.table();
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        it.value()->setVisible(m_rights.shown(it.key()));
        if (table.entry(it.key()).isCommand())
            it.value()->setEnabled(isBuilt(table.entry(it.key())));
    }
}

// Windows register as their subsystems come; what a menu offers is decided when it opens.
void Tmain::refreshBuilt(QMenu *menu)
{
    const MenuTable &table = m_rights.table();
    for (QAction *action : menu->actions()) {
        const int index = m_actions.key(action, -1);
        if (index >= 0 && table.entry(index).isCommand())
            action->setEnabled(isBuilt(table.entry(index)));
    }
}

QAction *Tmain::commandAction(QStringView commandId) const
{
    return m_actions.value(m_rights.table().indexOf(commandId));
}

QMenu *Tmain::topMenu(int x) const
{
    QAction *action = m_actions.value(m_rights.table().indexAt(x));
    return action ? action->menu() : nullptr;
}

bool Tmain::CheckRight(int entryIndex)
{
    if (entryIndex >= 0 && m_rights.rightFlag(entryIndex))
        return true;
    Messages::warning(this, rightsMessage());
    return false;
}

bool Tmain::CheckRight(QStringView commandId)
{
    return CheckRight(m_rights.table().indexOf(commandId));
}

void Tmain::SetAllMenuRights(bool value)
{
    m_rights.SetAllMenuRights(value);
    refreshMenu();
}

void Tmain::ApplyUserGrants()
{
    try {
        m_rights.ApplyUserGrants(UserGrants::read(m_data.RADO(), m_data.loginState().CurUserId));
    } catch (const RemoteError &e) {
        Messages::error(this, e.message());
    }
    refreshMenu();
}

void Tmain::RunCommand(QStringView commandId)
{
    const int index = m_rights.table().indexOf(commandId);
    if (index >= 0)
        runEntry(index);
}

void Tmain::runEntry(int index)
{
    const MenuEntry &entry = m_rights.table().entry(index);
    if (!isBuilt(entry))
        return;
    if (entry.checksRight && !CheckRight(index))
        return;
    switch (entry.pattern) {
    case OpenPattern::Single:
    case OpenPattern::BringToFront:
    case OpenPattern::EveryTime:
        OpenChild(entry.id);
        break;
    case OpenPattern::Modal:
        runModal(entry);
        break;
    case OpenPattern::FirstUse:
        CreateFirstUseGuide();
        break;
    case OpenPattern::Logout:
        Logout();
        break;
    case OpenPattern::Exit:
        close();
        break;
    case OpenPattern::Help:
        openHelp();
        break;
    case OpenPattern::None:
        break;
    }
}

QWidget *Tmain::OpenChild(QStringView commandId, QWidget *owner)
{
    const MenuEntry *entry = m_rights.table().find(commandId);
    if (!entry || entry->windowClass.isEmpty())
        return nullptr;
    const bool remembered = entry->pattern != OpenPattern::EveryTime;
    if (QWidget *open = remembered ? WindowRegistry::current(entry->windowClass) : nullptr) {
        // Every open window comes to the front, not only the bill windows: behind a maximised
        // window the operator could not reach it otherwise.
        if (QMdiSubWindow *sub = subWindowOf(open)) {
            sub->showNormal();
            m_mdi->setActiveSubWindow(sub);
            keepInside(m_mdi, sub);
        }
        open->raise();
        if (auto *configured = dynamic_cast<CommandConfigured *>(open))
            configured->configureFor(*entry);
        return open;
    }
    if (!owner)
        owner = this;
    QWidget *form = WindowRegistry::create(entry->windowClass, request(owner, *entry));
    if (!form)
        return nullptr;
    // The form frees itself when it is closed, by its own button or by the frame's.
    form->setAttribute(Qt::WA_DeleteOnClose);
    askBeforeClosing(*form);
    QMdiSubWindow *sub = m_mdi->addSubWindow(form);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    connect(form, &QObject::destroyed, sub, &QObject::deleteLater);
    if (owner != this)
        connect(owner, &QObject::destroyed, sub, [sub] { sub->close(); });
    if (remembered)
        WindowRegistry::setCurrent(entry->windowClass, form);
    if (auto *configured = dynamic_cast<CommandConfigured *>(form))
        configured->configureFor(*entry);
    placeChild(sub, form, entry->windowClass);
    sub->show();
    return form;
}

QSize Tmain::openingSize(const QWidget &form)
{
    const QSize hint = form.sizeHint();
    return form.testAttribute(Qt::WA_Resized) ? form.size().expandedTo({hint.width(), 0}) : hint;
}

// A child opens at the size the operator left it, else at its opening size, within the MDI
// area; the size it is closed at is kept.
void Tmain::placeChild(QMdiSubWindow *sub, QWidget *form, const QString &windowClass)
{
    const QMargins margins = sub->contentsMargins(); // the frame and the title bar
    const QSize frame(margins.left() + margins.right(), margins.top() + margins.bottom());
    QSize size = m_windowSizes.remembered(windowClass);
    if (!size.isValid())
        size = openingSize(*form) + frame;
    if (m_mdi->isVisible())
        size = size.boundedTo(m_mdi->viewport()->size());
    sub->resize(size.expandedTo(sub->minimumSizeHint()));
    // The area placed the window at the size it had when it was added.
    keepInside(m_mdi, sub);
    // A copy of the sizes: the children outlive the main window's members when it is freed.
    connect(form, &QObject::destroyed, sub,
            [sizes = m_windowSizes, windowClass, child = QPointer(sub)]() mutable {
                if (child && !child->isMaximized() && !child->isMinimized())
                    sizes.remember(windowClass, child->size());
            });
}

void Tmain::runModal(const MenuEntry &entry)
{
    QWidget *window = WindowRegistry::create(entry.windowClass, request(this, entry));
    if (!window)
        return;
    QPointer<QWidget> guard(window);
    if (!entry.dialogCaption.isEmpty())
        window->setWindowTitle(entry.dialogCaption);
    if (auto *dialog = qobject_cast<QDialog *>(window)) {
        ModalRun::exec(*dialog);
        delete guard.data(); // a dialog that freed itself is gone already
        return;
    }
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
}

// One guide window: the command brings it back to the front instead of opening another.
void Tmain::openHelp()
{
    if (m_helpFile.isEmpty())
        return;
    if (!m_helpViewer) {
        m_helpViewer = new HelpViewer(m_helpFile, this);
        m_helpViewer->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_helpViewer->show();
    m_helpViewer->raise();
    m_helpViewer->activateWindow();
}

QMenu *Tmain::NavigationPopup(int number, QWidget *parent)
{
    const MenuTable &table = m_rights.table();
    auto *menu = new QMenu(parent);
    bool first = true;
    for (const QStringList &group : MenuTable::navigationPopup(number)) {
        if (!first)
            menu->addSeparator();
        first = false;
        for (const QString &id : group) {
            const int index = table.indexOf(id);
            const MenuEntry &entry = table.entry(index);
            QAction *action = menu->addAction(entry.caption);
            action->setObjectName(entry.id);
            action->setVisible(!entry.neverShown);
            action->setEnabled(isBuilt(entry));
            connect(action, &QAction::triggered, this, [this, index] { runEntry(index); });
        }
    }
    return menu;
}

// --- Login -------------------------------------------------------------------------------

void Tmain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        queueActivation();
}

// The first showing counts as an activation too: not every desktop activates a new window
// (a bare X server has no window manager to do it), and the login must come all the same.
void Tmain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!event->spontaneous())
        queueActivation();
}

// The login dialog is modal: it runs after the event that asked for it, not inside it, nor
// inside a wait for the server.
void Tmain::queueActivation()
{
    if (m_activationQueued)
        return;
    m_activationQueued = true;
    QTimer::singleShot(0, this, [self = QPointer<Tmain>(this)] {
        serverwait::afterWait([self] {
            if (!self)
                return;
            self->m_activationQueued = false;
            self->FormActivate();
        });
    });
}

void Tmain::FormActivate()
{
    if (m_inActivate || m_ending)
        return;
    m_inActivate = true;
    if (FirstActivate)
        LoginSequence();
    if (!m_ending)
        ShowFirstUseGuide();
    m_inActivate = false;
}

void Tmain::LoginSequence()
{
    if (QWidget *chart = WindowRegistry::current(kNavigationChart))
        freeWindow(chart);
    delete m_czxd.data();
    FirstActivate = false;

    bool loggedIn = false;
    try {
        LoginService service(m_data, m_loginSettings, m_throttle);
        TFormLogin dialog(service, this);
        loggedIn = ModalRun::exec(dialog) == QDialog::Accepted;
    } catch (const RemoteError &e) {
        Messages::error(this, e.message());
    }
    if (!loggedIn) {
        terminate();
        return;
    }

    const LoginState &login = m_data.loginState();
    // Every document printed from now on names this operator as its maker.
    m_data.reports().setOperatorVariable(login.CurUserName);
    setStatusPanel(1, QStringLiteral("【操作员：") + login.CurUserName + QStringLiteral("】"));
    if (login.isAdministrator())
        Timer1->start();

    if (WindowRegistry::has(kNavigationChart))
        OpenChild(kNavigationChart);

    if (!login.isAdministrator()) {
        SetAllMenuRights(false);
        ApplyUserGrants();
    } else {
        SetAllMenuRights(true);
    }
}

void Tmain::freeWindow(QWidget *window)
{
    if (QMdiSubWindow *sub = subWindowOf(window))
        delete sub;
    else
        delete window;
}

QList<QMdiSubWindow *> Tmain::childWindows() const
{
    return m_mdi->subWindowList();
}

bool Tmain::CloseAllChildren()
{
    // Also the frames closed earlier and not yet freed: the area no longer lists them.
    QList<QPointer<QMdiSubWindow>> open;
    for (QMdiSubWindow *sub :
         m_mdi->viewport()->findChildren<QMdiSubWindow *>(Qt::FindDirectChildrenOnly))
        open.append(sub);
    for (const QPointer<QMdiSubWindow> &sub : open) {
        if (!sub || sub->isHidden())
            continue;
        if (!sub->close())
            return false;
    }
    // Freed now, not when the event loop comes round: the next operator's login must not find
    // any of them still registered as open.
    for (const QPointer<QMdiSubWindow> &sub : open)
        delete sub.data();
    return true;
}

void Tmain::Logout()
{
    if (!mayDropChildrenInput())
        return;
    // The operator let the typed input go: no window asks again as it closes.
    const UnsavedInputLetGo letGo;
    if (!CloseAllChildren())
        return;
    setWindowTitle(Messages::programTitle());
    m_data.reports().setOperatorVariable(QString());
    // Nobody is logged in while the login box asks who comes next.
    setStatusPanel(1, QString());
    FirstActivate = true;
    m_data.closeWarehouseList();
    FormActivate();
}

void Tmain::ShowFirstUseGuide()
{
    // One guide at a time: while the one of this login exists, closed or not, no other is made;
    // so closing it (which activates the main window again) does not bring it straight back.
    if (m_czxd)
        return;
    if (FirstUseGuideSetting(m_programFolder).showByItself())
        m_czxd = new Tczxd(m_programFolder, this);
}

Tczxd *Tmain::czxd() const
{
    return m_czxd.data();
}

void Tmain::CreateFirstUseGuide()
{
    if (!m_czxd)
        m_czxd = new Tczxd(m_programFolder, this);
    m_czxd->show();
    m_czxd->raise();
}

// --- Timers, status bar, closing ------------------------------------------------------------

void Tmain::setStatusPanel(int panel, const QString &text)
{
    m_panels.at(panel)->setText(text);
}

QString Tmain::statusPanelText(int panel) const
{
    return m_panels.at(panel)->text();
}

void Tmain::tmr1Timer()
{
    setStatusPanel(2, clockText());
}

void Tmain::Timer1Timer()
{
    if (m_startup.NewsList.isEmpty()) {
        setWindowTitle(Messages::programTitle());
        return;
    }
    setWindowTitle(Messages::programTitle() + QString(7, u' ') + m_startup.nextNewsLine());
}

void Tmain::closeEvent(QCloseEvent *event)
{
    if (m_ending) {
        event->accept();
        return;
    }
    // Typed input that no window saved goes only when the operator lets it go; then the
    // program's own question.
    if (!mayDropChildrenInput() || !m_startup.ConfirmExit(this)) {
        event->ignore();
        return;
    }
    m_data.ADO_temp().close();
    event->accept();
    terminate();
}

bool Tmain::mayDropChildrenInput()
{
    const QList<QMdiSubWindow *> open = childWindows();
    const auto holding = std::find_if(open.cbegin(), open.cend(), [](const QMdiSubWindow *sub) {
        return sub->widget() && holdsUnsavedInput(*sub->widget());
    });
    if (holding == open.cend())
        return true;
    m_mdi->setActiveSubWindow(*holding);
    return mayDropUnsavedInput((*holding)->widget());
}

void Tmain::terminate()
{
    m_ending = true;
    if (m_terminate)
        m_terminate();
}

// --- Routines shared with the windows ---------------------------------------------------------

bool EnterAsTab(QWidget *form, QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    QWidget *active = QApplication::focusWidget();
    if (!form || !active || !form->isAncestorOf(active))
        return false;
    if (qobject_cast<QTextEdit *>(active) || qobject_cast<QPlainTextEdit *>(active))
        return false;
    if (active->property("Tag").toInt() != 0)
        return false;
    // An open lookup list takes Enter as the choice.
    for (QWidget *w = active; w && w != form; w = w->parentWidget())
        if (auto *combo = qobject_cast<TQLCustomDBLookupComboBox *>(w);
            combo && combo->ListVisible())
            return false;
    for (QWidget *next = active->nextInFocusChain(); next && next != active;
         next = next->nextInFocusChain()) {
        if (form->isAncestorOf(next) && (next->focusPolicy() & Qt::TabFocus) &&
            next->isVisibleTo(form) && next->isEnabled() && !next->focusProxy()) {
            next->setFocus(Qt::TabFocusReason);
            event->accept();
            return true;
        }
    }
    return false;
}

namespace
{

// The form sees its controls' keys before they do, so Enter moves on in every window alike.
class EnterAsTabFilter : public QObject
{
public:
    explicit EnterAsTabFilter(QWidget *form) : QObject(form), m_form(form) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || watched != QApplication::focusWidget())
            return false;
        return EnterAsTab(m_form, static_cast<QKeyEvent *>(event));
    }

private:
    QWidget *m_form;
};

} // namespace

void InstallEnterAsTab(QWidget *form)
{
    qApp->installEventFilter(new EnterAsTabFilter(form));
}

void SplitString(const QString &text, QChar delimiter, QStringList &list)
{
    list.clear();
    if (text.isEmpty())
        return;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == delimiter) {
            list.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    if (start < text.size())
        list.append(text.mid(start));
}
