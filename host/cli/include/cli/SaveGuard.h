#pragma once

namespace zemrcli {

// While one lives, an interrupt or termination request (SIGINT, SIGTERM,
// SIGHUP; Ctrl+C on Windows) waits: the save under way finishes or fails and
// cleans up, and the request takes effect once the guard is gone.
class SaveGuard {
public:
    SaveGuard();
    ~SaveGuard();
    SaveGuard(const SaveGuard&) = delete;
    SaveGuard& operator=(const SaveGuard&) = delete;

private:
    bool m_active = false;
};

} // namespace zemrcli
