#pragma once

#include "memtable.h"

#include <QDate>
#include <QStringList>
#include <QWidget>

class QDateEdit;
class QLineEdit;
class QPushButton;
class QToolButton;
class TQLDBGrid;
class Tdata;

// "欠款汇总表": for the contracts picked in the multi-contract picker and a settlement day,
// a row per contract with the settlement month, the totals to date, the receipts, what is
// still owed, the deposit, the storage rent and the penalty. The rules live in
// arrearstable::; the window holds the choices, runs the batch and shows the rows.
class TFormQkhzb : public QWidget
{
    Q_OBJECT

public:
    // `selectedContracts` is the main window's list the multi-contract picker fills.
    TFormQkhzb(Tdata &data, QStringList &selectedContracts, QWidget *parent = nullptr);

    QLineEdit *EditContracts = nullptr; // "指定合同": every picked number
    QToolButton *btnContracts = nullptr;
    QDateEdit *DateJsrq = nullptr; // "结算日期"
    QPushButton *btnRun = nullptr, *btnPrintA3 = nullptr, *btnPrintA4 = nullptr,
                *btnClose = nullptr;
    TQLDBGrid *Grid = nullptr;
    MemTable &zfd() { return m_rows; }

    void ChooseContracts();
    void RunClick(); // "汇总"
    void Print(int templateNumber);
    void Design(int templateNumber);

private:
    // The rows of the picked contracts, with the progress popup; the words of a failure.
    QString fill(const QDate &settlement);
    void handReport();

    Tdata &m_data;
    QStringList &m_selected;
    QDate m_settled; // of the last "汇总"; invalid before the first
    MemTable m_rows;
};
