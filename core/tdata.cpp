#include "tdata.h"

#include "failuretext.h"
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

bool Tdata::RunSave(const SaveStatements &statements, const SaveFailure &onFailure,
                    Transaction::Mode mode, QWidget *parent, const SaveLookUp &lookUp)
{
    MessageBoxVoice voice(parent);
    return RunSave(statements, onFailure, mode, voice, lookUp);
}

bool Tdata::RunSave(QWidget *parent, const QString &failureMessage,
                    const SaveStatements &statements, Transaction::Mode mode)
{
    MessageBoxVoice voice(parent);
    return RunSave(
        statements,
        [&](const QString &errorText) { voice.tell(failureText(failureMessage, errorText)); }, mode,
        voice);
}

void Tdata::UpgradeDatabase(QWidget *parent)
{
    MessageBoxVoice voice(parent);
    UpgradeDatabase(voice);
}
