/*
 * Runs the main program's start-up in the order Run sets: report folder, configuration, connection
 * with the central version and news check, schema upgrade, DocumentSave::prune, and company
 * settings. When a connection, version or settings step fails, its message is shown and Run
 * answers false, so the caller ends the program; a trial stops before the server is asked. Central
 * values come from one parameterised query, one string per returned row. The object keeps the news
 * lines for the title-bar ticker, which nextNewsLine walks round.
 */
#include "startup.h"

#include "credentialcipher.h"
#include "documentsave.h"
#include "messages.h"
#include "tdata.h"

#include <QDir>
#include <QProcess>

namespace
{

// The maker's central table, as the application server shows it to every company.
const char CentralValue[] = "select variablevalue from tavo.init where variablename = :name";

// The name is bound as a parameter; rows come back in server order, and the list is empty when
// none match. Whatever the query throws goes to the caller.
QStringList centralValues(RemoteConnection &connection, const QString &name)
{
    const ResultSet r =
        connection.query(QString::fromLatin1(CentralValue), {{QStringLiteral("name"), name}});
    QStringList values;
    for (int row = 0; row < r.rows.size(); ++row)
        values << r.value(row, QStringLiteral("variablevalue")).toString();
    return values;
}

} // namespace

Startup::Startup(Tdata &data, const QString &programFolder) : m_data(data), m_folder(programFolder)
{
}

QString Startup::connectionFailureMessage()
{
    return QStringLiteral("尊敬的用户您好，本系统没有正常启动，请检查一下原因:\n"
                          "1、请检查您的网络是否连接正常，是否能正常登陆互联网");
}

QString Startup::exitQuestion()
{
    return QStringLiteral("确实要退出Qintra建筑租赁管理系统吗？");
}

bool Startup::Run(QWidget *parent)
{
    m_data.setReportDir(QDir(m_folder).filePath(QStringLiteral("report")) + u'/');
    ReadConfig(parent);
    // A trial has read the configuration without creating it and stops here, before any server
    // call.
    if (m_trial) {
        m_trialPassed = true;
        return false;
    }
    if (!ConnectAppServer(parent))
        return false;
    // The upgrade reports through message boxes over `parent` and does not stop the start-up.
    m_data.UpgradeDatabase(parent);
    DocumentSave::prune(m_data);
    try {
        LoadCompanySettings();
    } catch (const RemoteError &error) {
        Messages::show(parent, error.message(), Messages::Icon::Error);
        m_data.RADO().close();
        return false;
    }
    return true;
}

void Startup::ReadConfig(QWidget *)
{
    const CredentialCipher cipher(ProgramSettings(m_folder).cipherKey());
    // A file that cannot be created leaves empty connection values, which the connection
    // step reports with the file's name.
    m_config = AppConfig::ReadConfig(m_folder, cipher, nullptr,
                                     m_trial ? AppConfig::Missing::LeaveAlone
                                             : AppConfig::Missing::Create);
    m_data.companySettings().DeductRentOnExcessReturn = m_config.DeductRentOnExcessReturn;
}

bool Startup::ConnectAppServer(QWidget *parent)
{
    // Reset first, so a repeated call starts with no news and the updater flag clear.
    NewsList.clear();
    NewsIndex = 0;
    m_updaterStarted = false;
    // An empty or mistyped port is told as such, naming the file and the key, rather than
    // as a network failure.
    const QString problem = m_config.connectionProblem();
    if (!problem.isEmpty()) {
        Messages::show(parent, problem, Messages::Icon::Warning);
        return false;
    }
    RemoteConnection &rado = m_data.RADO();
    try {
        rado.open(m_config.connectionOptions());
    } catch (const NoAnswerInTime &late) {
        Messages::error(parent, late.message());
        return false;
    } catch (const RemoteError &) {
        Messages::show(parent, connectionFailureMessage());
        return false;
    }
    try {
        // A missing VERSION row leaves isNumber false, as does text that is not a number; both are
        // thrown and reported as a connection failure. For example, " 20120010 " trims to
        // 20120010, which is greater than 20120009, so the updater starts.
        const QStringList version = centralValues(rado, QStringLiteral("VERSION"));
        bool isNumber = false;
        const qint64 newest =
            version.isEmpty() ? 0 : version.first().trimmed().toLongLong(&isNumber);
        if (!isNumber)
            throw RemoteError(QStringLiteral("VERSION"));
        // An equal or older central version lets the start-up go on.
        if (newest > ProgramVersion) {
            // The updater replaces the program: nothing of this run may hold on to it.
            rado.close();
            m_updaterStarted = true;
            // An injected starter replaces the real process start; either way its result is
            // ignored and Run answers false.
            if (m_starter)
                m_starter(updaterPath(m_folder));
            else
                StartUpdater(m_folder);
            return false;
        }
        // News is read only once the version check has passed.
        NewsList = centralValues(rado, QStringLiteral("NEWS"));
    } catch (const RemoteError &) {
        rado.close();
        Messages::show(parent, connectionFailureMessage());
        return false;
    }
    return true;
}

void Startup::LoadCompanySettings()
{
    CompanySettings &settings = m_data.companySettings();
    settings.load(m_data.RADO());
    m_data.reports().setCompanyVariables(settings.CompanyName, settings.CompanyAddress,
                                         settings.CompanyPhone, m_data.loginState().CurUserName);
}

bool Startup::ConfirmExit(QWidget *parent)
{
    // Only Yes closes the temporary connection and lets the program end.
    if (Messages::show(parent, exitQuestion(), Messages::Icon::Question,
                       Messages::Buttons::YesNo) != Messages::Answer::Yes)
        return false;
    m_data.ADO_temp().close();
    return true;
}

QString Startup::updaterPath(const QString &programFolder)
{
#ifdef Q_OS_WIN
    const QString name = QStringLiteral("upgrade.exe");
#else
    const QString name = QStringLiteral("upgrade");
#endif
    return QDir(programFolder).filePath(name);
}

bool Startup::StartUpdater(const QString &programFolder)
{
    // No arguments and nothing else passes between the two programs; a failed start is not
    // reported: the program ends either way.
    return QProcess::startDetached(updaterPath(programFolder), {});
}

QString Startup::nextNewsLine()
{
    // An empty list gives an empty line and leaves the index alone.
    if (NewsList.isEmpty())
        return QString();
    // An index out of range restarts at 0: with 3 lines the ticker shows 0, 1, 2, then 0 again,
    // since the index advances after each read.
    if (NewsIndex < 0 || NewsIndex >= NewsList.size())
        NewsIndex = 0;
    return NewsList.at(NewsIndex++);
}
