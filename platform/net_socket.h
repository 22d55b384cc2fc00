#pragma once
// TCP sockets for the controller-to-display link: IPv4, blocking, with a wake-up that lets
// another thread end a wait in accept or receive.
#include <cstddef>
#include <cstdint>
#include <string>

#include <netinet/in.h>

// Owns one socket descriptor; -1 when empty.
struct socket_handle {
    int fd = -1;
    socket_handle() = default;
    explicit socket_handle(int descriptor) : fd(descriptor) {}
    socket_handle(const socket_handle&) = delete;
    socket_handle& operator=(const socket_handle&) = delete;
    socket_handle(socket_handle&& other) noexcept : fd(other.fd) { other.fd = -1; }
    socket_handle& operator=(socket_handle&& other) noexcept;
    ~socket_handle();
    int release();
    void reset();
};

// Closes fd when it is not -1 and sets it to -1.
void close_socket(int& fd);

// An event descriptor that wakes every wait_* call given it; once woken it stays woken.
struct socket_waker {
    int fd = -1;
    socket_waker();
    socket_waker(const socket_waker&) = delete;
    socket_waker& operator=(const socket_waker&) = delete;
    ~socket_waker();
    void wake();
    bool woken() const;
};

// A dotted IPv4 address is parsed as a number (no look-up at all); any other text is looked up
// as a host name, first IPv4 answer. False when neither gives an address or the port is not
// 1..65535 (0 too when allow_any_port).
bool resolve_node_address(const std::string& host, int port, sockaddr_in& out,
                          bool allow_any_port = false);

// A connected TCP socket, or -1 with error set. Gives up after timeout_ms so that a machine
// that drops SYNs cannot hold a retry loop for minutes.
int connect_to_node(const std::string& host, int port, int timeout_ms, std::string& error);

// A socket bound to any local address on port (0: an ephemeral port) with SO_REUSEADDR, and
// listening with the largest backlog; -1 with error set.
int open_listen_socket(int port, std::string& error);
// The local port of a bound socket; 0 on failure.
int socket_port(int fd);

bool set_tcp_nodelay(int fd);
// A send that cannot go on for this long fails (the peer stopped reading).
bool set_send_timeout(int fd, int milliseconds);

// A link that dies without closing (a pulled cable, a host that crashed) is noticed within
// about idle + interval x count seconds: TCP keepalive with these timings, and data sent but not
// acknowledged for user_timeout_ms fails the socket.
bool set_keepalive(int fd, int idle_seconds, int interval_seconds, int count, int user_timeout_ms);

// Ends every read and write on fd at once (another thread's receive returns end of stream).
void shutdown_socket(int fd);

enum class wait_result { ready, timed_out, woken, failed };
// Waits until fd can be read, the waker is woken, or timeout_ms passes (-1: no limit).
wait_result wait_readable(int fd, const socket_waker* waker, int timeout_ms);
// One receive of at most length bytes: the count read, 0 when the peer closed, -1 on an error.
long receive_some(int fd, std::uint8_t* data, std::size_t length);

// Sends every byte (repeating partial sends, never raising SIGPIPE). False on any error; the
// stream may then hold part of the data and cannot be used further.
bool send_all(int fd, const std::uint8_t* data, std::size_t length);

// Reads exactly length bytes. False when the peer closed, on an error, or when waker (if
// given) was woken.
bool receive_exact(int fd, std::uint8_t* data, std::size_t length, const socket_waker* waker);

enum class accept_outcome {
    accepted,
    woken,      // the waker ended the wait
    closed,     // the listening socket is gone: stop accepting
    transient,  // a passing failure (descriptors exhausted, aborted handshake): try again later
};
// Waits for one connection on listen_fd (or for the waker).
accept_outcome accept_connection(int listen_fd, const socket_waker& waker, int& connection,
                                 std::string& error);

// Sleeps up to milliseconds; true when the waker ended the sleep early.
bool wait_for_waker(const socket_waker& waker, int milliseconds);

// This machine's host name ("" when it cannot be read).
std::string local_host_name();
