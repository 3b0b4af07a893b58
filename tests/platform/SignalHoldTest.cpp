#include "DeathTestFolder.h"
#include "TempDirectory.h"

#include <platform/File.h>
#include <platform/SignalHold.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <list>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

// Lets one thread wait until another opens it. Not std::latch, whose wait in the mingw
// build's C++ library can miss the count that frees it and sleep for good.
class Gate {
public:
    // Frees every waiter, now and later.
    void Open() {
        {
            const std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_opened.notify_all();
    }
    // Returns once the gate is open.
    void Wait() {
        std::unique_lock lock(m_mutex);
        m_opened.wait(lock, [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_open = false;
};

// The model a save writes in these tests.
const std::string kNewContent(100000, 'n');
const std::string kOldContent = "old content";

#ifdef _WIN32

// A console of the test's own, with Ctrl+C enabled: the event reaches this process alone.
void UseOwnConsole() {
    FreeConsole();
    AllocConsole();
    SetConsoleCtrlHandler(nullptr, FALSE);
}

// Set by the handler NoteCaller: the event has come, on this thread of the system's.
HANDLE g_arrived = nullptr;
HANDLE g_caller = nullptr;

// Installed after the holds' handler, so called before it: notes the thread that calls
// every handler in turn.
BOOL WINAPI NoteCaller(DWORD /*event*/) {
    g_caller = OpenThread(SYNCHRONIZE, FALSE, GetCurrentThreadId());
    SetEvent(g_arrived);
    return FALSE;
}

// The exit status of a death test's child whose Ctrl+C never reached the handlers.
constexpr int kCtrlCLost = 5;

// How long the handlers may take to see a pressed Ctrl+C: only a guard, so that an event
// the system lost fails the test instead of hanging it.
constexpr DWORD kCtrlCGuardMilliseconds = 60000;

// Presses Ctrl+C and waits until every handler that was to see it has seen it: once the
// thread that calls them has ended. Returns when a hold keeps the event waiting; never,
// when none does and it ends the process.
void RequestEnd() {
    g_arrived = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(NoteCaller, TRUE);
    if (GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) == 0) {
        std::fprintf(stderr, "Ctrl+C not sent: error %lu\n", GetLastError());
        std::_Exit(kCtrlCLost);
    }
    if (WaitForSingleObject(g_arrived, kCtrlCGuardMilliseconds) != WAIT_OBJECT_0 ||
        WaitForSingleObject(g_caller, kCtrlCGuardMilliseconds) != WAIT_OBJECT_0) {
        std::fputs("Ctrl+C never reached the handlers\n", stderr);
        std::_Exit(kCtrlCLost);
    }
}

// How the process ended that a request to end ended.
testing::ExitedWithCode EndedByRequest() {
    return testing::ExitedWithCode(static_cast<int>(STATUS_CONTROL_C_EXIT));
}

#else

void UseOwnConsole() {}

// Sends SIGTERM to this thread. Returns at once when a hold keeps it waiting; never, when
// none does and the default action ends the process.
void RequestEnd() {
    raise(SIGTERM);
}

testing::KilledBySignal EndedByRequest() {
    return testing::KilledBySignal(SIGTERM);
}

#endif

// The end of a program under holds: a request to end waits for the outermost hold.
TEST(SignalHoldDeath, RequestWaitsForTheOutermostHoldThenEndsTheProgram) {
    EXPECT_EXIT(
        {
            UseOwnConsole();
            {
                const platform::SignalHold outer;
                {
                    const platform::SignalHold inner;
                    std::fputs(platform::SignalHold::Pending() ? "early; " : "none yet; ", stderr);
                    RequestEnd();
                    std::fputs(platform::SignalHold::Pending() ? "held; " : "lost; ", stderr);
                }
                std::fputs("inner hold ended", stderr);
            }
            std::_Exit(0);
        },
        EndedByRequest(), "none yet; held; inner hold ended");
}

// Names the folder of a save that a death test ends, for the child: on Windows the child
// runs the test from its start again, and must write into the parent's folder.
constexpr const char* kSaveFolderVariable = "ZEMR_TEST_SAVE_FOLDER";

TEST(SignalHoldDeath, SaveEndedByARequestLeavesTheNewFileWholeAndNoTemporaryFile) {
    const DeathTestFolder folder(kSaveFolderVariable);
    const std::string path = (folder.Path() / "model.stl").string();
    if (folder.Made()) {
        TempDirectory::Write(path, kOldContent);
    }

    EXPECT_EXIT(
        {
            UseOwnConsole();
            platform::SafeReplace(path, [](std::FILE* file) {
                const bool written = std::fwrite(kNewContent.data(), 1, kNewContent.size(), file) ==
                                     kNewContent.size();
                RequestEnd();
                return written;
            });
            std::_Exit(0);
        },
        EndedByRequest(), "");
    EXPECT_EQ(TempDirectory::Read(path), kNewContent);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);
}

#ifdef _WIN32

// The exit status of a death test whose event went on past the holds' handler, and of one
// whose event it kept.
constexpr int kPassedOn = 3;
constexpr int kKept = 4;

// Set by the handler NotePassedOn, installed before the holds' handler.
HANDLE g_passedOn = nullptr;

BOOL WINAPI NotePassedOn(DWORD /*event*/) {
    SetEvent(g_passedOn);
    return TRUE;
}

TEST(SignalHoldDeath, WithoutAHoldCtrlCGoesOnToTheHandlerThatWasThereBefore) {
    EXPECT_EXIT(
        {
            UseOwnConsole();
            g_passedOn = CreateEventW(nullptr, TRUE, FALSE, nullptr);
            SetConsoleCtrlHandler(NotePassedOn, TRUE);
            // The first hold of the process installs its handler.
            { const platform::SignalHold earlier; }
            RequestEnd();
            std::_Exit(WaitForSingleObject(g_passedOn, 0) == WAIT_OBJECT_0 ? kPassedOn : kKept);
        },
        testing::ExitedWithCode(kPassedOn), "");
}

TEST(SignalHoldDeath, HoldsOfTwoThreadsEndTheProcessWhenTheLastEnds) {
    EXPECT_EXIT(
        {
            UseOwnConsole();
            Gate otherHolds;
            Gate firstEnded;
            std::thread other([&] {
                const platform::SignalHold hold;
                otherHolds.Open();
                firstEnded.Wait();
                std::fputs("last hold ends", stderr);
            });
            otherHolds.Wait();
            {
                const platform::SignalHold hold;
                RequestEnd();
            }
            std::fputs("first hold ended; ", stderr);
            firstEnded.Open();
            other.join();
            std::_Exit(0);
        },
        EndedByRequest(), "first hold ended; last hold ends");
}

#else

TEST(SignalHoldDeath, RequestWithoutAHoldEndsTheProgramAtOnce) {
    EXPECT_EXIT(
        {
            // A hold taken and ended before leaves nothing behind that holds.
            { const platform::SignalHold earlier; }
            RequestEnd();
            std::_Exit(0);
        },
        EndedByRequest(), "");
}

// How often each signal has reached the tests' handlers.
std::atomic<int> g_deliveries[NSIG];

void CountDelivery(int signal) {
    ++g_deliveries[signal];
}

// Installs a handler of signal for as long as it lives, then puts the old one back.
class InstalledHandler {
public:
    InstalledHandler(int signal, void (*handler)(int))
        : m_signal(signal) {
        struct sigaction action {};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, &m_old);
    }
    ~InstalledHandler() { sigaction(m_signal, &m_old, nullptr); }
    InstalledHandler(const InstalledHandler&) = delete;
    InstalledHandler& operator=(const InstalledHandler&) = delete;

private:
    int m_signal;
    struct sigaction m_old {};
};

// What a test changes about signals, put back when it ends: first the thread's mask, so
// that a signal still waiting reaches the test's handler, then each handler.
class SignalSandbox {
public:
    SignalSandbox() { pthread_sigmask(SIG_SETMASK, nullptr, &m_mask); }
    ~SignalSandbox() { pthread_sigmask(SIG_SETMASK, &m_mask, nullptr); }
    SignalSandbox(const SignalSandbox&) = delete;
    SignalSandbox& operator=(const SignalSandbox&) = delete;

