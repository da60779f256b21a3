#include "remoteconnection.h"

#include "secretproof.h"
#include "wireformat.h"

#include <QCborMap>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTcpSocket>

namespace {
constexpr qint64 MaxAnswerFrame = 1024LL * 1024 * 1024;
constexpr qint64 UploadChunk = 256 * 1024;
} // namespace

// The socket and the frames on it, used synchronously.
class RemoteConnection::Channel
{
public:
    explicit Channel(int timeoutMs) : m_reader(MaxAnswerFrame), m_timeoutMs(timeoutMs) {}

    void connectTo(const QString &host, quint16 port)
    {
        m_socket.connectToHost(host, port);
        if (!m_socket.waitForConnected(m_timeoutMs))
            throw RemoteError(QStringLiteral("无法连接应用服务器 %1:%2：%3")
                                  .arg(host).arg(port).arg(m_socket.errorString()));
        m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    }

    QCborMap roundTrip(const QCborMap &request)
    {
        m_socket.write(wire::encodeFrame(request));
        while (m_socket.bytesToWrite() > 0) {
            if (!m_socket.waitForBytesWritten(m_timeoutMs))
                fail();
        }
        for (;;) {
            if (std::optional<QCborMap> frame = m_reader.next())
                return *frame;
            if (m_reader.failed())
                throw RemoteError(QStringLiteral("应用服务器的回答无法识别：%1").arg(m_reader.error()));
            if (m_socket.bytesAvailable() == 0 && !m_socket.waitForReadyRead(m_timeoutMs))
                fail();
            m_reader.append(m_socket.readAll());
        }
    }

    bool isOpen() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    void close() { m_socket.abort(); }

private:
    [[noreturn]] void fail()
    {
        QString reason = m_socket.errorString();
        m_socket.abort();
        throw RemoteError(QStringLiteral("与应用服务器的连接中断：%1").arg(reason));
    }

    QTcpSocket m_socket;
    wire::FrameReader m_reader;
    int m_timeoutMs;
};

RemoteConnection::RemoteConnection() = default;

RemoteConnection::~RemoteConnection() = default;

void RemoteConnection::open(const ConnectionOptions &options)
{
    close();
    m_options = options;
    if (options.requireTls)
        throw RemoteError(QStringLiteral("此版本的连接不支持加密传输"));
    m_channel = std::make_unique<Channel>(options.timeoutMs);
    try {
        m_channel->connectTo(options.host, options.port);
        authenticate();
    } catch (...) {
        m_channel.reset();
        throw;
    }
}

void RemoteConnection::authenticate()
{
    const QByteArray clientNonce = secretproof::randomBytes(32);
    QCborMap hello;
    hello.insert(QStringLiteral("conn"), m_options.connectionName.trimmed());
    hello.insert(QStringLiteral("nonce"), clientNonce);
    QCborMap challenge = request(QStringLiteral("hello"), hello);
    const QByteArray serverNonce = challenge.value(QStringLiteral("nonce")).toByteArray();
    secretproof::ClientKeys keys = secretproof::deriveKeys(
        m_options.secret, challenge.value(QStringLiteral("salt")).toByteArray(),
        quint64(challenge.value(QStringLiteral("ops")).toInteger()),
        quint64(challenge.value(QStringLiteral("mem")).toInteger()));
    if (keys.clientKey.isEmpty())
        throw RemoteError(QStringLiteral("应用服务器的登录要求无法满足"));
    const QByteArray message =
        secretproof::authMessage(m_options.connectionName, clientNonce, serverNonce);
    QCborMap login;
    login.insert(QStringLiteral("proof"), secretproof::clientProof(keys, message));
    QCborMap answer = request(QStringLiteral("login"), login);
    // The server proves in turn that it knows the company's verifier.
    if (!secretproof::equalConstantTime(answer.value(QStringLiteral("sig")).toByteArray(),
                                        secretproof::serverSignature(keys.serverKey, message)))
        throw RemoteError(QStringLiteral("应用服务器的身份无法确认"));
}

void RemoteConnection::close()
{
    if (m_channel)
        m_channel->close();
    m_channel.reset();
    m_transactionCount = 0;
}

bool RemoteConnection::isOpen() const
{
    return m_channel && m_channel->isOpen();
}

QCborMap RemoteConnection::request(const QString &op, QCborMap body)
{
    if (!m_channel)
        throw RemoteError(QStringLiteral("没有连接应用服务器"));
    const qint64 id = m_nextId++;
    body.insert(QStringLiteral("op"), op);
    body.insert(QStringLiteral("id"), id);
    QCborMap answer;
    try {
        answer = m_channel->roundTrip(body);
    } catch (const RemoteError &) {
        m_channel.reset();
        m_transactionCount = 0;
        throw;
    }
    if (answer.value(QStringLiteral("id")).toInteger() != id)
        throw RemoteError(QStringLiteral("应用服务器的回答次序错误"));
    if (!answer.value(QStringLiteral("ok")).toBool())
        throw RemoteError(answer.value(QStringLiteral("error")).toString());
    return answer;
}

