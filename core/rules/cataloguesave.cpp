/*
 * Routes each row write of an EditableQuery through a transaction of its own. Deletions run
 * through one StatementSave. Inserts and updates run through a DocumentSave kept per row bookmark
 * until the row is answered. The hooks set on the class run inside those transactions. RowOutcome
 * notes whether the row itself was refused or gone. Once a run fails, it turns that into the
 * RowRefused or DataSetError the list reads, with empty text because the reason was already told.
 */
#include "cataloguesave.h"

#include "dataseterror.h"
#include "documentheader.h"
#include "fieldvalue.h"
#include "operatorvoice.h"

#include <QDataStream>
#include <QIODevice>

namespace
{

// The row's values as text, alike whenever the row holds the same (a decimal as its digits).
QByteArray contentOf(const QVariantMap &values)
{
    // QVariantMap iterates in key order and each value writes its key, whether it is null and its
    // text, so equal rows give equal bytes and a null value differs from an empty text.
    QByteArray content;
    QDataStream out(&content, QIODevice::WriteOnly);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        out << it.key() << it.value().isNull() << fieldvalue::toText(it.value());
    return content;
}

// How a save went for the list, once its transaction is over: a refusal of the row's own, and
// whether the row was gone.
struct RowOutcome {
    bool refused = false;
    bool gone = false;
    bool pickGone = false; // a row it names is gone

    // The row's own refusals inside the transaction, each told in its words after the rollback.
    void refusedAsSave(const std::function<void()> &write,
                       const std::function<QString(const QString &, bool gone)> &told)
    {
        try {
            write();
        } catch (const RowRefused &e) {
            // RowRefused is caught ahead of DataSetError so its gone flag is read; each case is
            // rethrown as a SaveRefused carrying the text `told` makes of it.
            refused = true;
            gone = e.gone();
            throw SaveRefused(told(e.message(), gone));
        } catch (const DataSetError &e) {
            refused = true;
            throw SaveRefused(told(e.message(), false));
        } catch (const SaveRefused &) {
            refused = true;
            throw;
        }
    }
    // The list's answer to a save that wrote nothing: told already.
    [[noreturn]] void notSaved() const
    {
        if (refused)
            throw RowRefused(QString(), gone);
        throw DataSetError(QString());
    }
};

} // namespace

CatalogueSave::CatalogueSave(DataModule &data, EditableQuery &rows, OperatorVoice &voice)
    : m_data(data), m_rows(rows), m_voice(&voice), m_removal(data)
{
    m_rows.setRowSaving([this](const EditableQuery::RowWrite &row) {
        return row.kind == EditableQuery::RowWrite::Kind::Delete ? remove(row) : save(row);
    });
}

DocumentSave &CatalogueSave::saveOf(quint32 row)
{
    std::unique_ptr<DocumentSave> &save = m_saves[row];
    // Created on the row's first try and reused by every retry until the save is answered, so a
    // new row keeps one DocumentSave across its tries.
    if (!save)
        save = std::make_unique<DocumentSave>(m_data);
    return *save;
}

QString CatalogueSave::refusalOf(const EditableQuery::RowWrite &row, const QString &message,
                                 bool gone) const
{
    // A row gone leaves the list: only its name tells the operator which row it was.
    if (!m_rowName || (!m_rows.cachedUpdates() && !gone) || row.values.isEmpty())
        return message;
    // A message M becomes "N：M", N being m_rowName's text for the row; the message stays bare
    // without a name function, for a row that still exists in a list writing each row at once, or
    // for a row without values.
    return QStringLiteral("%1：%2").arg(m_rowName(row.values), message);
}

QVariantMap CatalogueSave::takenBy(const EditableQuery::RowWrite &row, int id) const
{
    QVariantMap values = row.values;
    // A stored row's own key wins; a new row gets a key only from a non-zero id, which an earlier
    // try stored, so its first try passes its values alone.
    if (row.key.isValid())
        values.insert(m_rows.keyField(), row.key);
    else if (id != 0)
        values.insert(m_rows.keyField(), id); // a new row an earlier, unanswered try stored
    return values;
}

QVariant CatalogueSave::save(const EditableQuery::RowWrite &row)
{
    int id = row.kind == EditableQuery::RowWrite::Kind::Insert ? 0 : row.key.toInt();
    RowOutcome outcome;
    const auto told = [this, &row](const QString &message, bool gone) {
        return refusalOf(row, message, gone);
    };
    const DocumentSave::Document document{
        .table = m_rows.updateTable(),
        .key = m_rows.keyField(),
        .take =
            [this, &row, &outcome, &told](int id) {
                // Cleared at each take so the flags describe only the try now running, not a
                // refusal of an earlier one.
                outcome = {};
                if (m_take)
                    outcome.refusedAsSave(
                        [&] {
                            try {
                                m_take(takenBy(row, id));
                            } catch (const SaveRefused &) {
                                // Only a refusal raised by the take itself sets pickGone, so
                                // m_pickGone is called for a picked row that vanished, not for the
                                // row's own refusal.
                                outcome.pickGone = true;
                                throw;
                            }
                        },
                        told);
            },
        .write =
            [&row, &outcome, &told](int &written) {
                outcome.refusedAsSave(
                    [&] {
                        // A written of 0 means nothing is stored yet, so the row is written with a
                        // null key; the key the write returns goes back into written.
                        written = row.write(written == 0 ? QVariant() : QVariant(written)).toInt();
                    },
                    told);
            },
        .failed =
            [this](const QString &error) {
                m_voice->tell(QStringLiteral("数据保存失败：%1").arg(error),
                              OperatorVoice::Tone::Error);
            },
        .content = [&row] { return contentOf(row.values); },
    };
    // A gone row drops its DocumentSave, since no retry can store it; pickGone calls the owner's
    // hook after run has returned; notSaved then throws.
    if (!saveOf(row.row).run(id, document, *m_voice)) {
        if (outcome.gone)
            m_saves.erase(row.row);
        if (outcome.pickGone && m_pickGone)
            m_pickGone();
        outcome.notSaved();
    }
    m_saves.erase(row.row);
    return id;
}

QVariant CatalogueSave::remove(const EditableQuery::RowWrite &row)
{
    RemoteConnection &rado = m_data.RADO();
    const QString table = m_rows.updateTable();
    RowOutcome outcome;
    const auto told = [](const QString &message, bool) { return message; };
    const bool removed =
        m_removal.run({.statements =
                           [&] {
                               outcome = {};
                               outcome.refusedAsSave(
                                   [&] {
                                       if (m_removalCheck)
                                           m_removalCheck(row.key);
                                       row.write({});
                                   },
                                   told);
                               // Called after the row is written and outside refusedAsSave, so an
                               // exception from it does not mark the row refused.
                               DocumentSave::forget(rado, table, row.key.toInt());
                           },
                       .failed =
                           [this](const QString &error) {
                               m_voice->tell(QStringLiteral("数据删除失败：%1").arg(error),
                                             OperatorVoice::Tone::Error);
                           },
                       .mode = Transaction::Mode::AlwaysBegin,
                       .lookUp = StatementSave::rowGone(rado, table, m_rows.keyField(), row.key)},
                      *m_voice);
    if (!removed)
        outcome.notSaved();
    return row.key;
}
