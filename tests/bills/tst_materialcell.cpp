#include "billregistration.h"
#include "billwindow.h"
#include "columneditor.h"
#include "grid.h"
#include "lookupcombo.h"
#include "lookupsearch.h"
#include "materialbillfixture.h"
#include "menuregistry.h"
#include "popuplist.h"
#include "screenshotfolder.h"
#include "shownmessages.h"
#include "testregistry.h"

#include <QApplication>
#include <QDir>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>

namespace
{

// Every bill window with a material cell.
const char *const billWindows[] = {"TFormFld", "TFormSld",   "TFormZcd",     "TFormZcthd",
                                   "TFormZrd", "TFormZrghd", "TFormClGmrkd", "TFormClcsd",
                                   "TFormDpd", "TFormPcd"};

// What a typed text in the demonstration catalogue highlights and takes: an entry code picks
// its own specification; initials or a name fitting several specifications open the list on
// the first of them by name and entry code, and Enter takes it only when pressed again.
struct Typed {
    const char *text;
    int highlighted; // clgg_bh; 0 for none
    int fitting;     // how many specifications the text fits
};
const Typed typedCases[] = {
    {"kjz", 4, 1},   {"KJX", 5, 1},    {"kjd", 6, 1},  {"gg6", 1, 1},  {"gg15", 11, 1},
    {"p3015", 7, 1}, {"P3012", 12, 1}, {"gg", 11, 4},  {"kj", 6, 3},   {"扣件", 6, 3},
    {"gmb", 9, 4},   {"p30", 12, 2},   {"tb3", 14, 1}, {"qtz", 10, 1}, {"zzz", 0, 0},
};

// Letters key by key; Chinese as an input method commits it.
void type(QLineEdit *edit, const QString &text)
{
    if (lookupsearch::HasChinese(text)) {
        QInputMethodEvent committed;
        committed.setCommitString(text);
        QApplication::sendEvent(edit, &committed);
    } else {
        QTest::keyClicks(edit, text);
    }
}

} // namespace

class TestMaterialCell : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerBillWindows(); }
    void entryCodePicksItsSpecification_data();
    void entryCodePicksItsSpecification();
    void typedFiguresKeptAsTyped_data() { entryCodePicksItsSpecification_data(); }
    void typedFiguresKeptAsTyped();

private:
    // The bill window of the row's class over the row's backend, shown with a new line whose
    // cells its grid edits; null when it could not be shown.
    std::unique_ptr<BillWindow> shownWithNewLine();

    ServersByBackend<MaterialBillServer> m_servers;
};

void TestMaterialCell::entryCodePicksItsSpecification_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<QString>("windowClass");
    for (TestServer::Backend b : TestServer::backends())
        for (const char *windowClass : billWindows)
            QTest::addRow("%s %s", qPrintable(TestServer::backendName(b)), windowClass)
                << b << QString::fromLatin1(windowClass);
}

std::unique_ptr<BillWindow> TestMaterialCell::shownWithNewLine()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(QString, windowClass);
    WindowRequest request;
    request.data = m_servers.of(backend).data.get();
    std::unique_ptr<BillWindow> w(
        dynamic_cast<BillWindow *>(WindowRegistry::create(windowClass, request)));
    if (!w)
        return w;
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    if (!QTest::qWaitForWindowExposed(w.get()))
        return {};
    w->bill().addLine();
    w->QLDBGrid1->setFocus();
    return w;
}

