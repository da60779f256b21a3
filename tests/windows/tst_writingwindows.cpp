#include "commandnature.h"
#include "declineddialogs.h"
#include "devicewindows.h"
#include "everywindow.h"
#include "menuregistry.h"
#include "menutable.h"
#include "menuwindows.h"
#include "popups.h"
#include "rightswindow.h"
#include "savesmade.h"
#include "serverfixture.h"
#include "shownmessages.h"
#include "shownreports.h"
#include "testregistry.h"
#include "tmain.h"
#include "writingwindows.h"

#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <memory>

// Every window that writes is a row of a test that tries its saves after a lost answer. A
// window is known to write by what opening it made: every save object tells that it is made
// on its data module, so a window that made one while it was made (a dialog: until it is
// shown) writes; a write beside the save stops the test where it is sent (writecheck). Walked over
// the windows the menu opens, a writing window that no saving test takes fails here by its class
// and caption, so a new window is covered without anyone remembering it.

namespace
{

// A window the menu opens, as it was made: whether it made a save object, and the family
// whose test takes it.
struct MenuWindow {
    QString windowClass;
    QString caption;
    bool writes = false;
    std::optional<WritingFamily> family;
};

// The first command of the menu that opens window `windowClass`, as menuWindows() takes it.
const MenuEntry *entryOf(const QString &windowClass)
{
    const MenuTable &menu = MenuTable::instance();
    for (int i : menu.commands())
        if (menu.entry(i).windowClass == windowClass)
            return &menu.entry(i);
    return nullptr;
}

QString named(const MenuWindow &window)
{
    return QStringLiteral("%1 %2").arg(window.windowClass, window.caption);
}

// An editor a menu window opens that writes on its own: it is made when the operator asks for
// it, after the window that opens it, so the walk of the menu does not see its save.
struct OpenedEditor {
    const char *opener;
    const char *editor;
    // Opens the editor from `window`; `shown` runs as the editor would be shown.
    std::function<void(QWidget &window, const std::function<void()> &shown)> open;
};

const QList<OpenedEditor> &openedEditors()
{
    static const QList<OpenedEditor> editors{
        {"TFormSBgl", "TFORMdevice",
         [](QWidget &window, const std::function<void()> &shown) {
             auto &devices = dynamic_cast<TFormSBgl &>(window);
             devices.showEditor = [&shown](TFORMdevice &) {
                 shown();
                 return int(QDialog::Rejected);
             };
             devices.AddModelClick();
         }},
        {"TFormGxgl", "TFormAppend_user",
         [](QWidget &window, const std::function<void()> &shown) {
             ModalRun::setRunner([&shown](QDialog &) {
                 shown();
                 return int(QDialog::Rejected);
             });
             dynamic_cast<TFormGxgl &>(window).AddUser();
         }},
    };
    return editors;
}

// A company on a backend with the administrator's main window, whose saves are counted.
struct Company {
    explicit Company(TestServer::Backend backend) : db(backend), saves(*db.data)
    {
        Tdata &data = *db.data;
        data.loginState().setAdministrator();
        data.companySettings().load(data.RADO());
        registerEveryWindow(data);
        // The windows over the contracts picked in the main window need one. Its windows write as
        // the program's do: only through the save (the data module's connection is watched).
        main = std::make_unique<Tmain>(data, folder.path());
    }
    ConnectedData db;
    SavesMade saves;
    QTemporaryDir folder;
    std::unique_ptr<Tmain> main;
};

// A command pressed in the operator's place: every one but a button that only opens its menu and
// a command declared to start another program on the desktop. What a pressed command opens (a
// question, a dialog, a preview, a printer, a file) is declined, and a window it closes is left.
bool pressable(const QPushButton &button)
{
    return button.isEnabled() && !button.menu() &&
           commandnature::of(button) == commandnature::Nature::InProgram;
}

} // namespace

class TestWritingWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup()
    {
        ModalRun::setRunner([](QDialog &) { return int(QDialog::Rejected); });
    }

    // Every window that writes is a row of its family's test or of a list by name.
    void everyWritingWindowIsTried();
    // Every window a family's test takes writes: else its saves are not seen, and a window
    // that writes could pass unnoticed.
    void everyTriedWindowWrites();
    // Every name of the lists is a window of the menu that writes.
    void everyListedNameWrites();
    // The editors a writing window opens write, and their window is tried.
    void openedEditorsWrite_data();
    void openedEditorsWrite();
    // Every window of the menu opened and each of its commands pressed, on each backend: a write
    // beside the save stops the test where it is sent, naming the statement (writecheck).
    void commandsWriteOnlyThroughTheSave_data() { addBackendRows(); }
    void commandsWriteOnlyThroughTheSave();

private:
    // What a window was when it was opened (null for a dialog the registry ran itself), and
    // how many save objects the data module had made by then.
    using Opened = std::function<void(QWidget *window, int savesMade)>;
    // Window `windowClass` of `company` as the menu opens it: `opened` runs once a child window
    // is made, as a dialog is shown.
    void open(Company &company, const QString &windowClass, const Opened &opened);

    std::unique_ptr<Company> m_company;
    QList<MenuWindow> m_windows;
};

void TestWritingWindows::initTestCase()
{
    cleanup();
    m_company = std::make_unique<Company>(TestServer::Backend::Sqlite);
    const ShownMessages boxes;
    for (const auto &[windowClass, caption] : menuWindows(false)) {
        MenuWindow window{
            .windowClass = windowClass, .caption = caption, .writes = false, .family = {}};
        const int before = m_company->saves.count();
        open(*m_company, windowClass, [&](QWidget *made, int saves) {
            window.writes = saves > before;
            window.family = writingFamily(windowClass, made);
        });
        m_windows << window;
    }
}

