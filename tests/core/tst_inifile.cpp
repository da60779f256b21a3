/*
 * Tests the INI reader and writer against files placed in a fresh temporary directory for each
 * test. Most tests GBK-encode their text into test.ini through writeIni and build an IniFile on
 * that path. They then read values back, or write one value and save, and compare the results or
 * the raw file bytes read back through textfiles. The data-driven slots pair a _data function that
 * builds named rows with a body that fetches them.
 */
#include "gbk.h"
#include "inifile.h"
#include "testregistry.h"
#include "textfiles.h"

#include <QTemporaryDir>
#include <QTest>

// Qt runs each private slot as a test function, and init runs before every one of them.
class TestIniFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void readString_data();
    void readString();
    void readInteger_data();
    void readInteger();
    void readFloat_data();
    void readFloat();
    void orderAsWritten();
    void writeKeepsTheRest_data();
    void writeKeepsTheRest();
    void gbkOnDisk();
    void missingFileIsEmpty();

private:
    QString writeIni(const QString &text);

    // init replaces this before each test, so the previous directory is destroyed and its files go
    // with it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestIniFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Every call writes the same file name, so a second call in one test overwrites the first.
QString TestIniFile::writeIni(const QString &text)
{
    const QString path = m_dir->filePath(QStringLiteral("test.ini"));
    textfiles::write(path, gbk::encode(text));
    return path;
}

void TestIniFile::readString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    // The text holds odd cases on purpose: padded names, quotes, a line without an equals sign,
    // and two sections whose names differ only in case.
    const QString file = QStringLiteral("[DataBase]\r\n"
                                        "  DeviceName =  PC01 \t\r\n"
                                        "Quoted=\"  spaced  \"\r\n"
                                        "Single='x'\r\n"
                                        "Half=\"open\r\n"
                                        "Empty=\r\n"
                                        "NoEquals\r\n"
                                        "Semi=a;b\r\n"
                                        "[AppServer]\r\n"
                                        "AppAddr=10.0.0.1\r\n"
                                        "[appserver]\r\n"
                                        "AppAddr=shadowed\r\n"
                                        "Later=only in the second\r\n"
                                        "[癩表]\r\n"
                                        "乕名=值]\r\n");
    // The lambda captures file by reference, so every row shares the same INI text.
    auto row = [&](const char *name, const char *section, const char *key, const char *expected) {
        QTest::newRow(name) << file << QString::fromUtf8(section) << QString::fromUtf8(key)
                            << QString::fromUtf8(expected);
    };
    row("trimmed", "DataBase", "DeviceName", "PC01");
    row("case of names ignored", "DATABASE", "devicename", "PC01");
    row("double quotes removed", "DataBase", "Quoted", "  spaced  ");
    row("single quotes removed", "DataBase", "Single", "x");
    row("one quote kept", "DataBase", "Half", "\"open");
    row("empty value", "DataBase", "Empty", "");
    row("semicolon is text", "DataBase", "Semi", "a;b");
    // The value "default" stands for "not found", and readString derives the expected hasKey
    // result from it, so no real value may equal it.
    row("no equals sign is no key", "DataBase", "NoEquals", "default");
    row("first equal section wins", "AppServer", "AppAddr", "10.0.0.1");
    row("second equal section unseen", "AppServer", "Later", "default");
    row("missing key", "AppServer", "AppPort", "default");
    row("missing section", "接管费", "clmc", "default");
    // The closing bracket at the end of the value must stay part of the value, and the multi-byte
    // section name must still be matched.
    row("GBK bytes like brackets", "癩表", "乕名", "值]");
}

void TestIniFile::readString()
{
    QFETCH(QString, text);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    const IniFile ini(writeIni(text));
    QCOMPARE(ini.readString(section, key, QStringLiteral("default")), expected);
    // hasKey should be true exactly when the row expects a value other than "default".
    QCOMPARE(ini.hasKey(section, key), expected != QLatin1String("default"));
}

