#pragma once

#include "datamodule.h"
#include "messageboxvoice.h"

class QWidget;

// The data module as the windows hold it: its voice is message boxes without a parent, and
// it adds the numbered templates' preview, printing and design and the overloads that speak
// through message boxes over a window.
class Tdata : private MessageBoxVoice, public DataModule
{
public:
    explicit Tdata(const QString &reportDir = QString());

    using DataModule::FindContractByNo;
    using DataModule::UpgradeDatabase;
    using DataModule::voice;

    int FindContractByNo(const QString &text, QWidget *parent = nullptr);

    bool PreviewReport(int n, QWidget *parent = nullptr); // a missing file is told
    bool PrintReport(int n, QWidget *parent = nullptr);   // default printer, no dialog
    bool DesignReport(int n, QWidget *parent = nullptr);  // a missing file is started anew

    void UpgradeDatabase(QWidget *parent = nullptr);
};
