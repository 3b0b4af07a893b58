// What zemr leaves behind when it is killed while it holds a temporary file, and how it
// reports a save that the file-size limit stops.

#include "CliTestSupport.h"

#include <gtest/gtest.h>

#ifndef _WIN32

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using clitest::ReadFile;
using clitest::Sandbox;

// A binary STL file of count small facets in a row.
std::string RowOfFacets(std::uint32_t count) {
    std::string bytes(80, ' ');
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<char>((count >> (8 * i)) & 0xFF));
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto x = static_cast<float>(i);
        const float values[12] = {0, 0, 1, x, 0, 0, x + 0.5f, 0, 0, x, 0.5f, 0.25f};
        bytes.append(reinterpret_cast<const char*>(values), sizeof values);
        bytes.append(2, '\0');
    }
    return bytes;
}

std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// A run of zemr started in the background, its standard streams as asked.
struct StartedRun {
    pid_t pid = -1;
    int input = -1;  // the write end of its standard input, when a pipe
    int output = -1; // the read end of its standard output, when a pipe
};

// How a run is started: its temporary folder, its streams, a file-size limit.
struct RunSetup {
    std::string temporaryFolder;
    bool inputPipe = false;
    bool outputPipe = false;
    std::string errorPath;
    rlim_t fileSizeLimit = RLIM_INFINITY;
};

