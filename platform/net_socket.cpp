/*
 * Wraps the IPv4 TCP calls of a link whose blocking waits another thread can end. Waits on a
 * socket go through wait_for, which polls the socket together with the waker's event descriptor.
 * Functions that create a socket hold it in a socket_handle until all steps succeed, so an early
 * return closes it, and then release the bare descriptor to the caller, who must close it. Calls
 * interrupted by a signal are repeated in the wait and transfer loops.
 */
#include "platform/net_socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <climits>

socket_handle& socket_handle::operator=(socket_handle&& other) noexcept {
    // Without this test, assigning a handle to itself would close its descriptor and leave it
    // empty.
    if (this != &other) {
        reset();
        fd = other.fd;
        other.fd = -1;
    }
    return *this;
}

socket_handle::~socket_handle() {
    reset();
}

int socket_handle::release() {
    const int out = fd;
    fd = -1;
    return out;
}

void socket_handle::reset() {
    close_socket(fd);
}

void close_socket(int& fd) {
    if (fd >= 0) ::close(fd);
    // Cleared whatever close returned, so a second call cannot close a number the system has since
    // given to something else.
    fd = -1;
}

// Non-blocking, so wake never stalls its caller. If the descriptor cannot be created, wake does
// nothing and woken stays false.
socket_waker::socket_waker() : fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

socket_waker::~socket_waker() {
    if (fd >= 0) ::close(fd);
}

void socket_waker::wake() {
    if (fd < 0) return;
    const std::uint64_t one = 1;
    // The counter only grows, so the descriptor stays readable: every later wait sees it.
    [[maybe_unused]] const ssize_t n = ::write(fd, &one, sizeof one);
}

bool socket_waker::woken() const {
    if (fd < 0) return false;
    // A zero timeout makes this a plain check, and the counter is not read, so the wake-up stays
    // visible to other waiters.
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

namespace {

std::string errno_text(const char* what, int err) {
    return std::string(what) + ": " + std::strerror(err);
}

// Waits until fd has any of events, or the waker fires. 1 ready, 0 woken or timed out, -1 error.
int wait_for(int fd, short events, const socket_waker* waker, int timeout_ms) {
    // poll ignores negative descriptors, so a waker without a descriptor never ends the wait.
    pollfd p[2] = {{fd, events, 0}, {waker ? waker->fd : -1, POLLIN, 0}};
    for (;;) {
        const int n = ::poll(p, waker ? 2 : 1, timeout_ms);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        // The waker is tested first, so a wake-up wins over data that arrived at the same moment.
        if (waker && (p[1].revents & POLLIN)) return 0;
        if (n == 0) return 0;
        // An error or hang-up on fd also counts as ready; the caller's next call on the socket
        // then reports it.
        return 1;
    }
}

}  // namespace

bool resolve_node_address(const std::string& host, int port, sockaddr_in& out,
                          bool allow_any_port) {
    if (port < (allow_any_port ? 0 : 1) || port > 65535) return false;
    std::memset(&out, 0, sizeof out);
    out.sin_family = AF_INET;
    out.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::inet_pton(AF_INET, host.c_str(), &out.sin_addr) == 1) return true;
    if (host.empty() || host.find('\0') != std::string::npos) return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
    bool ok = false;
    for (const addrinfo* a = found; a; a = a->ai_next) {
        if (a->ai_family == AF_INET && a->ai_addrlen >= sizeof(sockaddr_in)) {
            // Only the address is copied; the port set above stays, since the look-up was made
            // without a service.
            out.sin_addr = reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr;
            ok = true;
            break;
        }
    }
    ::freeaddrinfo(found);
    return ok;
}

