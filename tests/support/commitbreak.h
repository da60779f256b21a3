#pragma once

#include "remoteconnection.h"
#include "wireformat.h"

#include <QByteArray>
#include <QCborMap>
#include <arpa/inet.h>
#include <atomic>
#include <functional>
#include <map>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Why a save fails while the server is away.
inline const QString serverAwayReason = QStringLiteral("应用服务器没有运行或拒绝连接");

// A relay on loopback between the program and a test server that breaks the program's
// connection at the first commit it carries once armed (or the first request `breaksAt` picks):
// after the server answered it (the transaction is committed, its answer lost) or before the server
// got it (the server rolls the transaction back when the connection goes). Connections made after
// the break are relayed whole, so the program can reconnect through it. Its sockets close on
// exec: a server a test starts meanwhile would otherwise hold a broken connection open, and
// the program would wait out its whole answer limit instead of seeing it close.
class CommitBreak
{
public:
    enum class When { AfterCommitted, BeforeServerGotIt };

    CommitBreak(const ConnectionOptions &server, When when)
        : m_serverPort(server.port), m_when(when), m_options(server)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = loopback(0);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
            ::listen(m_listener, 16) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            qFatal("the relay cannot listen");
        m_options.port = ntohs(address.sin_port);
        m_acceptor = std::thread([this] { accept(); });
    }
    ~CommitBreak()
    {
        m_stop = true;
        m_acceptor.join();
        for (std::thread &relay : m_relays)
            relay.join();
        ::close(m_listener);
    }
    CommitBreak(const CommitBreak &) = delete;
    CommitBreak &operator=(const CommitBreak &) = delete;

    // The server's options with the relay's port.
    ConnectionOptions options() const { return m_options; }
    void arm() { m_armed = true; }
    bool broke() const { return m_broke; }
    // Picks the request the armed relay breaks at, in place of the first commit (an insert whose
    // answer is lost, outside any transaction); set before the program connects.
    std::function<bool(const QCborMap &request)> breaksAt;
    // Runs on the relay's thread once the armed commit was passed on to the server (a test
    // kills the server there, which may or may not have committed by then).
    std::function<void()> afterCommitSent;
    // Runs on the relay's thread once the server answered the armed commit, before the
    // program's connection is broken (a test stops the server there, the commit kept).
    std::function<void()> afterCommitAnswered;
    // Runs on the relay's thread for every answer the server gives the program, with the
    // request it answers, before the program has it (a test counts the saves it sees
    // committed); set before the program connects.
    std::function<void(const QCborMap &request, const QCborMap &answer)> heard;
    // Runs on the relay's thread for every whole request before it is passed on (a test holds
    // a login's proof there while a crowd takes the login's place); set before the program
    // connects.
    std::function<void(const QCborMap &request)> beforePassedOn;

private:
    static sockaddr_in loopback(quint16 port)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        return address;
    }

    static bool sendAll(int socket, const QByteArray &bytes)
    {
        for (qsizetype sent = 0; sent < bytes.size();) {
            const ssize_t n =
                ::send(socket, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += n;
        }
        return true;
    }

    void accept()
    {
        while (!m_stop) {
            pollfd listening{m_listener, POLLIN, 0};
            if (::poll(&listening, 1, 50) <= 0)
                continue;
            const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0)
                m_relays.emplace_back([this, client] { relay(client); });
        }
    }

    void relay(int client)
    {
        const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in address = loopback(m_serverPort);
        if (::connect(server, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
            carry(client, server);
        ::close(client);
        ::close(server);
    }

    // The program sends one request and awaits its answer: a request's bytes are held until
    // the request is whole, and then it is passed on, or the connection broken at it.
    void carry(int client, int server)
    {
        wire::FrameReader requests(1 << 30), answer(1 << 30), answers(1 << 30);
        // The requests the server has not answered yet, by their id.
        std::map<qint64, QCborMap> asked;
        QByteArray held;
        bool awaitingCommitAnswer = false;
        char buffer[65536];
        while (!m_stop) {
            pollfd sockets[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            if (::poll(sockets, 2, 50) <= 0)
                continue;
            if (sockets[0].revents) {
                const ssize_t n = ::read(client, buffer, sizeof buffer);
                if (n <= 0)
                    return;
                held.append(buffer, n);
                requests.append(QByteArray(buffer, n));
                bool whole = false, commit = false;
                while (const std::optional<QCborMap> frame = requests.next()) {
                    whole = true;
                    if (beforePassedOn)
                        beforePassedOn(*frame);
                    if (heard)
                        asked[frame->value(QStringLiteral("id")).toInteger()] = *frame;
                    commit |= breaksAt ? breaksAt(*frame)
                                       : frame->value(QStringLiteral("op")).toString() ==
                                             wire::op::Commit;
                }
                if (!whole)
                    continue;
                if (commit && m_armed.exchange(false)) {
                    m_broke = true;
                    if (m_when == When::BeforeServerGotIt)
                        return;
                    awaitingCommitAnswer = true;
                }
                if (!sendAll(server, held))
                    return;
                held.clear();
                if (awaitingCommitAnswer && afterCommitSent)
                    afterCommitSent();
            }
            if (sockets[1].revents) {
                const ssize_t n = ::read(server, buffer, sizeof buffer);
                if (n <= 0)
                    return;
                if (!awaitingCommitAnswer) {
                    if (heard)
                        tellHeard(answers, QByteArray(buffer, n), asked);
                    if (!sendAll(client, QByteArray(buffer, n)))
                        return;
                    continue;
                }
                answer.append(QByteArray(buffer, n));
                if (answer.next()) {
                    if (afterCommitAnswered)
                        afterCommitAnswered();
                    return; // committed; the program never hears it
                }
            }
        }
    }

    // Hands `heard` each whole answer in `bytes` (a result's pieces are no answer) with its
    // request.
    void tellHeard(wire::FrameReader &answers, const QByteArray &bytes,
                   std::map<qint64, QCborMap> &asked)
    {
        answers.append(bytes);
        while (const std::optional<QCborMap> frame = answers.next()) {
            if (!frame->contains(QStringLiteral("ok")))
                continue;
            const auto request = asked.find(frame->value(QStringLiteral("id")).toInteger());
            if (request == asked.end())
                continue;
            heard(request->second, *frame);
            asked.erase(request);
        }
    }

    const quint16 m_serverPort;
    const When m_when;
    ConnectionOptions m_options;
    int m_listener = -1;
    std::atomic<bool> m_stop = false;
    std::atomic<bool> m_armed = false;
    std::atomic<bool> m_broke = false;
    std::thread m_acceptor;
    std::vector<std::thread> m_relays;
};