    // Counts the deliveries of signal from zero.
    void Count(int signal) { Install(signal, CountDelivery); }
    // Installs handler for signal until the test ends, its count set to zero.
    void Install(int signal, void (*handler)(int)) {
        g_deliveries[signal] = 0;
        m_handlers.emplace_back(signal, handler);
    }
    // How often signal has reached its handler.
    static int Deliveries(int signal) { return g_deliveries[signal]; }

private:
    sigset_t m_mask{};
    std::list<InstalledHandler> m_handlers;
};

bool IsPending(int signal) {
    sigset_t pending;
    sigpending(&pending);
    return sigismember(&pending, signal) == 1;
}

bool IsBlocked(int signal) {
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    return sigismember(&mask, signal) == 1;
}

void Block(int signal) {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, signal);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

void Unblock(int signal) {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, signal);
    pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
}

// A signal a hold must keep waiting.
struct HeldSignal {
    int number;
    const char* name;
};

// Every signal whose default action ends the program and that a process can block.
const HeldSignal kHeldSignals[] = {
    {SIGINT, "SIGINT"},          {SIGTERM, "SIGTERM"},   {SIGHUP, "SIGHUP"},
    {SIGQUIT, "SIGQUIT"},        {SIGPIPE, "SIGPIPE"},   {SIGILL, "SIGILL"},
    {SIGTRAP, "SIGTRAP"},        {SIGABRT, "SIGABRT"},   {SIGBUS, "SIGBUS"},
    {SIGFPE, "SIGFPE"},          {SIGUSR1, "SIGUSR1"},   {SIGSEGV, "SIGSEGV"},
    {SIGUSR2, "SIGUSR2"},        {SIGALRM, "SIGALRM"},   {SIGSTKFLT, "SIGSTKFLT"},
    {SIGXCPU, "SIGXCPU"},        {SIGXFSZ, "SIGXFSZ"},   {SIGVTALRM, "SIGVTALRM"},
    {SIGPROF, "SIGPROF"},        {SIGIO, "SIGIO"},       {SIGPWR, "SIGPWR"},
    {SIGSYS, "SIGSYS"},          {SIGRTMIN, "SIGRTMIN"}, {SIGRTMIN + 1, "SIGRTMIN1"},
    {SIGRTMAX - 1, "SIGRTMAX1"}, {SIGRTMAX, "SIGRTMAX"},
};