namespace {
QCborMap statement(const QString &sql, const SqlParams &params)
{
    QCborMap body;
    body.insert(QStringLiteral("sql"), sql);
    body.insert(QStringLiteral("params"), wire::encodeParams(params));
    return body;
}
} // namespace

ResultSet RemoteConnection::query(const QString &sql, const SqlParams &params)
{
    QCborMap answer = request(QStringLiteral("query"), statement(sql, params));
    return wire::decodeResult(answer.value(QStringLiteral("result")).toByteArray());
}

ExecResult RemoteConnection::exec(const QString &sql, const SqlParams &params)
{
    QCborMap answer = request(QStringLiteral("exec"), statement(sql, params));
    ExecResult r;
    r.rowsAffected = answer.value(QStringLiteral("affected")).toInteger();
    r.newId = wire::decodeValue(answer.value(QStringLiteral("newId")));
    return r;
}

ProcResult RemoteConnection::callProc(const QString &name, const SqlParams &params)
{
    QCborMap body;
    body.insert(QStringLiteral("name"), name);
    body.insert(QStringLiteral("params"), wire::encodeParams(params));
    QCborMap answer = request(QStringLiteral("proc"), body);
    ProcResult r;
    r.outputs = wire::decodeParams(answer.value(QStringLiteral("outputs")).toMap());
    r.returnValue = answer.value(QStringLiteral("ret")).toInteger();
    return r;
}

int RemoteConnection::begin()
{
    QCborMap answer = request(QStringLiteral("begin"), {});
    return m_transactionCount = int(answer.value(QStringLiteral("count")).toInteger());
}

int RemoteConnection::commit()
{
    if (m_transactionCount == 0)
        return 0;
    QCborMap answer = request(QStringLiteral("commit"), {});
    return m_transactionCount = int(answer.value(QStringLiteral("count")).toInteger());
}

int RemoteConnection::rollback()
{
    if (m_transactionCount == 0)
        return 0;
    QCborMap answer = request(QStringLiteral("rollback"), {});
    return m_transactionCount = int(answer.value(QStringLiteral("count")).toInteger());
}

QVariantMap RemoteConnection::pluginCall(const QString &plugin, const QVariantMap &params)
{
    QCborMap body;
    body.insert(QStringLiteral("name"), plugin);
    body.insert(QStringLiteral("params"), wire::encodeParams(params));
    QCborMap answer = request(QStringLiteral("plugin"), body);
    return wire::decodeParams(answer.value(QStringLiteral("params")).toMap());
}

void RemoteConnection::download(const QString &serverName, const QString &localPath,
                                const TransferProgress &progress)
{
    QFile file(localPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw RemoteError(QStringLiteral("无法写入本地文件 %1").arg(localPath));
    qint64 done = 0, total = 0;
    do {
        QCborMap body;
        body.insert(QStringLiteral("name"), serverName);
        body.insert(QStringLiteral("offset"), done);
        QCborMap answer = request(QStringLiteral("download"), body);
        total = answer.value(QStringLiteral("total")).toInteger();
        const QByteArray data = answer.value(QStringLiteral("data")).toByteArray();
        if (file.write(data) != data.size())
            throw RemoteError(QStringLiteral("无法写入本地文件 %1").arg(localPath));
        done += data.size();
        if (progress)
            progress(done, total);
        if (data.isEmpty() && done < total)
            throw RemoteError(QStringLiteral("下载中断：%1").arg(serverName));
    } while (done < total);
}

void RemoteConnection::upload(const QString &localPath, const QString &serverName,
                              const TransferProgress &progress)
{
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly))
        throw RemoteError(QStringLiteral("无法读取本地文件 %1").arg(localPath));
    const qint64 total = file.size();
    qint64 done = 0;
    do {
        const QByteArray data = file.read(UploadChunk);
        QCborMap body;
        body.insert(QStringLiteral("name"), serverName);
        body.insert(QStringLiteral("offset"), done);
        body.insert(QStringLiteral("data"), data);
        body.insert(QStringLiteral("last"), done + data.size() >= total);
        request(QStringLiteral("upload"), body);
        done += data.size();
        if (progress)
            progress(done, total);
    } while (done < total);
}

void RemoteConnection::deleteFile(const QString &serverName)
{
    QCborMap body;
    body.insert(QStringLiteral("name"), serverName);
    request(QStringLiteral("delete"), body);
}

int RemoteConnection::ping()
{
    QElapsedTimer timer;
    timer.start();
    request(QStringLiteral("ping"), {});
    return int(timer.elapsed());
}
