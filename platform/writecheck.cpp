#include "writecheck.h"

#include "checkedbuild.h"
#include "sqlwords.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace writecheck
{

namespace
{

// Where a watched connection stands: the depth of the save scopes and of the upkeep scopes open
// on it, and which outermost save its statements belong to.
struct Watched {
    int saving = 0;
    int upkeep = 0;
    quint64 save = 0;
};

// The watched connections. One table for every thread, never destroyed, as the connections of a
// test's static servers outlive it.
struct Registry {
    QMutex lock;
    QHash<const RemoteConnection *, Watched> watched;
    quint64 saves = 0;
    std::function<void(const QString &write)> refusal;
    std::function<void(const Take &take)> takeHeard;
    QString logFile;
};

Registry &registry()
{
    static Registry *const watched = new Registry;
    return *watched;
}

bool &checkOn()
{
    static bool on = checkedBuild();
    return on;
}

template <class Change> void change(const RemoteConnection &connection, Change changeIt)
{
    Registry &r = registry();
    const QMutexLocker locker(&r.lock);
    const auto it = r.watched.find(&connection);
    if (it != r.watched.end())
        changeIt(r, *it);
}

// Where `connection` stands, when it is watched.
std::optional<Watched> watchedAs(const RemoteConnection &connection)
{
    Registry &r = registry();
    const QMutexLocker locker(&r.lock);
    const auto it = r.watched.constFind(&connection);
    return it == r.watched.cend() ? std::nullopt : std::optional<Watched>(*it);
}

// A copy of one of the registry's listeners, called outside its lock.
template <class Listener> Listener heardBy(Listener Registry::*listener)
{
    Registry &r = registry();
    const QMutexLocker locker(&r.lock);
    return r.*listener;
}

// The words that make a statement a write wherever they stand in it.
const QSet<QString> &writingWords()
{
    static const QSet<QString> words{
        QStringLiteral("insert"),
        QStringLiteral("delete"),
        QStringLiteral("merge"),
        QStringLiteral("upsert"),
        QStringLiteral("create"),
        QStringLiteral("alter"),
        QStringLiteral("drop"),
        QStringLiteral("truncate"),
        QStringLiteral("grant"),
        QStringLiteral("revoke"),
        QStringLiteral("copy"),
        QStringLiteral("vacuum"),
        QStringLiteral("reindex"),
        QStringLiteral("analyze"),
        QStringLiteral("attach"),
        QStringLiteral("detach"),
        QStringLiteral("refresh"),
        QStringLiteral("cluster"),
        // a select into a new table
        QStringLiteral("into"),
        // a procedure called by statement: what it does is not known here
        QStringLiteral("call"),
        QStringLiteral("exec"),
        QStringLiteral("execute"),
    };
    return words;
}

// Functions that write when called: a sequence drawn or set.
const QSet<QString> &writingCalls()
{
    static const QSet<QString> calls{QStringLiteral("nextval"), QStringLiteral("setval")};
    return calls;
}

// A request as the log and a test hear it.
QString named(Request request, const QString &what)
{
    return request == Request::Procedure ? QStringLiteral("procedure %1").arg(what)
                                         : QStringLiteral("whole company: %1").arg(what);
}

// A shipped program's note of a write beside the save, added to its log file with the time.
// The file is never opened through a link, which could point the program's writes elsewhere.
void note(const QString &line)
{
    const QString path = heardBy(&Registry::logFile);
    qWarning("%s", qPrintable(line));
    if (path.isEmpty())
        return;
    const QFileInfo file(path);
    if (!QDir().mkpath(file.absolutePath()) || QFileInfo(file.absolutePath()).isSymLink()) {
        qWarning("the log file %s cannot be written", qPrintable(path));
        return;
    }
    // The open itself refuses a link in the file's place, whenever it was put there.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    QFile log;
    if (fd < 0 ||
        !log.open(fd, QIODevice::Append | QIODevice::Text, QFileDevice::AutoCloseHandle)) {
        qWarning("the log file %s cannot be written: %s", qPrintable(path),
                 fd < 0 ? std::strerror(errno) : qPrintable(log.errorString()));
        if (fd >= 0)
            ::close(fd);
        return;
    }
    log.write(QStringLiteral("%1 %2\n")
                  .arg(QDateTime::currentDateTime().toString(Qt::ISODate), line)
                  .toUtf8());
}

// A write sent outside where it may be sent: stopped in a checked build (or heard by a test),
// noted in the log file and let through in a shipped one.
void refuse(const QString &write)
{
    const auto refusal = heardBy(&Registry::refusal);
    if (!checkOn()) {
        note(QStringLiteral("a write is sent outside a save's transaction: %1")
                 .arg(QString(write).replace(u'\n', u' ')));
        return;
    }
    if (refusal)
        refusal(write);
    else
        qFatal("a write is sent outside a save's transaction: %s", qPrintable(write));
}

} // namespace

void watch(const RemoteConnection &connection)
{
    Registry &r = registry();
    const QMutexLocker locker(&r.lock);
    r.watched.insert(&connection, Watched{});
}

void unwatch(const RemoteConnection &connection)
{
    Registry &r = registry();
    const QMutexLocker locker(&r.lock);
    r.watched.remove(&connection);
}

Saving::Saving(const RemoteConnection &connection) : m_connection(connection)
{
    change(m_connection, [](Registry &r, Watched &w) {
        if (w.saving++ == 0)
            w.save = ++r.saves;
    });
}

Saving::~Saving()
{
    change(m_connection, [](Registry &, Watched &w) { --w.saving; });
}

Upkeep::Upkeep(const RemoteConnection &connection) : m_connection(connection)
{
    change(m_connection, [](Registry &, Watched &w) { ++w.upkeep; });
}

Upkeep::~Upkeep()
{
    change(m_connection, [](Registry &, Watched &w) { --w.upkeep; });
}

namespace
{

// The keyword at `i` of `words`, or an empty text where there is none (a quoted name is none).
QString keywordAt(const QList<sqlwords::Word> &words, qsizetype i)
{
    return i >= 0 && i < words.size() && !words.at(i).quoted ? words.at(i).text : QString();
}

// Whether the "update" at `i` ends a select's locking clause ("for update", "for no key
// update"), which locks the rows read and writes nothing: the clause stands where the select
// ends, so only another clause of the select's end, or nothing, follows it. Any other word after
// it ("update dw set", also after a name called "for" or "key") is a write.
bool locksRowsRead(const QList<sqlwords::Word> &words, qsizetype i)
{
    const bool forUpdate = keywordAt(words, i - 1) == u"for";
    const bool forNoKeyUpdate = keywordAt(words, i - 1) == u"key" &&
                                keywordAt(words, i - 2) == u"no" &&
                                keywordAt(words, i - 3) == u"for";
    if (!forUpdate && !forNoKeyUpdate)
        return false;
    static const QSet<QString> endOfSelect{QStringLiteral("of"),    QStringLiteral("nowait"),
                                           QStringLiteral("skip"),  QStringLiteral("for"),
                                           QStringLiteral("limit"), QStringLiteral("offset")};
    return i + 1 == words.size() || endOfSelect.contains(keywordAt(words, i + 1));
}

} // namespace

bool writes(const QString &sql)
{
    const QList<sqlwords::Word> words = sqlwords::of(sql);
    for (qsizetype i = 0; i < words.size(); ++i) {
        const sqlwords::Word &word = words.at(i);
        // A quoted name never is a keyword, but a function called by it is called all the same.
        if (writingCalls().contains(word.text) && word.called)
            return true;
        if (word.quoted)
            continue;
        if (writingWords().contains(word.text))
            return true;
        if (word.text == u"update" && !locksRowsRead(words, i))
            return true;
        // A comment stored on a table or column ("comment on") changes the schema.
        if (word.text == u"comment" && keywordAt(words, i + 1) == u"on")
            return true;
        // replace(...) is a function of texts; "replace into" writes.
        if (word.text == u"replace" && !word.called)
            return true;
        // An anonymous block of PostgreSQL, and a setting SQLite may write to the file.
        if (i == 0 && (word.text == u"do" || word.text == u"pragma"))
            return true;
    }
    return false;
}

QString takenTable(const QString &sql)
{
    static const QRegularExpression take(
        QStringLiteral("^\\s*update\\s+(\\w+)\\s+set\\s+(\\w+)\\s*=\\s*(\\w+)\\s*(?:where\\b|$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = take.match(sql);
    return m.hasMatch() && m.captured(2).compare(m.captured(3), Qt::CaseInsensitive) == 0
               ? m.captured(1).toLower()
               : QString();
}

void check(const RemoteConnection &connection, const QString &sql)
{
    const std::optional<Watched> where = watchedAs(connection);
    if (!where)
        return;
    if (where->saving > 0) {
        if (!checkOn())
            return;
        const auto takeHeard = heardBy(&Registry::takeHeard);
        if (const QString table = takeHeard ? takenTable(sql) : QString(); !table.isEmpty())
            takeHeard({where->save, table});
        return;
    }
    if (writes(sql))
        refuse(sql);
}

void check(const RemoteConnection &connection, Request request, const QString &what)
{
    const std::optional<Watched> where = watchedAs(connection);
    if (!where)
        return;
    // A procedure is a save's statement; a change of the whole company is the upkeep's alone.
    const bool mayWrite = request == Request::Procedure ? where->saving > 0 : where->upkeep > 0;
    if (!mayWrite)
        refuse(named(request, what));
}

void setChecked(bool on)
{
    checkOn() = on;
}

void setRefusal(std::function<void(const QString &write)> refusal)
{
    Registry &r = registry();
    const QMutexLocker locker(&r.lock);
    r.refusal = std::move(refusal);
}

void setLogFile(const QString &path)
{
    Registry &r = registry();
    const QMutexLocker locker(&r.lock);
    r.logFile = path;
}

QString logFileIn(const QString &programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("log/writes.log"));
}

void setTakeHeard(std::function<void(const Take &take)> heard)
{
    Registry &r = registry();
    const QMutexLocker locker(&r.lock);
    r.takeHeard = std::move(heard);
}

} // namespace writecheck