int connect_to_node(const std::string& host, int port, int timeout_ms, std::string& error) {
    sockaddr_in address{};
    if (!resolve_node_address(host, port, address)) {
        error = "cannot resolve " + host;
        return -1;
    }
    // Non-blocking during the connect, so that poll can apply timeout_ms instead of the kernel's
    // own, much longer limit.
    socket_handle s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (s.fd < 0) {
        error = errno_text("socket", errno);
        return -1;
    }
    if (::connect(s.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (errno != EINPROGRESS) {
            error = errno_text("connect", errno);
            return -1;
        }
        if (wait_for(s.fd, POLLOUT, nullptr, timeout_ms) != 1) {
            error = "connect: timed out";
            return -1;
        }
        // Becoming writable only means that the attempt has ended; SO_ERROR tells how, with 0 for
        // a connection made.
        int err = 0;
        socklen_t len = sizeof err;
        if (::getsockopt(s.fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
        if (err != 0) {
            error = errno_text("connect", err);
            return -1;
        }
    }
    // Back to blocking mode, which send_all relies on: on a non-blocking socket a full send buffer
    // would count as a failure.
    const int flags = ::fcntl(s.fd, F_GETFL);
    if (flags < 0 || ::fcntl(s.fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        error = errno_text("fcntl", errno);
        return -1;
    }
    return s.release();
}

int open_listen_socket(int port, std::string& error) {
    sockaddr_in address{};
    if (port < 0 || port > 65535) {
        error = "bad port " + std::to_string(port);
        return -1;
    }
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    socket_handle s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (s.fd < 0) {
        error = errno_text("socket", errno);
        return -1;
    }
    const int one = 1;
    // Must come before bind. It lets a restarted program take the port while old connections on it
    // are still in TIME_WAIT.
    if (::setsockopt(s.fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0) {
        error = errno_text("SO_REUSEADDR", errno);
        return -1;
    }
    if (::bind(s.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        error = errno_text(("bind port " + std::to_string(port)).c_str(), errno);
        return -1;
    }
    if (::listen(s.fd, SOMAXCONN) != 0) {
        error = errno_text("listen", errno);
        return -1;
    }
    return s.release();
}

// Tells which port the system chose after open_listen_socket was given 0.
int socket_port(int fd) {
    sockaddr_in address{};
    socklen_t len = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &len) != 0) return 0;
    return ntohs(address.sin_port);
}

bool set_tcp_nodelay(int fd) {
    const int one = 1;
    return ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one) == 0;
}

bool set_send_timeout(int fd, int milliseconds) {
    // Splits into seconds and microseconds: 1500 ms gives 1 and 500000. Zero means no timeout.
    timeval t{milliseconds / 1000, (milliseconds % 1000) * 1000};
    return ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &t, sizeof t) == 0;
}

bool set_keepalive(int fd, int idle_seconds, int interval_seconds, int count,
                   int user_timeout_ms) {
    const int one = 1;
    const unsigned timeout = static_cast<unsigned>(user_timeout_ms);
    // Stops at the first option that fails, leaving the earlier ones set. With idle 10, interval 5
    // and count 3, a silent peer is given up after about 25 seconds.
    return ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one) == 0 &&
           ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle_seconds, sizeof idle_seconds) == 0 &&
           ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval_seconds,
                        sizeof interval_seconds) == 0 &&
           ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count) == 0 &&
           ::setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &timeout, sizeof timeout) == 0;
}

void shutdown_socket(int fd) {
    // The descriptor stays open, so its number cannot be reused while another thread is still
    // inside a call on it. The owner still has to close it.
    if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
}

wait_result wait_readable(int fd, const socket_waker* waker, int timeout_ms) {
    switch (wait_for(fd, POLLIN, waker, timeout_ms)) {
        case 1:
            return wait_result::ready;
        case 0:
            // wait_for gives 0 for both cases, so the waker is asked again; this works because a
            // wake-up is never drained.
            return waker && waker->woken() ? wait_result::woken : wait_result::timed_out;
        default:
            return wait_result::failed;
    }
}

long receive_some(int fd, std::uint8_t* data, std::size_t length) {
    for (;;) {
        const ssize_t n = ::recv(fd, data, length, 0);
        if (n < 0 && errno == EINTR) continue;
        return n < 0 ? -1 : static_cast<long>(n);
    }
}

bool send_all(int fd, const std::uint8_t* data, std::size_t length) {
    if (fd < 0) return false;
    std::size_t sent = 0;
    while (sent < length) {
        const ssize_t n = ::send(fd, data + sent, length - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        // A send timeout set by set_send_timeout also ends here, as an error from send.
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

bool receive_exact(int fd, std::uint8_t* data, std::size_t length, const socket_waker* waker) {
    std::size_t got = 0;
    while (got < length) {
        // Waits before each receive, so a wake-up can also end a half-finished read. The bytes
        // taken by then are gone from the stream, so the caller cannot simply start the same read
        // again.
        if (waker && wait_for(fd, POLLIN, waker, -1) != 1) return false;
        const ssize_t n = ::recv(fd, data + got, length - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

accept_outcome accept_connection(int listen_fd, const socket_waker& waker, int& connection,
                                 std::string& error) {
    // Set first, so that connection is -1 for every outcome but accepted.
    connection = -1;
    if (listen_fd < 0) return accept_outcome::closed;
    const int ready = wait_for(listen_fd, POLLIN, &waker, -1);
    if (ready == 0) return accept_outcome::woken;
    if (ready < 0) {
        error = errno_text("poll", errno);
        return errno == EBADF ? accept_outcome::closed : accept_outcome::transient;
    }
    const int fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) {
        connection = fd;
        return accept_outcome::accepted;
    }
    // Saved before the text is built, as that work may change errno.
    const int err = errno;
    error = errno_text("accept", err);
    // These errors will not pass with time; EINVAL, for example, is what Linux gives once the
    // listening socket has been shut down.
    if (err == EBADF || err == EINVAL || err == ENOTSOCK) return accept_outcome::closed;
    return accept_outcome::transient;
}

bool wait_for_waker(const socket_waker& waker, int milliseconds) {
    pollfd p{waker.fd, POLLIN, 0};
    for (;;) {
        // With no descriptors to watch, poll is a plain sleep, so a waker without one still gives
        // the full delay.
        const int n = ::poll(&p, waker.fd >= 0 ? 1 : 0, milliseconds);
        if (n < 0 && errno == EINTR) continue;
        return n > 0;
    }
}

std::string local_host_name() {
    // The zeroed buffer has one byte more than gethostname is told of, so the name is terminated
    // even if it was cut short.
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}
