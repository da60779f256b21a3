#pragma once

#include "pickerdialog.h"
#include "printedtemplates.h"

class QLineEdit;
class Tdata;

// The finder of the customers window ("客户资料"): lists and prints the customer file, narrowed
// by a text of the full name. Answers the chosen customer's key and code.
class TFormKhFind : public PickerDialog
{
    Q_OBJECT
public:
    static constexpr int ReportTemplate = printedtemplates::CustomerList;

    explicit TFormKhFind(Tdata &data, QWidget *parent = nullptr);

    int KhBh = 0;
    QString Khdm;

    QLineEdit *Edit1 = nullptr;        // "单位名称"
    QPushButton *btnFind = nullptr;    // "查"
    QPushButton *btnPreview = nullptr; // "打印预览"
    QPushButton *btnDesign = nullptr;  // "报表设计", offered to every operator
    Query &ADO_khFind() { return query(); }

    // Lists the customers whose full name holds the edit's text; an empty edit does nothing.
    void FindClick();
    void PreviewClick();
    void DesignClick();

protected:
    bool takeCurrentRow() override;
    void clearResult() override;

private:
    void registerList();

    Tdata &m_data;
};
