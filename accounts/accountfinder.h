#pragma once

#include "billpicker.h"
#include "findermember.h"
#include "messageboxvoice.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <utility>

class RemoteConnection;

// The finder of a document window of the internal accounts: the owner's saved documents by
// operator and date, by number or, where the member has it, by contract, customer, project and
// contact. The owner makes it on its first "查询" and keeps it; it answers Picked (6) with the
// chosen row's key, NotPicked (7) when there is no row or its key is 0. Where its documents'
// figures are checked (`figures` names their table, one the shared check of figures that are
// not numbers knows), each list read names those it shows with such a figure, which reaches the
// list as none.
class AccountFinder : public BillPickerBase
{
    Q_OBJECT
public:
    AccountFinder(Tdata &data, const FinderMember &member, QWidget *parent,
                  const char *figures = nullptr);

    // The first list as the member's layout opens it; the text-and-dates boxes return to it.
    void Open();
    const FinderMember &member() const { return m_member; }
    // "查找" of the text-and-dates layout: the text as a part of the member's column, within
    // the dates; a start after the end is refused.
    void FindClick();
    QLineEdit *EditText = nullptr; // the text-and-dates layout's box

    // The chosen row's value of one of the member's result fields.
    QVariant chosen(const QString &field) const { return m_result.value(field); }

protected:
    bool takeCurrentRow() override;
    void clearResult() override;

private:
    void layOutTextAndDates();
    void runText(const QString &pattern, const QDate &start, const QDate &end);
    void tellUnreadableFigures(RemoteConnection &connection, const QString &table);

    const FinderMember &m_member;
    QVariantMap m_result;
    MessageBoxVoice m_voice{this};
};