void TestWritingWindows::cleanupTestCase()
{
    ModalRun::setRunner({});
    m_company.reset();
}

void TestWritingWindows::open(Company &company, const QString &windowClass, const Opened &opened)
{
    const MenuEntry *entry = entryOf(windowClass);
    QVERIFY2(entry, qPrintable(windowClass));
    Tdata &data = *company.db.data;
    const SavesMade &saves = company.saves;
    Tmain *main = company.main.get();
    QDialog *returned = nullptr;
    int savesAtShow = -1;
    ModalRun::setRunner([&](QDialog &dialog) {
        if (savesAtShow < 0)
            savesAtShow = saves.count();
        if (&dialog == returned)
            opened(&dialog, savesAtShow);
        return int(QDialog::Rejected);
    });
    const WindowRequest request{main, entry, main, &data, &data.loginState()};
    // A command pressed may close the window, which then deletes itself.
    const QPointer<QWidget> window(WindowRegistry::create(windowClass, request));
    if (auto *dialog = qobject_cast<QDialog *>(window.data())) {
        // Shown as the main window shows it, through the program's modal runner.
        returned = dialog;
        savesAtShow = -1;
        ModalRun::exec(*dialog);
    } else if (window) {
        opened(window.data(), saves.count());
    } else {
        // A dialog the registry ran itself, gone by now.
        opened(nullptr, savesAtShow < 0 ? saves.count() : savesAtShow);
    }
    delete window.data();
    cleanup();
}

void TestWritingWindows::everyWritingWindowIsTried()
{
    QStringList untried;
    for (const MenuWindow &window : std::as_const(m_windows))
        if (window.writes && !window.family)
            untried << named(window);
    QVERIFY2(untried.isEmpty(),
             qPrintable(QStringLiteral("windows that write and are no row of a saving test "
                                       "(writingwindows.h): ") +
                        untried.join(QStringLiteral("; "))));
}

void TestWritingWindows::everyTriedWindowWrites()
{
    QStringList silent;
    int writing = 0;
    for (const MenuWindow &window : std::as_const(m_windows)) {
        writing += window.writes ? 1 : 0;
        if (window.family && !window.writes)
            silent << named(window);
    }
    QVERIFY2(silent.isEmpty(), qPrintable(QStringLiteral("windows a saving test takes that made "
                                                         "no save: ") +
                                          silent.join(QStringLiteral("; "))));
    QVERIFY2(writing > 0, "no window of the menu made a save");
}

void TestWritingWindows::everyListedNameWrites()
{
    QStringList stale;
    for (const QStringList *list : {&besideWritingWindows(), &systemWritingWindows()})
        for (const QString &name : *list) {
            const auto window =
                std::find_if(m_windows.cbegin(), m_windows.cend(),
                             [&name](const MenuWindow &w) { return w.windowClass == name; });
            if (window == m_windows.cend())
                stale << name + QStringLiteral(" (no window of the menu)");
            else if (!window->writes)
                stale << named(*window) + QStringLiteral(" (made no save)");
        }
    QVERIFY2(stale.isEmpty(), qPrintable(stale.join(QStringLiteral("; "))));
}

void TestWritingWindows::openedEditorsWrite_data()
{
    QTest::addColumn<int>("editor");
    for (int i = 0; i < openedEditors().size(); ++i)
        QTest::addRow("%s from %s", openedEditors()[i].editor, openedEditors()[i].opener) << i;
}

void TestWritingWindows::openedEditorsWrite()
{
    QFETCH(int, editor);
    const OpenedEditor &opened = openedEditors()[editor];
    const QString opener = QString::fromLatin1(opened.opener);
    const ShownMessages boxes;
    bool shown = false;
    bool wrote = false;
    open(*m_company, opener, [&](QWidget *window, int) {
        QVERIFY(window);
        QVERIFY2(writingFamily(opener, window), "the window that opens it is no row of a test");
        const int before = m_company->saves.count();
        opened.open(*window, [&] {
            shown = true;
            wrote = m_company->saves.count() > before;
        });
    });
    QVERIFY2(shown, "the editor was not shown");
    QVERIFY2(wrote, "the editor made no save");
}

void TestWritingWindows::commandsWriteOnlyThroughTheSave()
{
    QFETCH(TestServer::Backend, backend);
    Company company(backend);
    const ShownMessages boxes;
    const ShownReports reports;
    const DeclinedDialogs declined;
    QStringList pressed;
    for (const auto &[windowClass, caption] : menuWindows(false))
        open(company, windowClass, [&](QWidget *window, int) {
            if (!window)
                return;
            // A command that closes the window leaves it to the walk, which presses its other
            // commands and deletes it after the last (closed, it would go at the next event loop,
            // under a dialog a later command runs).
            window->setAttribute(Qt::WA_DeleteOnClose, false);
            const QPointer<QWidget> alive(window);
            for (const QPointer<QPushButton> button : window->findChildren<QPushButton *>()) {
                if (!alive)
                    break;
                if (!button || !pressable(*button))
                    continue;
                pressed << windowClass + QLatin1Char(' ') + button->text();
                // What escapes a command the program tells as it tells any error a click
                // raised; only writes count here.
                try {
                    button->click();
                } catch (const std::exception &e) {
                    qInfo("%s: %s", qPrintable(pressed.last()), e.what());
                }
            }
        });
    qInfo("pressed %lld commands", qlonglong(pressed.size()));
    QVERIFY(!pressed.isEmpty());
}

QINTRA_TEST(TestWritingWindows)
#include "tst_writingwindows.moc"
