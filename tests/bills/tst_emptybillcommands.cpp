#include "billregistration.h"
#include "billwindow.h"
#include "declineddialogs.h"
#include "materialbillfixture.h"
#include "menuregistry.h"
#include "popups.h"
#include "shownmessages.h"
#include "shownreports.h"
#include "testregistry.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace
{

// The window of a kind as the menu makes it, by the class the kind names.
std::unique_ptr<BillWindow> windowOf(Tdata &data, const BillKind &kind)
{
    WindowRequest request;
    request.data = &data;
    request.login = &data.loginState();
    std::unique_ptr<BillWindow> w(dynamic_cast<BillWindow *>(
        WindowRegistry::create(QString::fromLatin1(kind.windowClass), request)));
    if (w)
        w->setAttribute(Qt::WA_DeleteOnClose, false);
    return w;
}

// A control as the operator knows it: the pickers by the field beside them, a button by its
// caption.
QString named(const BillWindow &w, const QWidget *control)
{
    const std::pair<const QWidget *, const char *> beside[] = {
        {w.edt1, "合同编号"}, {w.btn1, "合同编号…"}, {w.btn2, "车号…"}, {w.btn3, "人员…"}};
    for (const auto &[c, name] : beside)
        if (c == control)
            return QString::fromUtf8(name);
    return control->property("text").toString();
}

// The controls among `controls` the window hides but would still let be pressed or typed into.
QStringList hiddenYetEnabled(const BillWindow &w, const QList<QWidget *> &controls)
{
    QStringList found;
    for (const QWidget *c : controls)
        if (!c->isVisibleTo(&w) && c->isEnabled())
            found << named(w, c);
    return found;
}

// The window of a kind as the menu makes it, shown, its dialogs declined.
std::unique_ptr<BillWindow> shownWindow(Tdata &data, const BillKind &kind)
{
    std::unique_ptr<BillWindow> w = windowOf(data, kind);
    if (!w)
        return w;
    w->showModal = [](QDialog &) { return int(QDialog::Rejected); };
    w->show();
    if (!QTest::qWaitForWindowExposed(w.get()))
        w.reset();
    return w;
}

// The window's own controls the operator could use: the contract edit and the buttons outside
// the line grid (whose cell editors come and go).
QList<QWidget *> ownControls(const BillWindow &w)
{
    QList<QWidget *> controls{w.edt1};
    for (QPushButton *b : w.findChildren<QPushButton *>())
        if (!w.QLDBGrid1->isAncestorOf(b))
            controls << b;
    return controls;
}

void addKindRows()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<int>("kind");
    for (TestServer::Backend b : TestServer::backends())
        for (const BillKind &kind : billkinds::all())
            QTest::addRow("%s %s", qPrintable(TestServer::backendName(b)), kind.windowClass)
                << b << int(kind.id);
}

} // namespace

// The commands of every bill kind's window: none pressed on a new bill the operator has not
// touched escapes as an error, and what a kind's window does not show (a contract, fees, a
// picker or a print it has no use for) cannot be pressed or typed into, whatever the bill's
// state.
class TestEmptyBillCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        registerBillWindows();
        ModalRun::setRunner([](QDialog &) { return int(QDialog::Rejected); });
    }
    void cleanupTestCase() { ModalRun::setRunner({}); }

    void everyCommandOnAnEmptyBill_data() { addKindRows(); }
    void everyCommandOnAnEmptyBill();
    void hiddenControlsCannotBeUsed_data() { addKindRows(); }
    void hiddenControlsCannotBeUsed();

private:
    ServersByBackend<MaterialBillServer> m_servers;
};

void TestEmptyBillCommands::everyCommandOnAnEmptyBill()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(int, kind);
    MaterialBillServer &db = m_servers.of(backend);
    const ShownMessages boxes;
    const ShownReports reports;
    const DeclinedDialogs declined;
    const std::unique_ptr<BillWindow> w = shownWindow(*db.data, billkinds::of(BillKind::Id(kind)));
    QVERIFY(w);
    // "关闭" leaves the window, "计算器" starts a program of the desktop: neither reads the bill.
    // The buttons are taken before a command makes a dialog with buttons of its own.
    QStringList escaped;
    for (QWidget *control : ownControls(*w)) {
        auto *b = qobject_cast<QPushButton *>(control);
        if (!b || b == w->cxButton6 || b == w->cxButton5)
            continue;
        w->LoadBill(0);
        try {
            b->click();
        } catch (const std::exception &e) {
            escaped << named(*w, b) + QStringLiteral(": ") + QString::fromUtf8(e.what());
        }
    }
    QVERIFY2(escaped.isEmpty(), qPrintable(escaped.join(QStringLiteral("; "))));
}

void TestEmptyBillCommands::hiddenControlsCannotBeUsed()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(int, kind);
    MaterialBillServer &db = m_servers.of(backend);
    const ShownMessages boxes;
    const BillKind &k = billkinds::of(BillKind::Id(kind));
    const std::unique_ptr<BillWindow> w = shownWindow(*db.data, k);
    QVERIFY(w);
    const QList<QWidget *> controls = ownControls(*w);
    QStringList offered;
    const auto look = [&](const char *state) {
        for (const QString &c : hiddenYetEnabled(*w, controls))
            offered << QStringLiteral("%1 (%2)").arg(c, QLatin1String(state));
    };
    look("new");
    // A saved bill of the demonstration, read-only and then made editable.
    const int saved = int(
        db.count(QStringLiteral("select min(dj_bh) from %1").arg(QString::fromLatin1(k.header))));
    QVERIFY(saved > 0);
    w->LoadBill(saved);
    QCOMPARE(w->bill().CurDjBh(), saved);
    look("saved");
    w->tcxbutton1->click();
    QVERIFY(w->cxButton1->isEnabled());
    look("editing");
    QVERIFY2(offered.isEmpty(), qPrintable(offered.join(QStringLiteral(", "))));
}

QINTRA_TEST(TestEmptyBillCommands)
#include "tst_emptybillcommands.moc"
