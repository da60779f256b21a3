#include "tdata.h"

#include "reportscreen.h"

// The voice is a base constructed before the module, so the module may keep it.
Tdata::Tdata(const QString &reportDir)
    : DataModule(static_cast<MessageBoxVoice &>(*this), reportDir)
{
}

int Tdata::FindContractByNo(const QString &text, QWidget *parent)
{
    MessageBoxVoice voice(parent);
    return FindContractByNo(text, voice);
}

bool Tdata::PreviewReport(int n, QWidget *parent)
{
    return reportscreen::previewReport(reports(), n, parent);
}

bool Tdata::PrintReport(int n, QWidget *parent)
{
    return reportscreen::printReport(reports(), n, parent);
}

bool Tdata::DesignReport(int n, QWidget *parent)
{
    return reportscreen::designReport(reports(), n, parent);
}

void Tdata::UpgradeDatabase(QWidget *parent)
{
    MessageBoxVoice voice(parent);
    UpgradeDatabase(voice);
}
