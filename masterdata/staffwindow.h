#pragma once

#include "personpicker.h"
#include "printedtemplates.h"
#include "recordwindow.h"

#include <QPointer>

class QPushButton;
class QTabWidget;

// The staff window ("人事管理"): one employee at a time on three tabs; "保存" writes it and
// keeps it on the form. The person picker finds employees; its list is read again after "新建".
class TFormRsda : public RecordWindow
{
    Q_OBJECT
public:
    static constexpr int ReportTemplate = printedtemplates::StaffCard;

    explicit TFormRsda(Tdata &data, QWidget *parent = nullptr);

    // Shows the employee; 0 gives the empty form of a new employee.
    void LoadPerson(int rsBh) { loadRecord(rsBh); }
    int personKey() const { return recordKey(); }
    TFormRsdaList *picker() const { return m_picker; }

    QLineEdit *EditRydm = nullptr;    // "编号", shown only
    QTabWidget *tabs = nullptr;       // "基本资料", "联系信息", "备注"
    QPushButton *btnFind = nullptr;   // "查询"
    QPushButton *btnNew = nullptr;    // "新建"
    QPushButton *btnDelete = nullptr; // "删除"
    QPushButton *btnSave = nullptr;   // "保存"
    QPushButton *btnPreview = nullptr;
    QPushButton *btnDesign = nullptr; // the administrator's only
    QPushButton *btnClose = nullptr;

    void FindClick();
    void NewClick();
    bool SaveClick();
    void DeleteClick();
    void PreviewClick();
    void DesignClick();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void registerRecord();

    QPointer<TFormRsdaList> m_picker;
    bool m_reloadPicker = true;
};