void TestIniFile::readInteger_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("number") << "12" << 12;
    QTest::newRow("blanks around") << "  -7 " << -7;
    QTest::newRow("plus sign") << "+5" << 5;
    QTest::newRow("leading number") << "12abc" << 12;
    // Parsing takes the leading integer and stops at the first character that is not a digit, so
    // "12abc" gives 12 and "3.9" gives 3.
    QTest::newRow("stops at point") << "3.9" << 3;
    QTest::newRow("garbage") << "abc" << 99;
    QTest::newRow("sign only") << "-" << 99;
    QTest::newRow("empty") << "" << 99;
    QTest::newRow("largest") << "2147483647" << 2147483647;
    QTest::newRow("smallest") << "-2147483648" << int(-2147483648LL);
    // One past the largest int falls back to the default 99 instead of wrapping around.
    QTest::newRow("too large") << "2147483648" << 99;
    QTest::newRow("far too large") << "99999999999999999999" << 99;
}

void TestIniFile::readInteger()
{
    QFETCH(QString, value);
    QFETCH(int, expected);
    const IniFile ini(writeIni(QStringLiteral("[s]\r\nk=%1\r\n").arg(value)));
    QCOMPARE(ini.readInteger(u"s", u"k", 99), expected);
    QCOMPARE(ini.readInteger(u"s", u"missing", 99), 99);
}

void TestIniFile::readFloat_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<double>("expected");
    QTest::newRow("decimal") << "228.94" << 228.94;
    QTest::newRow("negative") << " -2 " << -2.0;
    QTest::newRow("exponent") << "1.5e2" << 150.0;
    // Unlike readInteger, trailing text gives the default, so the whole trimmed value must be a
    // number.
    QTest::newRow("trailing text") << "1.5mm" << 9.5;
    QTest::newRow("comma") << "1,5" << 9.5;
    QTest::newRow("empty") << "" << 9.5;
    // A value that is not finite is refused and gives the default.
    QTest::newRow("not finite") << "inf" << 9.5;
}

void TestIniFile::readFloat()
{
    QFETCH(QString, value);
    QFETCH(double, expected);
    const IniFile ini(writeIni(QStringLiteral("[s]\r\nk=%1\r\n").arg(value)));
    QCOMPARE(ini.readFloat(u"s", u"k", 9.5), expected);
}

void TestIniFile::orderAsWritten()
{
    // The blank line after "a=2" belongs to section b, and section c has no keys at all.
    const IniFile ini(writeIni(QStringLiteral("[b]\r\nz=1\r\na=2\r\n\r\n[a]\r\nm=3\r\n[c]\r\n")));
    QCOMPARE(ini.sections(), QStringList({"b", "a", "c"}));
    // Section names are looked up without regard to case, and keys come back in file order, not
    // sorted.
    QCOMPARE(ini.keys(u"B"), QStringList({"z", "a"}));
    QCOMPARE(ini.keys(u"c"), QStringList());
    QVERIFY(ini.hasSection(u"c"));
    QVERIFY(!ini.hasSection(u"d"));
}