class EachHeldSignal : public testing::TestWithParam<HeldSignal> {
protected:
    SignalSandbox m_sandbox;
};

TEST_P(EachHeldSignal, WaitsWhileHeldAndArrivesOnceWhenTheHoldEnds) {
    const int signal = GetParam().number;
    m_sandbox.Count(signal);
    {
        const platform::SignalHold hold;
        EXPECT_FALSE(platform::SignalHold::Pending());
        raise(signal);
        EXPECT_EQ(SignalSandbox::Deliveries(signal), 0);
        EXPECT_TRUE(IsPending(signal));
        EXPECT_TRUE(platform::SignalHold::Pending());
    }
    EXPECT_EQ(SignalSandbox::Deliveries(signal), 1);
    EXPECT_FALSE(IsPending(signal));
    EXPECT_FALSE(IsBlocked(signal));
}

TEST_P(EachHeldSignal, EndOfAnInnerHoldDeliversNothingTheOutermostDelivers) {
    const int signal = GetParam().number;
    m_sandbox.Count(signal);
    {
        const platform::SignalHold outer;
        {
            const platform::SignalHold inner;
            raise(signal);
        }
        EXPECT_EQ(SignalSandbox::Deliveries(signal), 0);
        EXPECT_TRUE(IsPending(signal));
        EXPECT_TRUE(IsBlocked(signal));
        {
            // A later inner hold within the same outer one changes nothing either.
            const platform::SignalHold again;
        }
        EXPECT_EQ(SignalSandbox::Deliveries(signal), 0);
    }
    EXPECT_EQ(SignalSandbox::Deliveries(signal), 1);
}

