#include "platform/single_instance.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

namespace {

constexpr char raise_request[] = "raise\n";

int held_socket = -1;

// Abstract names start with a zero byte and need no file.
socklen_t abstract_address(const std::string& name, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    const std::size_t length = std::min(name.size(), sizeof address.sun_path - 1);
    std::memcpy(address.sun_path + 1, name.data(), length);
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
}

std::string last_error(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// True when a running instance accepted the request.
bool ask_running_instance(const sockaddr_un& address, socklen_t length) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool asked = false;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
        asked = send(fd, raise_request, sizeof raise_request - 1, MSG_NOSIGNAL) ==
                static_cast<ssize_t>(sizeof raise_request - 1);
    }
    close(fd);
    return asked;
}

}  // namespace

instance_check_result acquire_single_instance(const std::string& name, std::string& error) {
    if (held_socket >= 0) return instance_check_result::first;
    sockaddr_un address{};
    const socklen_t length = abstract_address(name, address);
    // Two rounds: an instance that is just ending may have refused the request but still hold
    // the name for a moment.
    for (int round = 0; round < 2; ++round) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            error = last_error("cannot create the single-instance socket");
            return instance_check_result::failed;
        }
        if (bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
            if (listen(fd, 4) != 0) {
                error = last_error("cannot listen on the single-instance socket");
                close(fd);
                return instance_check_result::failed;
            }
            held_socket = fd;
            return instance_check_result::first;
        }
        const int bind_error = errno;
        close(fd);
        if (bind_error != EADDRINUSE) {
            errno = bind_error;
            error = last_error("cannot bind the single-instance socket");
            return instance_check_result::failed;
        }
        if (ask_running_instance(address, length)) return instance_check_result::other_running;
        usleep(50000);
    }
    // The name stays taken by someone who does not answer: treat it as a running instance.
    return instance_check_result::other_running;
}

bool take_raise_request() {
    if (held_socket < 0) return false;
    bool raised = false;
    while (true) {
        const int client = accept4(held_socket, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) break;
        // The request follows the connection at once; wait for it only briefly.
        pollfd waiting{client, POLLIN, 0};
        char buffer[sizeof raise_request] = {};
        if (poll(&waiting, 1, 50) == 1) {
            const ssize_t got = recv(client, buffer, sizeof buffer - 1, 0);
            if (got >= 5 && std::memcmp(buffer, raise_request, 5) == 0) raised = true;
        }
        close(client);
    }
    return raised;
}

void release_single_instance() {
    if (held_socket >= 0) close(held_socket);
    held_socket = -1;
}
