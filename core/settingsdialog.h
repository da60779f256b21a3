#pragma once

#include "statementsave.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class Tdata;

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
    CompanySettingsEditor(Tdata &data, const QString &programFolder);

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

    static QString notANumberMessage(const QString &caption);
    static QString notAWholeNumberMessage(const QString &caption);

private:
    Tdata &m_data;
    QString m_folder;
    int m_companyId = 0;
    StatementSave m_save;
};

// The company settings dialog "套帐资料设置": the editors of CompanySettingsEditor's fields on
// four tabs. "保存" closes the dialog with 6 only when the save was committed; a failed save
// shows its error and the dialog stays. "取消" closes it with 7.
class TFormXtsz : public QDialog
{
    Q_OBJECT
public:
    // `reloadSettings` reads the settings row into the program when the dialog opens and after
    // a save (the main window's LoadCompanySettings); without it, the data module's copy.
    TFormXtsz(Tdata &data, const QString &programFolder, std::function<void()> reloadSettings = {},
              QWidget *parent = nullptr);

    // A refused save: nothing of it was kept, and the reason.
    static QString saveFailedMessage(const QString &reason);

    CompanySettingValues values() const;
    QWidget *editor(const QString &column) const { return m_editors.value(column); }
    QLineEdit *lineEdit(const QString &column) const;
    QComboBox *comboBox(const QString &column) const;

    QTabWidget *PageControl1 = nullptr;
    QButtonGroup *RadioGroup1 = nullptr; // "递增租费起算日期 "
    QCheckBox *CheckBox1 = nullptr;      // dqzf
    QPushButton *btnSave = nullptr;
    QPushButton *btnCancel = nullptr;

    // "保存": answers whether the save was committed.
    bool Save();

private:
    std::function<void()> m_reloadSettings;
    CompanySettingsEditor m_editor;
    QHash<QString, QWidget *> m_editors;
};
