#pragma once

#include "commitbreak.h"

#include <atomic>

// The saves a program is seen committing on the wire: a relay between the program and a test
// server counts each commit the server answered as done. A test tells what the program stored
// by what it sent, never by what its code says of itself.
class CommittedSaves
{
public:
    explicit CommittedSaves(const ConnectionOptions &server)
        : m_relay(server, CommitBreak::When::AfterCommitted)
    {
        m_relay.heard = [this](const QCborMap &request, const QCborMap &answer) {
            if (request.value(QStringLiteral("op")).toString() == wire::op::Commit &&
                answer.value(QStringLiteral("ok")).toBool())
                ++m_count;
        };
    }

    // The server's options with the relay's port: a program connected with them is counted.
    ConnectionOptions options() const { return m_relay.options(); }
    // The commits the server answered as done so far; each is in before the program hears it.
    int count() const { return m_count; }

private:
    std::atomic<int> m_count = 0; // outlives the relay's threads
    CommitBreak m_relay;
};