TEST_P(EachHeldSignal, OneBlockedBeforeTheHoldStaysBlockedAfterIt) {
    const int signal = GetParam().number;
    m_sandbox.Count(signal);
    Block(signal);
    {
        const platform::SignalHold hold;
        raise(signal);
        // It waits for the caller, not for the hold.
        EXPECT_FALSE(platform::SignalHold::Pending());
    }
    EXPECT_TRUE(IsBlocked(signal));
    EXPECT_TRUE(IsPending(signal));
    EXPECT_EQ(SignalSandbox::Deliveries(signal), 0);
    Unblock(signal);
    EXPECT_EQ(SignalSandbox::Deliveries(signal), 1);
}

INSTANTIATE_TEST_SUITE_P(Signals, EachHeldSignal, testing::ValuesIn(kHeldSignals),
                         [](const testing::TestParamInfo<HeldSignal>& info) {
                             return std::string(info.param.name);
                         });

TEST(SignalHold, SignalsThatDoNotEndTheProgramAreNotHeld) {
    SignalSandbox sandbox;
    // Their default action is to do nothing, or to let a stopped program go on.
    for (const int signal : {SIGCHLD, SIGURG, SIGWINCH, SIGCONT}) {
        SCOPED_TRACE(signal);
        sandbox.Count(signal);
        const platform::SignalHold hold;
        raise(signal);
        EXPECT_EQ(SignalSandbox::Deliveries(signal), 1);
        EXPECT_FALSE(IsBlocked(signal));
    }
}

TEST(SignalHold, OutermostEndRestoresTheWholeMaskAsItWas) {
    const SignalSandbox sandbox;
    Block(SIGUSR2);
    Block(SIGTERM);
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, nullptr, &before);
    {
        const platform::SignalHold outer;
        const platform::SignalHold inner;
    }
    sigset_t after;
    pthread_sigmask(SIG_BLOCK, nullptr, &after);
    for (int signal = 1; signal < NSIG; ++signal) {
        EXPECT_EQ(sigismember(&after, signal), sigismember(&before, signal)) << signal;
    }
}

TEST(SignalHold, ThreadsHoldApartAndEachEndRestoresItsOwnMask) {
    SignalSandbox sandbox;
    sandbox.Count(SIGTERM);
    Gate otherHolds;
    Gate mainEnded;
    int deliveriesWhileHeld = -1;
    bool pendingWhileHeld = false;
    int deliveriesAfterItsEnd = -1;
    std::thread other([&] {
        {
            const platform::SignalHold hold;
            otherHolds.Open();
            mainEnded.Wait();
            // The other thread's end has not released this thread's hold.
            raise(SIGTERM);
            deliveriesWhileHeld = SignalSandbox::Deliveries(SIGTERM);
            pendingWhileHeld = platform::SignalHold::Pending();
        }
        deliveriesAfterItsEnd = SignalSandbox::Deliveries(SIGTERM);
    });
    {
        const platform::SignalHold hold;
        otherHolds.Wait();
    }
    // Restored here while the other thread still holds.
    EXPECT_FALSE(IsBlocked(SIGTERM));
    EXPECT_FALSE(platform::SignalHold::Pending());
    mainEnded.Open();
    other.join();
    EXPECT_EQ(deliveriesWhileHeld, 0);
    EXPECT_TRUE(pendingWhileHeld);
    EXPECT_EQ(deliveriesAfterItsEnd, 1);
}

// What the signal handler of the save tests saw when the signal arrived.
char g_target[PATH_MAX];
char g_temporary[PATH_MAX];
std::atomic<long long> g_targetSizeOnDelivery{-1};
std::atomic<bool> g_temporaryOnDelivery{false};

