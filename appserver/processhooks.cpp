#include "processhooks.h"

#include "serverconfig.h"
#include "sqlitebounds.h"

#include <algorithm>
#include <cerrno>
#include <dlfcn.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

using Recv = ssize_t (*)(int, void *, size_t, int);

thread_local int slicedSocket = -1;
thread_local qint64 sliceLeft = 0;

Recv systemRecv()
{
    static const Recv system = reinterpret_cast<Recv>(::dlsym(RTLD_NEXT, "recv"));
    return system;
}

// The recv() that the process's libraries reach is this unit's: a read of a socket
// with nothing left of its slice finds nothing, though bytes wait.
bool recvIsOurs()
{
    const auto reached = reinterpret_cast<Recv>(::dlsym(RTLD_DEFAULT, "recv"));
    int pair[2];
    if (!reached || ::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0)
        return false;
    char byte = 1;
    bool held = false;
    if (::write(pair[1], &byte, 1) == 1) {
        const processhooks::RecvSlice none(pair[0], 0);
        held = reached(pair[0], &byte, 1, MSG_DONTWAIT) < 0 && errno == EAGAIN;
    }
    ::close(pair[0]);
    ::close(pair[1]);
    return held;
}

} // namespace

// Every read of a socket in the process comes here; only the reads of a sliced socket
// by the thread that sliced it are held to their slice.
extern "C" ssize_t recv(int socket, void *buffer, size_t length, int flags)
{
    if (socket != slicedSocket)
        return systemRecv()(socket, buffer, length, flags);
    if (sliceLeft <= 0) {
        errno = EAGAIN;
        return -1;
    }
    const ssize_t read =
        systemRecv()(socket, buffer, std::min<size_t>(length, size_t(sliceLeft)), flags);
    if (read > 0)
        sliceLeft -= read;
    return read;
}

processhooks::RecvSlice::RecvSlice(int socket, qint64 bytes) : m_bytes(bytes)
{
    slicedSocket = socket;
    sliceLeft = bytes;
}

processhooks::RecvSlice::~RecvSlice()
{
    slicedSocket = -1;
}

qint64 processhooks::RecvSlice::taken() const
{
    return m_bytes - sliceLeft;
}

QString processhooks::install(const ServerLimits &limits)
{
    if (!systemRecv())
        return QStringLiteral("找不到系统的 recv 函数，无法读取网络数据");
    if (!recvIsOurs())
        return QStringLiteral("读取网络数据的 recv 函数不是应用服务器自己的，"
                              "无法按 max_result_bytes 限制 PostgreSQL 的大行");
    return sqlitebounds::install(limits.maxSqliteHeapBytes, limits.maxTempBytes);
}
