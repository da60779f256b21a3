#pragma once

#include <QString>

struct ServerLimits;

// The server's two mechanisms that reach the whole process, set up once from main
// before anything else runs, and each checked to have taken effect:
// - every read of a socket in the process passes through the server's own recv(), so
//   that libpq's reads of a row being counted take a slice at a time (RecvSlice);
// - SQLite allocates from the server's bounded heap and writes its temporary files
//   through a counted file system (sqlitebounds).
namespace processhooks
{

// Empty when both took effect; else why not, for the operator: the server must not start.
QString install(const ServerLimits &limits);

// While it lives, the reads of `socket` by this thread take at most `bytes` together;
// past them a read answers that nothing is there yet.
class RecvSlice
{
public:
    RecvSlice(int socket, qint64 bytes);
    ~RecvSlice();
    RecvSlice(const RecvSlice &) = delete;
    RecvSlice &operator=(const RecvSlice &) = delete;
    qint64 taken() const; // what the reads have taken of the slice so far

private:
    qint64 m_bytes;
};

} // namespace processhooks
