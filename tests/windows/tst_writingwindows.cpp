#include "besidedrivers.h"
#include "commandnature.h"
#include "committedsaves.h"
#include "declineddialogs.h"
#include "devicewindows.h"
#include "everywindow.h"
#include "lookupcombo.h"
#include "menuregistry.h"
#include "menutable.h"
#include "menuwindows.h"
#include "popups.h"
#include "rightswindow.h"
#include "serverfixture.h"
#include "shownmessages.h"
#include "shownreports.h"
#include "testregistry.h"
#include "tmain.h"
#include "windowdocuments.h"
#include "windowforms.h"
#include "writingwindows.h"

#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <memory>

// Every window that writes is a row of a test that tries its saves after a lost answer. A
// window is known to write by what is seen on the wire: the program talks to the server through
// a relay that counts the saves it commits, and each window of the menu is driven as an operator
// drives it (a window of a saving family has its form filled by that family's helper and its
// save pressed; any other has the first of each of its lists picked and each of its commands
// pressed), so a window that commits a save writes; a write beside the save stops the test where
// it is sent (writecheck). Walked over the windows the menu opens, a window that is neither of a
// saving family nor declared to write nothing fails here by its class and caption, whether it
// wrote or not: a new window is covered without anyone remembering it, even one that writes
// only once its form is filled. A window a saving family takes that commits nothing fails too,
// and so does one declared to write nothing that commits a save or offers a command to save.

