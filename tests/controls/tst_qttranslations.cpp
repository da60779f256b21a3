/*
 * Installs the Chinese translations of Qt's own texts into the running application and checks that
 * standard buttons and a non-native save dialog show Chinese labels. It then removes and deletes
 * the translators, so later tests in the same process see Qt's untranslated texts.
 */
#include "qttranslations.h"
#include "testregistry.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

// The program shows Qt's own buttons and dialogs in Chinese.
class TestQtTranslations : public QObject
{
    Q_OBJECT

private slots:
    void qtTextsInChinese();
};

void TestQtTranslations::qtTextsInChinese()
{
    const QList<QTranslator *> installed = qttranslations::installChinese(*qApp);
    // Exactly one translator is expected to load.
    QCOMPARE(installed.size(), 1);
    {
        // The widgets live in this block, so they are gone before the translators are removed.
        QDialogButtonBox buttons(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
        QCOMPARE(buttons.button(QDialogButtonBox::Save)->text(), QStringLiteral("保存"));
        QFileDialog save(nullptr, QString(), QString(), QStringLiteral("PDF (*.pdf)"));
        // Non-native, so the labels come from Qt's own translated dialog rather than from the
        // platform.
        save.setOption(QFileDialog::DontUseNativeDialog);
        save.setAcceptMode(QFileDialog::AcceptSave);
        QCOMPARE(save.labelText(QFileDialog::Reject), QStringLiteral("取消"));
        QCOMPARE(save.labelText(QFileDialog::FileName), QStringLiteral("文件名称(&N)："));
    }
    // The other tests of this program read Qt's texts as they are.
    for (QTranslator *translator : installed) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

QINTRA_TEST(TestQtTranslations)
#include "tst_qttranslations.moc"
