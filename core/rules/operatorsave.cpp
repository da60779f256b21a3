#include "operatorsave.h"

#include "datamodule.h"
#include "failuretext.h"
#include "operatorvoice.h"
#include "rightsadmin.h"

OperatorSave::OperatorSave(DataModule &data) : m_data(data), m_save(data), m_passwordSave(data) {}

void OperatorSave::load(int id)
{
    m_id = id;
    m_save.renew();
    m_triedNewPasswords.clear();
}

bool OperatorSave::saveOperator(const QString &name, const QString &password, OperatorVoice &voice)
{
    RightsAdmin admin(m_data.RADO());
    const NewPassword hashed(password);
    int id = m_id;
    const DocumentSave::Document operatorRow{
        .table = QStringLiteral("password"),
        .key = QStringLiteral("bh"),
        .write =
            [&](int &written) {
                if (written == 0)
                    written = admin.addOperator(name, hashed);
                else
                    admin.rewriteOperator(written, name, hashed);
            },
        .failed =
            [&voice](const QString &error) {
                voice.tell(failureText(QStringLiteral("保存用户失败！"), error));
            },
        .adopt = [this](int stored) { m_id = stored; },
    };
    if (!m_save.run(id, operatorRow, voice))
        return false;
    m_id = id;
    return true;
}

// A try whose answer was lost may have stored its new password: tried again, the old password
// typed no longer matches, and that new one proves it instead.
bool OperatorSave::changeOwnPassword(const QString &oldPassword, const QString &newPassword,
                                     const LoginSettings &settings, OperatorVoice &voice)
{
    const QStringList proofs = QStringList{oldPassword} + m_triedNewPasswords;
    m_triedNewPasswords << newPassword;
    RightsAdmin admin(m_data.RADO());
    const LegacyPasswordCipher legacy(settings.passwordKey);
    const RightsAdmin::OwnPasswordChange change =
        admin.proveOwnPassword(m_id, proofs, newPassword, legacy, settings.administratorPassword);
    return m_passwordSave.run(
        QStringLiteral("修改密码失败！"),
        [&] {
            if (!admin.changeOwnPassword(change, legacy, settings.administratorPassword))
                throw SaveRefused(RightsAdmin::wrongOldPasswordMessage());
        },
        voice);
}
