/*
 * Saves the rights window's changes and removes operators, each inside one run of the shared
 * statement save, which reports a failure through the given voice. The company settings take the
 * new edit rights only after a save succeeds.
 */
#include "operatorrights.h"

#include "datamodule.h"
#include "documentsave.h"
#include "failuretext.h"
#include "operatorvoice.h"

OperatorRights::OperatorRights(DataModule &data) : m_data(data), m_admin(data.RADO()), m_save(data)
{
}

QString OperatorRights::saveFailedMessage()
{
    return QStringLiteral("保存权限失败，没有保存任何修改：");
}

bool OperatorRights::save(RightsSave save, OperatorVoice &voice)
{
    CompanySettings &company = m_data.companySettings();
    // The company id is set here, replacing whatever the caller put into the save.
    save.companyId = company.CompanyId;
    if (!m_save.run(
            {.statements = [&] { m_admin.save(save); },
             .failed = [&voice](const QString &error) { voice.tell(saveFailedMessage() + error); }},
            voice))
        return false;
    // Reached only when the run succeeded, so the in-memory settings never take edit rights that
    // were not stored.
    company.BillEditRight = save.billEditRight;
    company.ContractEditRight = save.contractEditRight;
    voice.tellDone(savedText());
    return true;
}

bool OperatorRights::removeOperator(int user, OperatorVoice &voice)
{
    RemoteConnection &rado = m_data.RADO();
    const QString operators = QStringLiteral("password");
    return m_save.run(
        {.statements =
             [&] {
                 m_admin.deleteOperator(user);
                 DocumentSave::forget(rado, operators, user);
             },
         .failed =
             [&voice](const QString &error) {
                 // The message joins the fixed failure text to the server's error through
                 // failureText, instead of the concatenation the rights save uses.
                 voice.tell(failureText(QStringLiteral("删除用户失败！"), error));
             },
         .mode = Transaction::Mode::AlwaysBegin,
         .lookUp = StatementSave::rowGone(rado, operators, QStringLiteral("bh"), user)},
        voice);
}
