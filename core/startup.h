#pragma once

#include "appconfig.h"

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
class Tdata;

// The start of the main program up to the moment its main window waits for the login: the
// report folder, Config.dat, the connection to the application server with the central
// version check and the news lines, the schema upgrade and the company settings. Holds no
// widget; the main window makes one, calls Run() while it is created and keeps it for the
// news lines, the configuration and the exit question.
class Startup
{
public:
    // The version this program carries; a greater central "VERSION" starts the updater.
    static constexpr int ProgramVersion = 20120009;

    // Starts a program detached, without arguments; false when it could not be started.
    using ProcessStarter = std::function<bool(const QString &program)>;

    // `programFolder`: where the program, Config.dat, print.ini, the updater and the report
    // folder lie.
    Startup(Tdata &data, const QString &programFolder);

    // The creation sequence: ReportDir, ReadConfig, ConnectAppServer, UpgradeDatabase,
    // LoadCompanySettings. False when the program must end (its message was shown, if any),
    // and for a trial, which ends where the server would first be asked.
    bool Run(QWidget *parent = nullptr);

    // The updater's trial of a new program: Run goes through every step before the server is
    // asked, and ReadConfig reads Config.dat without making or changing it.
    void setTrial() { m_trial = true; }
    // The trial went through every step before the server.
    bool trialPassed() const { return m_trialPassed; }

    // Tmain.ReadConfig: reads or creates Config.dat; the Config.dat option dqzf goes into the
    // company settings.
    void ReadConfig(QWidget *parent = nullptr);
    // Tmain.ConnectAppServer: connects RADO, checks the central version, reads the news lines.
    // False means the program must end: a message was shown, or the updater was started.
    bool ConnectAppServer(QWidget *parent = nullptr);
    // Tmain.LoadCompanySettings: the settings row into Tdata::companySettings() and the global
    // report variables "公司名称", "公司地址", "联系电话", "开票人". Also called after the
    // company settings dialog saves.
    void LoadCompanySettings();

    // The question before the main window closes; true: the program ends.
    bool ConfirmExit(QWidget *parent = nullptr);

    // The updater beside the program, started detached without arguments ("upgrade").
    static QString updaterPath(const QString &programFolder);
    static bool StartUpdater(const QString &programFolder);
    void setProcessStarter(ProcessStarter starter) { m_starter = std::move(starter); }

    static QString connectionFailureMessage();
    static QString exitQuestion();

    QString programFolder() const { return m_folder; }
    const AppConfig &config() const { return m_config; }
    bool updaterStarted() const { return m_updaterStarted; }

    // Lines of the central "NEWS" rows, in the order the server returned them, and the index
    // of the line the news ticker shows next.
    QStringList NewsList;
    int NewsIndex = 0;
    // The next news line for the ticker; empty when there are none.
    QString nextNewsLine();

private:
    Tdata &m_data;
    QString m_folder;
    AppConfig m_config;
    ProcessStarter m_starter;
    bool m_updaterStarted = false;
    bool m_trial = false;
    bool m_trialPassed = false;
};
