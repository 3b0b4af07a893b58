#include <cli/SaveGuard.h>

#ifdef _WIN32
#include <windows.h>

#include <atomic>
#include <cstdlib>
#else
#include <csignal>
#endif

namespace zemrcli {

#ifdef _WIN32

namespace {

std::atomic<bool> g_interrupted{false};

BOOL WINAPI HoldInterrupt(DWORD /*event*/) {
    g_interrupted = true;
    return TRUE;
}

} // namespace

SaveGuard::SaveGuard()
    : m_active(SetConsoleCtrlHandler(HoldInterrupt, TRUE) != 0) {}

SaveGuard::~SaveGuard() {
    if (m_active) {
        SetConsoleCtrlHandler(HoldInterrupt, FALSE);
        if (g_interrupted) {
            // The status a console program interrupted by Ctrl+C has.
            std::_Exit(static_cast<int>(STATUS_CONTROL_C_EXIT));
        }
    }
}

#else

namespace {

sigset_t HeldSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    // A reader of standard output that goes away: the write fails instead, and the
    // temporary copy is removed before the signal ends the program.
    sigaddset(&signals, SIGPIPE);
    return signals;
}

} // namespace

SaveGuard::SaveGuard() {
    const sigset_t signals = HeldSignals();
    m_active = sigprocmask(SIG_BLOCK, &signals, nullptr) == 0;
}

SaveGuard::~SaveGuard() {
    if (m_active) {
        // A signal that came meanwhile is delivered now.
        const sigset_t signals = HeldSignals();
        sigprocmask(SIG_UNBLOCK, &signals, nullptr);
    }
}

#endif

} // namespace zemrcli