// Each write touches one line; the rest of the file stays byte for byte, line breaks included.
void TestIniFile::writeKeepsTheRest_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("after");
    const QString file = QStringLiteral("; site notes\r\n[DataBase]\r\nDQZF = 0\r\nother=x\r\n"
                                        "; end of db\r\n\r\n[AppServer]\r\nAppAddr=1.2.3.4\r\n");
    // The rewritten line keeps the key as the file spells it, "DQZF", but drops the spaces around
    // the equals sign.
    QTest::newRow("replace keeps the file's spelling")
        << file << "database"
        << "dqzf"
        << "1"
        << "; site notes\r\n[DataBase]\r\nDQZF=1\r\nother=x\r\n"
           "; end of db\r\n\r\n[AppServer]\r\nAppAddr=1.2.3.4\r\n";
    // The new key goes straight after "other=x", before the comment and the blank line that follow
    // it.
    QTest::newRow("new key after the section's last key")
        << file << "DataBase"
        << "var"
        << "MSDE"
        << "; site notes\r\n[DataBase]\r\nDQZF = 0\r\nother=x\r\nvar=MSDE\r\n"
           "; end of db\r\n\r\n[AppServer]\r\nAppAddr=1.2.3.4\r\n";
    QTest::newRow("new section at the end")
        << file << "接管费"
        << "clmc"
        << "钢管"
        << "; site notes\r\n[DataBase]\r\nDQZF = 0\r\nother=x\r\n"
           "; end of db\r\n\r\n[AppServer]\r\nAppAddr=1.2.3.4\r\n[接管费]\r\nclmc=钢管\r\n";
    // This file uses bare LF breaks, and the added line uses the same.
    QTest::newRow("line breaks kept as the file has them") << "[s]\na=1\n"
                                                           << "s"
                                                           << "b"
                                                           << "2"
                                                           << "[s]\na=1\nb=2\n";
    // The last line had no break, and the rewritten line gets CRLF, like the file's other lines.
    QTest::newRow("last line without break") << "[s]\r\na=1"
                                             << "s"
                                             << "a"
                                             << "2"
                                             << "[s]\r\na=2\r\n";
    // CR and LF each become one space, so "x\r\ny" is stored as "x  y" and the entry stays on one
    // line.
    QTest::newRow("value made one line") << "[s]\r\n"
                                         << "s"
                                         << "a"
                                         << "x\r\ny"
                                         << "[s]\r\na=x  y\r\n";
    QTest::newRow("empty section gets its first key") << "[s]\r\n[t]\r\n"
                                                      << "s"
                                                      << "a"
                                                      << "1"
                                                      << "[s]\r\na=1\r\n[t]\r\n";
}

void TestIniFile::writeKeepsTheRest()
{
    QFETCH(QString, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, after);
    const QString path = writeIni(before);
    IniFile ini(path);
    ini.writeString(section, key, value);
    QString error;
    QVERIFY2(ini.save(&error), qPrintable(error));
    // The comparison is on raw bytes, so any changed spacing or line break elsewhere in the file
    // fails the test.
    QCOMPARE(textfiles::read(path), gbk::encode(after));
    // replace changes value in place, after writeString has already used it, so the reread is
    // compared to the flattened form.
    QCOMPARE(IniFile(path).readString(section, key),
             value.replace(u'\r', u' ').replace(u'\n', u' '));
}

void TestIniFile::gbkOnDisk()
{
    const QString path = m_dir->filePath(QStringLiteral("gbk.ini"));
    IniFile ini(path);
    ini.writeString(u"接管费", u"clmc", QStringLiteral("钢管"));
    // The integer is stored as decimal text in the same section, after clmc.
    ini.writeInteger(u"接管费", u"is_js", 1);
    QVERIFY(ini.save());
    // A new file gets a section line and then its keys in the order written, each ending in CRLF.
    const QByteArray expected = QByteArray("[\xBD\xD3\xB9\xDC\xB7\xD1]\r\n"
                                           "clmc=\xB8\xD6\xB9\xDC\r\nis_js=1\r\n");
    QCOMPARE(textfiles::read(path), expected);
    const IniFile reread(path);
    QCOMPARE(reread.readString(u"接管费", u"clmc"), QStringLiteral("钢管"));
    QCOMPARE(reread.readInteger(u"接管费", u"is_js", 0), 1);
}

void TestIniFile::missingFileIsEmpty()
{
    const QString path = m_dir->filePath(QStringLiteral("absent.ini"));
    const IniFile ini(path);
    QCOMPARE(ini.sections(), QStringList());
    QCOMPARE(ini.readString(u"s", u"k", QStringLiteral("d")), QStringLiteral("d"));
    // Constructing and reading an absent file must not create it.
    QVERIFY(!QFile::exists(path));
    const IniFile unwritable(m_dir->filePath(QStringLiteral("no/such/folder/x.ini")));
    QString error;
    // Saving into a folder that does not exist fails and puts a message in error.
    QVERIFY(!unwritable.save(&error));
    QVERIFY(!error.isEmpty());
}

QINTRA_TEST(TestIniFile)
#include "tst_inifile.moc"
