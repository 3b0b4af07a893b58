#pragma once

#include <platform/ZEMRPlatformExport.h>

namespace platform {

// While a hold lives, the requests that end the program wait, so that the work under way
// (a save) finishes or cleans up first. On Linux that is every signal whose default action
// ends the program and that a process can block: SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGTRAP,
// SIGABRT, SIGBUS, SIGFPE, SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT,
// SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSYS and the real-time signals;
// only SIGKILL and SIGSTOP cannot wait. (A fault of the program's own, such as a bad
// pointer's SIGSEGV, still ends it at once: the system does not let such a signal wait.)
// On Windows: Ctrl+C, Ctrl+Break and the closing of the console. A request that came
// meanwhile takes effect once, when the outermost hold ends; the end of an inner hold
// delivers nothing. A held SIGPIPE makes a write to a reader that went away fail with
// EPIPE, and a held SIGXFSZ makes a write past the file-size limit fail with EFBIG,
// instead of ending the program on the spot.
//
// Linux: a hold blocks the signals in the calling thread only (pthread_sigmask), and must
// end in the thread that took it. Each thread nests its own holds, so threads may hold at
// once. The end of a thread's outermost hold restores that thread's mask exactly as it was
// before, so a signal the caller had blocked stays blocked. A signal sent to the process
// goes to any one thread that does not block it: a program with other threads must keep
// these signals blocked in them for good, or the signal ends the program there. A thread
// started while a hold lives inherits the blocked mask.
//
// Windows: a hold is for the whole process, as the console's events are; holds of any
// thread count together. The process ends with STATUS_CONTROL_C_EXIT when the last hold
// ends after such an event, as an unhandled Ctrl+C would have ended it. When no hold lives,
// the events go on to whatever handled them before (by default the system ends the
// process). The console's closing waits only as long as the system lets it.
class ZEMRPLATFORM_EXPORT SignalHold {
public:
    // Holds the signals: in the calling thread on Linux, in the process on Windows.
    SignalHold();
    // Ends the hold; the end of the outermost one delivers what came meanwhile.
    ~SignalHold();
    SignalHold(const SignalHold&) = delete;
    SignalHold& operator=(const SignalHold&) = delete;

    // True when a held request has come and waits for the end of the outermost hold (of
    // this thread on Linux, of the process on Windows).
    static bool Pending();
};

} // namespace platform
