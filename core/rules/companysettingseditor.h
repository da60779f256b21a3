#pragma once

#include "statementsave.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class DataModule;

// One edited setting of the company row: its column, where the dialog shows it and how.
struct CompanySettingField {
    enum class Kind { Text, Number, Integer, Choice };
    // The table of fields lists only what each field needs; the rest keeps its default.
    CompanySettingField(const QString &column, int tab, const QString &caption,
                        Kind kind = Kind::Text, const QStringList &choices = {},
                        const QString &note = {})
        : column(column), tab(tab), caption(caption), kind(kind), choices(choices), note(note)
    {
    }
    QString column;
    int tab = 0;
    QString caption;
    Kind kind = Kind::Text;
    QStringList choices; // Choice: the item texts, the stored value is the item's index
    QString note;        // the unit or remark shown after the editor
};

// The values the dialog edits: texts of the text and number columns, item indices of the
// choices, the rent-increase start rule (tzqsrq) and Config.dat's dqzf.
struct CompanySettingValues {
    QHash<QString, QString> texts;
    QHash<QString, int> choices;
    int raiseStartRule = 0;
    int deductRentOnExcessReturn = 0;
};

// The company settings without the dialog: which columns of gs_tz it edits, reading them, and
// the save. Rates are fractions, shown and taken as stored.
class CompanySettingsEditor
{
public:
    // `programFolder` holds Config.dat.
    CompanySettingsEditor(DataModule &data, const QString &programFolder);

    static const QList<CompanySettingField> &fields();
    static QStringList tabCaptions();

    // The row and Config.dat's dqzf (a missing Config.dat is created first, with dqzf 0).
    // A tzqsrq other than 0 or 1 reads as 0. Server failures are thrown.
    CompanySettingValues load();

    // One transaction for the row; Config.dat is written inside it and put back when the
    // commit fails. Only after the commit do the program's copies change: `reload` is called
    // (the main window reloads the settings row) and dqzf is set. Answers an empty text, or
    // the error, in which case neither the database, Config.dat nor the copies changed.
    QString save(const CompanySettingValues &values, const std::function<void()> &reload);
    // The dialog closes unsaved: where a save of it may have been stored (its answer was lost),
    // the program takes what is stored, read back from the company (`reload`), and Config.dat
    // keeps the dqzf of the save the row shows was stored. Server failures are thrown.
    void restoreStored(const std::function<void()> &reload);

    static QString notANumberMessage(const QString &caption);
    static QString notAWholeNumberMessage(const QString &caption);

private:
    // The row's values as stored, without Config.dat.
    CompanySettingValues stored();
    // Whether `values` are what `stored` holds, each field read as its kind.
    static bool storedAs(const CompanySettingValues &values, const CompanySettingValues &stored);

    DataModule &m_data;
    QString m_folder;
    int m_companyId = 0;
    StatementSave m_save;
    // What the saves whose answer was lost wrote, since the last save known to be stored.
    QList<CompanySettingValues> m_mayBeStored;
};
