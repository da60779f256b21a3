#pragma once

// The socket of the client whose request the current thread runs. A statement
// that runs long asks it whether the client is still there, so the work of a
// client that left stops at once instead of holding locks until it ends.
namespace clientwatch
{

// Set by the session around each request; -1 when no client waits.
void setSocket(int descriptor);
// True once the client has closed its side or the connection broke.
bool clientGone();

// Watches the client for the lifetime of a scope.
class Scope
{
public:
    explicit Scope(int descriptor) { setSocket(descriptor); }
    ~Scope() { setSocket(-1); }
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;
};

} // namespace clientwatch