void TestMaterialCell::entryCodePicksItsSpecification()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(QString, windowClass);
    ShownMessages boxes;
    const std::unique_ptr<BillWindow> w = shownWithNewLine();
    QVERIFY(w);
    DataSet &lines = w->bill().ADO_mx();
    TQLDBGrid *grid = w->QLDBGrid1;
    grid->SetSelectedIndex(0);
    grid->ShowEditor();
    TQLDBLookupComboBox *box = w->materialBox;
    QCOMPARE(grid->ShownCustomControl(), static_cast<QWidget *>(box));
    QLineEdit *edit = box->EditPart();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(edit));
    Field *specification = lines.fieldByName(QStringLiteral("clgg_bh"));

    for (const Typed &c : typedCases) {
        const QString typed = QString::fromUtf8(c.text);
        specification->clear();
        edit->clear();
        type(edit, typed);
        QVERIFY2(box->ListVisible(), c.text);
        QCOMPARE(box->TypedMatches(), c.fitting);
        if (c.highlighted)
            QCOMPARE(box->PopupList()->KeyValue().toInt(), c.highlighted);
        QTest::keyClick(edit, Qt::Key_Return);
        if (c.fitting == 1) {
            QVERIFY2(!box->ListVisible(), c.text);
            QCOMPARE(specification->asInteger(), c.highlighted);
            continue;
        }
        // Nothing taken silently: the list stays open and the prompt says why.
        QVERIFY2(box->ListVisible(), c.text);
        QVERIFY2(specification->isNull(), c.text);
        QVERIFY(box->PromptVisible());
        QVERIFY2(box->PromptText().startsWith(u'"' + typed + u'"'), qPrintable(box->PromptText()));
        QTest::keyClick(edit, Qt::Key_Return);
        if (!c.fitting) {
            QVERIFY(specification->isNull());
            QTest::keyClick(edit, Qt::Key_Escape);
            continue;
        }
        // Looked at, the highlighted one is taken.
        QVERIFY(!box->ListVisible());
        QCOMPARE(specification->asInteger(), c.highlighted);
    }

    // A move in the list is the operator's own choice: one Enter takes it.
    specification->clear();
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("gg"));
    QTest::keyClick(edit, Qt::Key_Down);
    QTest::keyClick(edit, Qt::Key_Return);
    QVERIFY(!box->ListVisible());
    QCOMPARE(specification->asInteger(), 3); // GG3, after GG15
    QCOMPARE(boxes.texts, QStringList());

    // The open list on "gg" after an Enter, for a look by eye.
    if (windowClass == u"TFormFld") {
        const ScreenshotFolder screenshots;
        const QString name =
            QStringLiteral("material-cell-%1").arg(TestServer::backendName(backend));
        edit->clear();
        QTest::keyClicks(edit, QStringLiteral("gg"));
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(w->grab().save(QDir(screenshots.path()).filePath(name + QStringLiteral(".png"))));
        QVERIFY(box->PopupList()->grab().save(
            QDir(screenshots.path()).filePath(name + QStringLiteral("-list.png"))));
        QVERIFY(box->PromptWindow()->grab().save(
            QDir(screenshots.path()).filePath(name + QStringLiteral("-prompt.png"))));
        QTest::keyClick(edit, Qt::Key_Escape);
    }
}

// Every figure an operator types into a line (pieces, counted pieces, a fee, a unit price) is
// kept as typed, to the four places of its column, and its cell shows it as its kind shows it:
// grouped, every place typed.
void TestMaterialCell::typedFiguresKeptAsTyped()
{
    ShownMessages boxes;
    const std::unique_ptr<BillWindow> w = shownWithNewLine();
    QVERIFY(w);
    DataSet &lines = w->bill().ADO_mx();
    lines.fieldByName(QStringLiteral("clgg_bh"))->setInteger(1);
    TQLDBGrid *grid = w->QLDBGrid1;
    const struct {
        const char *typed, *stored, *shown;
    } cases[]{{"1234.5678", "1234.5678", "1,234.5678"}, {"2.5", "2.5", "2.5"}, {"7", "7", "7"}};
    int typedInto = 0;
    for (int i = 0; i < grid->Columns().Count(); ++i) {
        TQLColumn &column = *grid->Columns().GetColumn(i);
        Field *field = lines.findField(column.FieldName());
        if (column.ReadOnly() || !field || field->kind() != FieldKind::Data ||
            field->type() != FieldType::Decimal)
            continue;
        ++typedInto;
        QVERIFY2(field->figure() != Figure::None, qPrintable(field->name()));
        for (const auto &c : cases) {
            grid->SetSelectedIndex(i);
            grid->ShowEditor();
            QLineEdit *edit = grid->InplaceEditor()->LineEdit();
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(edit));
            edit->selectAll();
            QTest::keyClicks(edit, QString::fromLatin1(c.typed));
            // What Enter writes before it moves on, the line left where it is.
            QVERIFY(grid->HideEditor());
            const QString what = field->name() + u' ' + QLatin1String(c.typed);
            QVERIFY2(field->asDecimal() == *Decimal::parse(QString::fromLatin1(c.stored)),
                     qPrintable(what + u' ' + field->asDecimal().toString()));
            QCOMPARE(grid->model()->index(lines.recNo(), i).data().toString(),
                     QString::fromLatin1(c.shown));
        }
    }
    QVERIFY(typedInto > 0);
    QCOMPARE(boxes.texts, QStringList());
}

QINTRA_TEST(TestMaterialCell)
#include "tst_materialcell.moc"
