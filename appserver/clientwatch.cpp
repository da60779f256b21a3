#include "clientwatch.h"

#include <poll.h>

namespace
{

thread_local int watchedSocket = -1;

} // namespace

void clientwatch::setSocket(int descriptor)
{
    watchedSocket = descriptor;
}

bool clientwatch::clientGone()
{
    if (watchedSocket < 0)
        return false;
    pollfd p{watchedSocket, POLLRDHUP, 0};
    if (::poll(&p, 1, 0) <= 0)
        return false;
    return (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}
