#pragma once

#include <QByteArray>
#include <QMutex>
#include <QStringList>
#include <QThread>

class FakeUpdateWorker;

// The maker's update server on loopback, on a thread of its own so that the updater's
// blocking socket can wait for it: serves "/print-net.dat" with ranges, its signed
// ".manifest" beside it, and misbehaves in one way at a time.
class FakeUpdateServer
{
public:
    enum class Fault {
        None,
        LowerCaseHeaders,   // every header name in lower case
        LengthWithoutBlank, // "Content-Length:N"
        HeadWithoutLength,
        PlainReply,     // 200 with the whole file, no Content-Range
        RangeFromStart, // 206 from byte 0 whatever was asked
        NotFound,       // 404 for the file
        SilentHeaders,  // accepts and says nothing
        CloseMidBody,
        SilentMidBody,
        Trickle,      // the body in small slow pieces
        NoManifest,   // 404 for the ".manifest"
        BadSignature, // the manifest's signature changed
        TamperedFile, // one byte of the file changed on the way
    };

    FakeUpdateServer(const QByteArray &content, const QByteArray &manifest,
                     Fault fault = Fault::None);
    ~FakeUpdateServer();
    FakeUpdateServer(const FakeUpdateServer &) = delete;
    FakeUpdateServer &operator=(const FakeUpdateServer &) = delete;

    quint16 port() const { return m_port; }
    // The request lines and headers received so far, one entry per request.
    QStringList requests() const;
    // The value of each "RANGE: bytes=N-" header received.
    QList<qint64> rangeOffsets() const;

private:
    friend class FakeUpdateWorker;
    void record(const QByteArray &request);

    QThread m_thread;
    FakeUpdateWorker *m_worker = nullptr;
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    QStringList m_requests;
};
