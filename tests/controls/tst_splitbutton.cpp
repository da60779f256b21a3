#include "splitbutton.h"
#include "testregistry.h"

#include <QMenu>
#include <QSignalSpy>
#include <QTest>

// A click on the caption runs the button's command, a click on the arrow (or Alt+Down)
// opens the menu without it; a button without a menu is clicked everywhere.
class TestSplitButton : public QObject
{
    Q_OBJECT

private slots:
    void captionClicksArrowOpens();
    void withoutMenuEveryPartClicks();
};

void TestSplitButton::captionClicksArrowOpens()
{
    SplitButton button(QStringLiteral("打印"));
    const int plainWidth = button.sizeHint().width();
    auto &menu = *new QMenu(&button); // the button's own, as a window gives it
    menu.addAction(QStringLiteral("报表设计"));
    button.setDropDownMenu(&menu);
    QVERIFY(button.sizeHint().width() > plainWidth);
    button.resize(button.sizeHint());
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QSignalSpy clicked(&button, &QPushButton::clicked);

    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(6, button.height() / 2));
    QCOMPARE(clicked.count(), 1);
    QVERIFY(!menu.isVisible());

    const QRect arrow = button.dropDownRect();
    QVERIFY(arrow.width() > 0 && arrow.right() == button.rect().right());
    // The press opens it, as a press opens every drop-down.
    QTest::mousePress(&button, Qt::LeftButton, {}, arrow.center());
    QTRY_VERIFY(menu.isVisible());
    QVERIFY(button.isDown());
    menu.hide();
    QVERIFY(!button.isDown());
    QCOMPARE(clicked.count(), 1);

    QTest::keyClick(&button, Qt::Key_Down, Qt::AltModifier);
    QTRY_VERIFY(menu.isVisible());
    menu.hide();
    QCOMPARE(clicked.count(), 1);
}

void TestSplitButton::withoutMenuEveryPartClicks()
{
    SplitButton button(QStringLiteral("打印"));
    button.resize(button.sizeHint());
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QVERIFY(button.dropDownRect().isEmpty());
    QSignalSpy clicked(&button, &QPushButton::clicked);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(button.width() - 3, button.height() / 2));
    QCOMPARE(clicked.count(), 1);
}

QINTRA_TEST(TestSplitButton)
#include "tst_splitbutton.moc"