namespace
{

// A window the menu opens, as it was driven: whether it was seen committing a save, and the
// family whose test takes it.
struct MenuWindow {
    QString windowClass;
    QString caption;
    bool writes = false;  // seen committing a save on some backend
    QStringList silentOn; // the backends it committed no save on
    std::optional<WritingFamily> family;
    QStringList saveCommands; // its commands captioned as a save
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

// What a check found, under the words that say what is wrong with it.
QString found(const char *what, const QStringList &windows)
{
    return QString::fromUtf8(what) + QStringLiteral(": ") + windows.join(QStringLiteral("; "));
}

// The window of class `name` among `windows`; null when the menu opens none.
const MenuWindow *windowNamed(const QList<MenuWindow> &windows, const QString &name)
{
    const auto window =
        std::find_if(windows.cbegin(), windows.cend(),
                     [&name](const MenuWindow &w) { return w.windowClass == name; });
    return window == windows.cend() ? nullptr : &*window;
}

// An editor a menu window opens that writes on its own: it is made when the operator asks for
// it, after the window that opens it, so the walk of the menu does not drive it.
struct OpenedEditor {
    const char *opener;
    const char *editor;
    // Opens the editor from `window`; `shown` runs as the editor would be shown.
    std::function<void(QWidget &window, const std::function<void(QWidget &editor)> &shown)> open;
    // Fills the editor as the operator fills it and presses its save.
    std::function<void(QWidget &editor)> save;
};

const QList<OpenedEditor> &openedEditors()
{
    static const QList<OpenedEditor> editors{
        {"TFormSBgl", "TFORMdevice",
         [](QWidget &window, const std::function<void(QWidget &)> &shown) {
             auto &devices = dynamic_cast<TFormSBgl &>(window);
             devices.showEditor = [&shown](TFORMdevice &editor) {
                 shown(editor);
                 return int(QDialog::Rejected);
             };
             devices.AddModelClick();
         },
         [](QWidget &editor) {
             auto &models = dynamic_cast<TFORMdevice &>(editor);
             const NewModel model(models.editor());
             models.SaveClick();
         }},
        {"TFormGxgl", "TFormAppend_user",
         [](QWidget &window, const std::function<void(QWidget &)> &shown) {
             ModalRun::setRunner([&shown](QDialog &dialog) {
                 shown(dialog);
                 return int(QDialog::Rejected);
             });
             dynamic_cast<TFormGxgl &>(window).AddUser();
         },
         [](QWidget &editor) {
             auto &dialog = dynamic_cast<TFormAppend_user &>(editor);
             dialog.Edit1->setText(QStringLiteral("编辑员1"));
             dialog.Edit2->setText(QStringLiteral("pw1"));
             dialog.Edit3->setText(QStringLiteral("pw1"));
             dialog.Button1->click();
         }},
    };
    return editors;
}

// A company on a backend with the administrator's main window, whose program talks to the
// server through a relay that counts the saves it commits.
struct Company {
    explicit Company(TestServer::Backend backend) : db(backend), saves(db.server->options())
    {
        Tdata &data = *db.data;
        data.RADO().close();
        data.RADO().open(saves.options());
        data.loginState().setAdministrator();
        data.companySettings().load(data.RADO());
        registerEveryWindow(data);
        windowforms::seedEmptyPages(db.rado());
        // The windows over the contracts picked in the main window need one. Its windows write as
        // the program's do: only through the save (the data module's connection is watched).
        main = std::make_unique<Tmain>(data, folder.path());
    }
    ~Company()
    {
        main.reset();
        db.data->RADO().close(); // before the relay goes
    }
    ConnectedData db;
    CommittedSaves saves;
    QTemporaryDir folder;
    std::unique_ptr<Tmain> main;
    int serial = 0; // a name of its own for each row the walk enters
};

// A command pressed in the operator's place: every one but a button that only opens its menu and
// a command declared to start another program on the desktop. What a pressed command opens (a
// question, a dialog, a preview, a printer, a file) is declined, and a window it closes is left.
bool pressable(const QPushButton &button)
{
    return button.isEnabled() && !button.menu() &&
           commandnature::of(button) == commandnature::Nature::InProgram;
}

// Presses each command of `window` an operator may press, naming each in `pressed`.
void pressEvery(QWidget &window, const QString &windowClass, QStringList &pressed)
{
    // A command that closes the window leaves it to the walk, which presses its other commands
    // and deletes it after the last (closed, it would go at the next event loop, under a dialog a
    // later command runs).
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    const QPointer<QWidget> alive(&window);
    for (const QPointer<QPushButton> button : window.findChildren<QPushButton *>()) {
        if (!alive)
            break;
        if (!button || !pressable(*button))
            continue;
        pressed << windowClass + QLatin1Char(' ') + button->text();
        // What escapes a command the program tells as it tells any error a click raised; only
        // writes count here.
        try {
            button->click();
        } catch (const std::exception &e) {
            qInfo("%s: %s", qPrintable(pressed.last()), e.what());
        }
    }
}

// Picks the first of each list of `window` that holds no choice yet, as an operator fills a
// form before pressing its command: the warehouse, the charge type...
void pickFirstChoices(QWidget &window)
{
    for (TQLDBLookupComboBox *box : window.findChildren<TQLDBLookupComboBox *>()) {
        DataSet *list = box->ListSource();
        if (!box->isEnabled() || !box->KeyValue().isNull() || box->KeyField().contains(u';') ||
            !list || !list->active() || list->isEmpty())
            continue;
        list->first();
        box->SelectKeyValue(list->fieldByName(box->KeyField())->value());
    }
}

// The commands of `window` captioned as a save.
QStringList saveCommandsOf(const QWidget &window)
{
    QStringList captions;
    for (const QPushButton *button : window.findChildren<QPushButton *>())
        if (button->text().contains(QStringLiteral("保存")))
            captions << button->text();
    return captions;
}

// Window `window` of `company`, of family `family`, filled as an operator fills it by its
// family's helper and saved by its own command; a window of the system's list has each of its
// commands pressed, the operator's own password typed first, and a report window of its list
// the same once the first of each of its lists is picked.
void fillAndSave(Company &company, const QString &windowClass, QWidget &window,
                 WritingFamily family)
{
    RemoteConnection &counter = company.db.rado();
    switch (family) {
    case WritingFamily::Catalogue: {
        auto &frame = dynamic_cast<CatalogueFrame &>(window);
        for (int page = 0; page < frame.pageCount(); ++page) {
            if (!frame.writtenRows(page))
                continue;
            windowforms::NewCatalogueRow row(frame, page, counter);
            if (!row.usable())
                continue;
            row.fill(row.nameFor(++company.serial));
            row.post();
        }
        break;
    }
    case WritingFamily::Record:
        windowforms::NewFormRecord(window, QStringLiteral("走查%1").arg(++company.serial)).save();
        break;
    case WritingFamily::Contract:
    case WritingFamily::Document: {
        documentrows::NewWindowDocument document(window, counter);
        const int stored = documentrows::storedToCopy(counter, document.parts());
        if (stored != 0 && document.fill(stored))
            document.parts().save();
        break;
    }
    case WritingFamily::Beside: {
        // A window of the list without a driver commits nothing here, and is named for it.
        const auto drivers = besidedrivers::drivers().find(windowClass);
        if (drivers == besidedrivers::drivers().end() || drivers->second.isEmpty())
            break;
        const auto save = [](NewDocument &document) { document.save(); };
        besidedrivers::Driven driven;
        drivers->second.front().drive(window, counter, ++company.serial, save, driven);
        break;
    }
    case WritingFamily::Report:
        pickFirstChoices(window);
        [[fallthrough]];
    case WritingFamily::System: {
        if (auto *password = qobject_cast<TFormAppend_user *>(&window)) {
            password->Edit1->setText(
                LoginSettings::read(company.folder.path()).administratorPassword);
            password->Edit2->setText(QStringLiteral("走查1"));
            password->Edit3->setText(QStringLiteral("走查1"));
        }
        QStringList pressed;
        pressEvery(window, windowClass, pressed);
        break;
    }
    }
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
    // Every window of the menu is of a saving family or declared to write nothing, not both.
    void everyWindowIsDeclared();
    // A window declared to write nothing, filled and with each command pressed, committed no
    // save on any backend, and offers no command to save.
    void readingWindowsWriteNothing();
    // Every window a family's test takes, filled and saved, commits a save on each backend:
    // else its saves are not seen, and a window that writes could pass unnoticed.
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
    // What a window was when it was opened: null for a dialog the registry ran itself and did
    // not show as a window of its class.
    using Opened = std::function<void(QWidget *window)>;
    // Window `windowClass` of `company` as the menu opens it: `opened` runs once a child window
    // is made, as a dialog is shown.
    void open(Company &company, const QString &windowClass, const Opened &opened);
    // Every window of the menu on `company` driven as an operator drives it: a window of a saving
    // family filled and saved, any other with each of its commands pressed; what each committed.
    QList<MenuWindow> walk(Company &company);

    std::unique_ptr<Company> m_company;
    QList<MenuWindow> m_windows;
};

void TestWritingWindows::initTestCase()
{
    cleanup();
    m_company = std::make_unique<Company>(TestServer::Backend::Sqlite);
    for (const TestServer::Backend backend : TestServer::backends()) {
        std::unique_ptr<Company> other =
            backend == TestServer::Backend::Sqlite ? nullptr : std::make_unique<Company>(backend);
        Company &company = other ? *other : *m_company;
        const QList<MenuWindow> walked = walk(company);
        const QString name = TestServer::backendName(backend);
        int tried = 0, committing = 0;
        for (int i = 0; i < walked.size(); ++i) {
            if (m_windows.size() == i)
                m_windows << walked[i];
            MenuWindow &window = m_windows[i];
            window.writes = window.writes || walked[i].writes;
            if (!walked[i].writes)
                window.silentOn << name;
            tried += walked[i].family ? 1 : 0;
            committing += walked[i].family && walked[i].writes ? 1 : 0;
        }
        qInfo("%s: windows of a saving family seen committing a save on the wire: %d of %d",
              qPrintable(name), committing, tried);
    }
}

QList<MenuWindow> TestWritingWindows::walk(Company &company)
{
    const ShownMessages boxes;
    const ShownReports reports;
    const DeclinedDialogs declined;
    QStringList pressed;
    QList<MenuWindow> windows;
    for (const auto &[windowClass, caption] : menuWindows(false)) {
        MenuWindow window{.windowClass = windowClass,
                          .caption = caption,
                          .writes = false,
                          .silentOn = {},
                          .family = {},
                          .saveCommands = {}};
        const int before = company.saves.count();
        open(company, windowClass, [&](QWidget *made) {
            window.family = writingFamily(windowClass, made);
            if (made)
                window.saveCommands = saveCommandsOf(*made);
            if (made && window.family) {
                fillAndSave(company, windowClass, *made, *window.family);
            } else if (made) {
                pickFirstChoices(*made);
                pressEvery(*made, windowClass, pressed);
            }
        });
        window.writes = company.saves.count() > before;
        windows << window;
    }
    return windows;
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
    Tmain *main = company.main.get();
    QDialog *returned = nullptr;
    bool handed = false;
    ModalRun::setRunner([&](QDialog &dialog) {
        // The dialog the registry returned, or the one of the window's class it ran itself.
        if (!handed &&
            (&dialog == returned ||
             (!returned && windowClass == QLatin1String(dialog.metaObject()->className())))) {
            handed = true;
            opened(&dialog);
        }
        return int(QDialog::Rejected);
    });
    const WindowRequest request{main, entry, main, &data, &data.loginState()};
    // A command pressed may close the window, which then deletes itself.
    const QPointer<QWidget> window(WindowRegistry::create(windowClass, request));
    if (auto *dialog = qobject_cast<QDialog *>(window.data())) {
        // Shown as the main window shows it, through the program's modal runner.
        returned = dialog;
        ModalRun::exec(*dialog);
    } else if (window) {
        opened(window.data());
    } else if (!handed) {
        // A dialog the registry ran itself, gone by now.
        opened(nullptr);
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
    QVERIFY2(untried.isEmpty(), qPrintable(found("windows that commit a save and are no row of a "
                                                 "saving test (writingwindows.h)",
                                                 untried)));
}

void TestWritingWindows::everyWindowIsDeclared()
{
    QStringList undeclared;
    for (const MenuWindow &window : std::as_const(m_windows)) {
        const bool reading = readingWindows().contains(window.windowClass);
        if (reading == window.family.has_value())
            undeclared << named(window) +
                              (reading ? QStringLiteral(" (declared twice)") : QString());
    }
    for (const QString &name : readingWindows())
        if (!windowNamed(m_windows, name))
            undeclared << name + QStringLiteral(" (no window of the menu)");
    QVERIFY2(undeclared.isEmpty(), qPrintable(found("windows not declared once, as of a saving "
                                                    "family or as writing nothing "
                                                    "(writingwindows.h)",
                                                    undeclared)));
}

void TestWritingWindows::readingWindowsWriteNothing()
{
    QStringList writing;
    for (const MenuWindow &window : std::as_const(m_windows)) {
        if (!readingWindows().contains(window.windowClass))
            continue;
        if (window.writes)
            writing << named(window) + QStringLiteral(" (committed a save)");
        if (!window.saveCommands.isEmpty())
            writing << named(window) + QStringLiteral(" (offers ") +
                           window.saveCommands.join(u',') + u')';
    }
    QVERIFY2(writing.isEmpty(),
             qPrintable(found("windows declared to write nothing that write", writing)));
}

void TestWritingWindows::everyTriedWindowWrites()
{
    QStringList silent;
    int writing = 0;
    for (const MenuWindow &window : std::as_const(m_windows)) {
        writing += window.writes ? 1 : 0;
        if (window.family && !window.silentOn.isEmpty())
            silent << named(window) + QStringLiteral(" (") + window.silentOn.join(u',') + u')';
    }
    QVERIFY2(silent.isEmpty(), qPrintable(found("windows a saving test takes that, filled and "
                                                "saved, committed no save",
                                                silent)));
    QVERIFY2(writing > 0, "no window of the menu committed a save");
}

void TestWritingWindows::everyListedNameWrites()
{
    QStringList stale;
    for (const QStringList *list :
         {&besideWritingWindows(), &systemWritingWindows(), &reportWritingWindows()})
        for (const QString &name : *list) {
            const MenuWindow *window = windowNamed(m_windows, name);
            if (!window)
                stale << name + QStringLiteral(" (no window of the menu)");
            else if (!window->silentOn.isEmpty())
                stale << named(*window) + QStringLiteral(" (committed no save on ") +
                             window->silentOn.join(u',') + u')';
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
    open(*m_company, opener, [&](QWidget *window) {
        QVERIFY(window);
        QVERIFY2(writingFamily(opener, window), "the window that opens it is no row of a test");
        opened.open(*window, [&](QWidget &made) {
            shown = true;
            const int before = m_company->saves.count();
            opened.save(made);
            wrote = m_company->saves.count() > before;
        });
    });
    QVERIFY2(shown, "the editor was not shown");
    QVERIFY2(wrote, "the editor, filled and saved, committed no save");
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
        open(company, windowClass, [&](QWidget *window) {
            if (window)
                pressEvery(*window, windowClass, pressed);
        });
    qInfo("pressed %lld commands", qlonglong(pressed.size()));
    QVERIFY(!pressed.isEmpty());
}

QINTRA_TEST(TestWritingWindows)
#include "tst_writingwindows.moc"
