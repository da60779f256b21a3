#include "cataloguesave.h"

#include "dataseterror.h"
#include "documentheader.h"
#include "fieldvalue.h"
#include "operatorvoice.h"
#include "savetransaction.h"

#include <QDataStream>
#include <QIODevice>

namespace
{

// The row's values as text, alike whenever the row holds the same (a decimal as its digits).
QByteArray contentOf(const QVariantMap &values)
{
    QByteArray content;
    QDataStream out(&content, QIODevice::WriteOnly);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        out << it.key() << it.value().isNull() << fieldvalue::toText(it.value());
    return content;
}

// A refusal of the row's own (a duplicate, a row in use, one deleted meanwhile): told in its
// words once the transaction is rolled back.
void refusedAsSave(const std::function<void()> &write)
{
    try {
        write();
    } catch (const DataSetError &e) {
        throw SaveRefused(e.message());
    }
}

} // namespace

CatalogueSave::CatalogueSave(DataModule &data, EditableQuery &rows, OperatorVoice &voice)
    : m_data(data), m_rows(rows), m_voice(&voice), m_removal(data)
{
    savetransaction::made(m_data);
    m_rows.setRowSaving([this](const EditableQuery::RowWrite &row) {
        return row.kind == EditableQuery::RowWrite::Kind::Delete ? remove(row) : save(row);
    });
}

DocumentSave &CatalogueSave::saveOf(quint32 row)
{
    std::unique_ptr<DocumentSave> &save = m_saves[row];
    if (!save)
        save = std::make_unique<DocumentSave>(m_data);
    return *save;
}

QVariant CatalogueSave::save(const EditableQuery::RowWrite &row)
{
    int id = row.kind == EditableQuery::RowWrite::Kind::Insert ? 0 : row.key.toInt();
    const DocumentSave::Document document{
        .table = m_rows.updateTable(),
        .key = m_rows.keyField(),
        .take =
            [this, &row](int) {
                if (m_take)
                    m_take(row.values);
            },
        .write =
            [&row](int &written) {
                refusedAsSave([&] {
                    written = row.write(written == 0 ? QVariant() : QVariant(written)).toInt();
                });
            },
        .failed =
            [this](const QString &error) {
                m_voice->tell(QStringLiteral("数据保存失败：%1").arg(error),
                              OperatorVoice::Tone::Error);
            },
        .content = [&row] { return contentOf(row.values); },
    };
    if (!saveOf(row.row).run(id, document, *m_voice))
        throw DataSetError(QString());
    m_saves.erase(row.row);
    return id;
}

QVariant CatalogueSave::remove(const EditableQuery::RowWrite &row)
{
    RemoteConnection &rado = m_data.RADO();
    const QString table = m_rows.updateTable();
    const bool removed =
        m_removal.run({.statements =
                           [&] {
                               if (m_removalCheck)
                                   m_removalCheck(row.key);
                               refusedAsSave([&] { row.write({}); });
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
        throw DataSetError(QString());
    return row.key;
}
