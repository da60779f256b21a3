#include "wireinput.h"

#include "request.h"
#include "wireformat.h"

#include <QByteArray>

namespace
{

constexpr qint64 MaxFrame = 1024 * 1024;

} // namespace

WireInputSummary feedWireInput(const uint8_t *data, size_t size)
{
    WireInputSummary summary;
    if (size == 0)
        return summary;
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    // The first byte sets the size of the pieces the stream arrives in, so
    // frames split across reads are tried as well as whole ones.
    const qsizetype piece = 1 + data[0] % 64;
    wire::FrameReader reader(MaxFrame);
    for (qsizetype at = 0; at < bytes.size() && !reader.failed(); at += piece) {
        reader.append(bytes.mid(at, piece));
        while (std::optional<QCborMap> frame = reader.next()) {
            ++summary.frames;
            try {
                parseRequest(*frame);
                ++summary.requests;
            } catch (const ProtocolError &) {
                // a refused request is the expected outcome for most inputs
            }
        }
    }
    // The client reads a query's result from byte strings of the answer: the
    // pieces of rows before it, and the result itself.
    summary.resultRows = int(wire::decodeResult(bytes).rows.size());
    wire::ResultReader pieces;
    if (pieces.addPiece(bytes))
        summary.resultRows += int(pieces.rowCount());
    return summary;
}
