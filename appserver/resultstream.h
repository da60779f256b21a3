#pragma once

#include "backend.h"
#include "wireformat.h"

#include <QCborMap>
#include <functional>

// A query's rows on their way to the client: encoded as the database hands them
// out and sent in pieces, so that the server holds a piece of a result at a time,
// never the whole: a piece is far below the MiB of each result that the server's
// budget leaves uncounted, so a result on its way takes nothing from it. The
// answer that closes the result carries its columns and the count of its rows.
class ResultStream : public RowSink
{
public:
    // Sends a piece; returns once the client has taken the pieces before it,
    // or throws when it is gone.
    using SendPiece = std::function<void(const QByteArray &piece)>;
    static constexpr qint64 PieceBytes = 256 * 1024;

    ResultStream(qint64 maxBytes, SendPiece send);
    void row(const QVariantList &cells) override;
    void end(const QList<ColumnInfo> &columns) override;
    QCborMap answer() const; // once the rows have ended

private:
    ResultMeter m_meter;
    SendPiece m_send;
    wire::ResultWriter m_writer;
    QByteArray m_result;
};
