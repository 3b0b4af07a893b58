#include <platform/SignalHold.h>

#ifdef _WIN32
#include <windows.h>

#include <cstdlib>
#include <mutex>
#else
#include <csignal>
#include <pthread.h>
#endif

namespace platform {

#ifdef _WIN32

namespace {

// The holds of the process, and whether a console event came while one lived.
struct ProcessHold {
    std::mutex mutex;
    int depth = 0;
    bool pending = false;
};

// Never destroyed: the console's handler may run while the process ends.
ProcessHold& TheProcessHold() {
    static ProcessHold* const hold = new ProcessHold;
    return *hold;
}

BOOL WINAPI HoldConsoleEvent(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) {
        return FALSE;
    }
    ProcessHold& hold = TheProcessHold();
    std::unique_lock lock(hold.mutex);
    if (hold.depth == 0) {
        // No hold: the handler before this one, or the system, decides.
        return FALSE;
    }
    hold.pending = true;
    if (event == CTRL_CLOSE_EVENT) {
        // The system ends the process as soon as this returns: the end of the last hold
        // ends it instead. The system's own time limit still applies.
        lock.unlock();
        Sleep(INFINITE);
    }
    return TRUE;
}

} // namespace

SignalHold::SignalHold() {
    // Installed once and left in place: with no hold it passes every event on. Installing
    // it anew per hold could deadlock, as the system calls handlers under the lock that
    // SetConsoleCtrlHandler takes, and a closing console's handler waits for the hold.
    [[maybe_unused]] static const bool installed = SetConsoleCtrlHandler(HoldConsoleEvent, TRUE);
    ProcessHold& hold = TheProcessHold();
    const std::lock_guard lock(hold.mutex);
    ++hold.depth;
}

SignalHold::~SignalHold() {
    ProcessHold& hold = TheProcessHold();
    const std::lock_guard lock(hold.mutex);
    if (--hold.depth == 0 && hold.pending) {
        // The status of a console program that Ctrl+C ended.
        std::_Exit(static_cast<int>(STATUS_CONTROL_C_EXIT));
    }
}

bool SignalHold::Pending() {
    ProcessHold& hold = TheProcessHold();
    const std::lock_guard lock(hold.mutex);
    return hold.depth > 0 && hold.pending;
}

#else

namespace {

// The signals whose default action ends the program, all but SIGKILL and SIGSTOP, which
// no process can block: they wait while a hold lives. The real-time signals, which end it
// too, are added at run time, as their range is known only then.
constexpr int kHeldSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

// The holds of the calling thread: how deep they nest, and its mask before the outermost.
struct ThreadHold {
    int depth = 0;
    sigset_t before{};
};

ThreadHold& ThisThreadsHold() {
    thread_local ThreadHold hold;
    return hold;
}

sigset_t HeldSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal : kHeldSignals) {
        sigaddset(&signals, signal);
    }
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
        sigaddset(&signals, signal);
    }
    return signals;
}

} // namespace

SignalHold::SignalHold() {
    // Blocked before the depth counts the hold, so that nothing slips through between.
    const sigset_t held = HeldSignals();
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &held, &before);
    ThreadHold& hold = ThisThreadsHold();
    if (hold.depth++ == 0) {
        hold.before = before;
    }
}

SignalHold::~SignalHold() {
    ThreadHold& hold = ThisThreadsHold();
    if (--hold.depth == 0) {
        // A held signal that came meanwhile is delivered before this returns.
        pthread_sigmask(SIG_SETMASK, &hold.before, nullptr);
    }
}

bool SignalHold::Pending() {
    const ThreadHold& hold = ThisThreadsHold();
    if (hold.depth == 0) {
        return false;
    }
    const sigset_t held = HeldSignals();
    sigset_t pending;
    sigpending(&pending);
    for (int signal = 1; signal < NSIG; ++signal) {
        // One the caller had blocked before stays blocked after the hold: it does not wait
        // for the hold.
        if (sigismember(&held, signal) == 1 && sigismember(&pending, signal) == 1 &&
            sigismember(&hold.before, signal) != 1) {
            return true;
        }
    }
    return false;
}

#endif

} // namespace platform
