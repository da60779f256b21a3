#include "operatorsave.h"

#include "datamodule.h"
#include "failuretext.h"
#include "operatorvoice.h"
#include "remoteconnection.h"
#include "rightsadmin.h"

#include <optional>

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
    const QString failure = QStringLiteral("修改密码失败！");
    // The proof reads the stored password before the save: a server away is told as the save's
    // own failure would be.
    std::optional<RightsAdmin::OwnPasswordChange> proven;
    try {
        proven.emplace(admin.proveOwnPassword(m_id, proofs, newPassword, legacy,
                                              settings.administratorPassword));
    } catch (const RemoteError &error) {
        voice.tell(failureText(failure, error.message()));
        return false;
    }
    const RightsAdmin::OwnPasswordChange &change = *proven;
    return m_passwordSave.run(
        failure,
        [&] {
            if (!admin.changeOwnPassword(change, legacy, settings.administratorPassword))
                throw SaveRefused(RightsAdmin::wrongOldPasswordMessage());
        },
        voice);
}