StartedRun Start(const Sandbox& sandbox, const std::vector<std::string>& args,
                 const RunSetup& setup) {
    int input[2] = {-1, -1};
    int output[2] = {-1, -1};
    if ((setup.inputPipe && pipe(input) != 0) || (setup.outputPipe && pipe(output) != 0)) {
        ADD_FAILURE() << "no pipe: " << std::strerror(errno);
        return {};
    }
    const std::string zemr = (sandbox.ProgramDir() / "zemr").string();
    const pid_t child = fork();
    if (child == 0) {
        if (setup.inputPipe) {
            dup2(input[0], STDIN_FILENO);
            close(input[0]);
            close(input[1]);
        }
        if (setup.outputPipe) {
            dup2(output[1], STDOUT_FILENO);
            close(output[0]);
            close(output[1]);
        } else {
            std::freopen("/dev/null", "w", stdout);
        }
        std::freopen(setup.errorPath.empty() ? "/dev/null" : setup.errorPath.c_str(), "w", stderr);
        setenv("TMPDIR", setup.temporaryFolder.c_str(), 1);
        const rlimit limit{setup.fileSizeLimit, setup.fileSizeLimit};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::vector<char*> argv = {const_cast<char*>(zemr.c_str())};
        for (const std::string& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        execv(zemr.c_str(), argv.data());
        _exit(127);
    }
    StartedRun run;
    run.pid = child;
    if (setup.inputPipe) {
        close(input[0]);
        run.input = input[1];
    }
    if (setup.outputPipe) {
        close(output[1]);
        run.output = output[0];
    }
    return run;
}

// Waits until ready() holds, while the run goes on; false when the run ended first.
bool WaitWhileRunning(const StartedRun& run, const std::function<bool()>& ready) {
    const timespec pause{0, 1'000'000};
    while (!ready()) {
        int status = 0;
        if (waitpid(run.pid, &status, WNOHANG) == run.pid) {
            return false;
        }
        nanosleep(&pause, nullptr);
    }
    return true;
}

// Bytes waiting in a pipe.
int Waiting(int descriptor) {
    int count = -1;
    return ioctl(descriptor, FIONREAD, &count) == 0 ? count : -1;
}

// Kills the run and waits for its end; true when SIGKILL ended it.
bool Kill(StartedRun& run) {
    kill(run.pid, SIGKILL);
    int status = 0;
    const bool killed = waitpid(run.pid, &status, 0) == run.pid && WIFSIGNALED(status) &&
                        WTERMSIG(status) == SIGKILL;
    for (const int descriptor : {run.input, run.output}) {
        if (descriptor >= 0) {
            close(descriptor);
        }
    }
    return killed;
}

TEST(CliTemporaryFiles, CopyOfStandardInputHasNoNameSoAKillLeavesNothing) {
    const Sandbox sandbox;
    const fs::path temporary = sandbox.Root() / "tmp";
    fs::create_directories(temporary);
    RunSetup setup;
    setup.temporaryFolder = temporary.string();
    setup.inputPipe = true;
    StartedRun run =
        Start(sandbox, {"plate", "-", "-o", (sandbox.Root() / "out.stl").string()}, setup);
    ASSERT_GT(run.pid, 0);

    // Half a model: zemr has read it all and waits for the rest.
    const std::string model = RowOfFacets(2000);
    const std::string half = model.substr(0, model.size() / 2);
    ASSERT_EQ(write(run.input, half.data(), half.size()), static_cast<ssize_t>(half.size()));
    ASSERT_TRUE(WaitWhileRunning(run, [&run] { return Waiting(run.input) == 0; }))
        << "zemr ended before the end of its input";
    EXPECT_EQ(Names(temporary), std::set<std::string>{});

    ASSERT_TRUE(Kill(run));
    EXPECT_EQ(Names(temporary), std::set<std::string>{});
    EXPECT_FALSE(fs::exists(sandbox.Root() / "out.stl"));
}

TEST(CliTemporaryFiles, MergedModelForStandardOutputHasNoNameWhileItIsCopied) {
    const Sandbox sandbox;
    const fs::path temporary = sandbox.Root() / "tmp";
    fs::create_directories(temporary);
    const std::string model = sandbox.WriteFile("row.stl", RowOfFacets(4000));
    RunSetup setup;
    setup.temporaryFolder = temporary.string();
    setup.outputPipe = true;
    StartedRun run = Start(sandbox, {"plate", model, "-o", "-"}, setup);
    ASSERT_GT(run.pid, 0);

    // The model is larger than the pipe holds: zemr waits for a reader in the copy.
    const int capacity = fcntl(run.output, F_GETPIPE_SZ);
    ASSERT_GT(capacity, 0);
    ASSERT_LT(capacity, 4000 * 50);
    ASSERT_TRUE(WaitWhileRunning(run, [&] { return Waiting(run.output) >= capacity; }))
        << "zemr ended before the pipe was full";
    EXPECT_EQ(Names(temporary), std::set<std::string>{});

    ASSERT_TRUE(Kill(run));
    EXPECT_EQ(Names(temporary), std::set<std::string>{});
}

// A write that the file-size limit (ulimit -f) stops.
struct LimitedWrite {
    const char* name;
    // Writes the files the run needs below the sandbox, and returns its arguments.
    std::function<std::vector<std::string>(const Sandbox&)> prepare;
    // The file the run writes over, below the sandbox's root.
    const char* target;
};

void PrintTo(const LimitedWrite& write, std::ostream* out) {
    *out << write.name;
}

// Below the size of every file the runs write: a write past it fails.
constexpr rlim_t kFileSizeLimit = 8192;

// The old content of a file a run writes over: larger than the limit, as a file written
// before the limit may be.
const std::string kOldModel = RowOfFacets(1000);
const std::string kOldSettings =
    "[PLATFORM]\nWidth=200\n" + std::string(kFileSizeLimit * 2, ';') + "\n";

const LimitedWrite kLimitedWrites[] = {
    {"MergedModel",
     [](const Sandbox& sandbox) {
         sandbox.WriteFile("out.stl", kOldModel);
         return std::vector<std::string>{"plate", sandbox.WriteFile("row.stl", RowOfFacets(2000)),
                                         "-o", (sandbox.Root() / "out.stl").string()};
     },
     "out.stl"},
    {"SettingsFile",
     [](const Sandbox& sandbox) {
         sandbox.WriteFile("program/ini/PrintParameter.ini", kOldSettings);
         return std::vector<std::string>{"param", "set", "PLATFORM", "Width", "180"};
     },
     "program/ini/PrintParameter.ini"},
};

class CliFileSizeLimit : public testing::TestWithParam<LimitedWrite> {};

TEST_P(CliFileSizeLimit, WritePastTheLimitFailsAsFileTooLargeAndLeavesTheOldFile) {
    const Sandbox sandbox;
    const std::vector<std::string> args = GetParam().prepare(sandbox);
    const fs::path target = sandbox.Root() / GetParam().target;
    const std::string old = ReadFile(target);
    const std::set<std::string> before = Names(target.parent_path());
    RunSetup setup;
    setup.temporaryFolder = sandbox.Root().string();
    setup.errorPath = (sandbox.Root() / "stderr.txt").string();
    setup.fileSizeLimit = kFileSizeLimit;

    StartedRun run = Start(sandbox, args, setup);
    ASSERT_GT(run.pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(run.pid, &status, 0), run.pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string err = ReadFile(setup.errorPath);
    EXPECT_NE(err.find("File too large"), std::string::npos) << err;
    EXPECT_EQ(ReadFile(target), old);
    std::set<std::string> after = Names(target.parent_path());
    after.erase("stderr.txt");
    after.erase("PrintParameter.ini.lock");
    EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(Writes, CliFileSizeLimit, testing::ValuesIn(kLimitedWrites),
                         [](const testing::TestParamInfo<LimitedWrite>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

#endif
