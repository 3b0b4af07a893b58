#pragma once

#ifndef _WIN32

#include <string>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// A Unix-domain socket bound to a path, so that the path names a socket; closed with it.
// Valid() is false when the socket could not be made or bound (a path too long for it).
class BoundSocket {
public:
    explicit BoundSocket(const std::string& path)
        : m_descriptor(socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (m_descriptor < 0 || path.size() >= sizeof address.sun_path) {
            return;
        }
        path.copy(address.sun_path, path.size());
        m_bound =
            bind(m_descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~BoundSocket() {
        if (m_descriptor >= 0) {
            close(m_descriptor);
        }
    }
    BoundSocket(const BoundSocket&) = delete;
    BoundSocket& operator=(const BoundSocket&) = delete;

    bool Valid() const { return m_bound; }

private:
    int m_descriptor;
    bool m_bound = false;
};

#endif