// Notes how far the save had got. Only calls that are safe in a signal handler.
void NoteSaveOnDelivery(int signal) {
    struct stat status {};
    g_targetSizeOnDelivery = stat(g_target, &status) == 0 ? status.st_size : -1;
    g_temporaryOnDelivery = g_temporary[0] != '\0' && access(g_temporary, F_OK) == 0;
    ++g_deliveries[signal];
}

// How the write of a save ends after it raised a signal.
enum class WriteEnd { Succeeds, Fails, Throws };

struct SaveCase {
    WriteEnd end;
    const char* name;
};

const SaveCase kSaveCases[] = {
    {WriteEnd::Succeeds, "Succeeds"},
    {WriteEnd::Fails, "Fails"},
    {WriteEnd::Throws, "Throws"},
};

class SaveUnderSignal : public testing::TestWithParam<SaveCase> {
protected:
    SignalSandbox m_sandbox;
};

TEST_P(SaveUnderSignal, SignalRaisedInTheWriteArrivesOnlyOnceTheTemporaryFileIsGone) {
    TempDirectory dir;
    const std::string path = dir.File("model.stl");
    TempDirectory::Write(path, kOldContent);
    std::snprintf(g_target, sizeof g_target, "%s", path.c_str());
    g_temporary[0] = '\0';
    m_sandbox.Install(SIGTERM, NoteSaveOnDelivery);
    const WriteEnd end = GetParam().end;

    int deliveriesInWrite = -1;
    auto write = [&](std::FILE* file) {
        // The temporary file's name, from the descriptor the save writes to.
        const std::string link = "/proc/self/fd/" + std::to_string(fileno(file));
        const ssize_t length = readlink(link.c_str(), g_temporary, sizeof g_temporary - 1);
        g_temporary[length > 0 ? length : 0] = '\0';
        const bool written =
            std::fwrite(kNewContent.data(), 1, kNewContent.size(), file) == kNewContent.size();
        raise(SIGTERM);
        deliveriesInWrite = SignalSandbox::Deliveries(SIGTERM);
        if (end == WriteEnd::Throws) {
            throw std::runtime_error("write failed");
        }
        errno = EIO;
        return written && end == WriteEnd::Succeeds;
    };
    platform::FileResult result{EINVAL, "never returned"};
    bool threw = false;
    try {
        result = platform::SafeReplace(path, write);
    } catch (const std::runtime_error&) {
        threw = true;
    }

    const std::string& expected = end == WriteEnd::Succeeds ? kNewContent : kOldContent;
    EXPECT_NE(g_temporary[0], '\0');
    EXPECT_EQ(deliveriesInWrite, 0);
    EXPECT_EQ(SignalSandbox::Deliveries(SIGTERM), 1);
    EXPECT_EQ(g_targetSizeOnDelivery, static_cast<long long>(expected.size()));
    EXPECT_FALSE(g_temporaryOnDelivery);
    EXPECT_EQ(threw, end == WriteEnd::Throws);
    EXPECT_EQ(result.Ok(), end == WriteEnd::Succeeds);
    EXPECT_EQ(TempDirectory::Read(path), expected);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
    EXPECT_FALSE(IsBlocked(SIGTERM));
}

INSTANTIATE_TEST_SUITE_P(WriteEnds, SaveUnderSignal, testing::ValuesIn(kSaveCases),
                         [](const testing::TestParamInfo<SaveCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(SaveUnderSignal, SignalTheCallerBlockedStaysBlockedAfterTheSave) {
    SignalSandbox sandbox;
    sandbox.Count(SIGTERM);
    Block(SIGTERM);
    TempDirectory dir;
    const platform::FileResult result =
        platform::SafeReplace(dir.File("model.stl"), [](std::FILE* file) {
            raise(SIGTERM);
            return std::fputs("x", file) >= 0;
        });
    EXPECT_TRUE(result.Ok());
    EXPECT_TRUE(IsBlocked(SIGTERM));
    EXPECT_TRUE(IsPending(SIGTERM));
    EXPECT_EQ(SignalSandbox::Deliveries(SIGTERM), 0);
}

#endif

} // namespace
