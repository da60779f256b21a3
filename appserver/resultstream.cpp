/*
 * Meters each row against the result limit only, encodes it, and sends the buffered encoding
 * whenever it reaches PieceBytes; answer() returns what end() finished, with the row count.
 */
#include "resultstream.h"

ResultStream::ResultStream(qint64 maxBytes, SendPiece send)
    : m_meter(maxBytes, false), m_send(std::move(send))
{
}

void ResultStream::row(const QVariantList &cells)
{
    m_meter.add(cells);
    m_writer.addRow(cells);
    if (m_writer.buffered() < PieceBytes)
        return;
    m_send(m_writer.takePiece());
}

void ResultStream::end(const QList<ColumnInfo> &columns)
{
    m_result = m_writer.finish(columns);
}

QCborMap ResultStream::answer() const
{
    QCborMap body;
    body.insert(QStringLiteral("result"), m_result);
    body.insert(QStringLiteral("rowCount"), m_writer.rowCount());
    return body;
}
