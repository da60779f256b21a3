#pragma once

#include "companysettingseditor.h"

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
    // "取消" and the close box: closes with 7, the program showing what the company holds.
    void reject() override;

private:
    std::function<void()> m_reloadSettings;
    CompanySettingsEditor m_editor;
    QHash<QString, QWidget *> m_editors;
};
