/*
 * Runs another program to its end and hands back its exit status, with one implementation for
 * Windows and one for POSIX systems. RunProgram rejects an empty argument list, then Run starts
 * args[0], optionally sending its output and error streams to files, and blocks until it ends. A
 * result of zero or more is the program's own status; -1 means it could not be started or
 * followed, or did not end by itself, and why then holds the reason. On other results why is left
 * untouched.
 */
#include <platform/Process.h>

#include <platform/WindowsArgument.h>

#ifdef _WIN32
#include <cstdio>
#include <string>
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace platform {

#ifdef _WIN32

namespace {

HANDLE OpenOutput(const std::string& path) {
    // The TRUE makes the handle inheritable; without it the child could not use the file as a
    // standard stream.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Starts args[0], which is there, and waits for it, as RunProgram does.
int Run(const std::vector<std::string>& args, const ProcessOutput& output, std::string& why) {
    // Windows passes a single command line, so each argument is quoted before joining to keep its
    // boundaries.
    std::string line;
    for (const std::string& arg : args) {
        if (!line.empty()) {
            line += ' ';
        }
        line += QuoteWindowsArgument(arg);
    }
    // INVALID_HANDLE_VALUE marks a stream that is not redirected; the steps below test for it.
    HANDLE out = INVALID_HANDLE_VALUE;
    HANDLE err = INVALID_HANDLE_VALUE;
    if (!output.outputPath.empty() &&
        (out = OpenOutput(output.outputPath)) == INVALID_HANDLE_VALUE) {
        why = "cannot create " + output.outputPath;
        return -1;
    }
    if (!output.errorPath.empty() && (err = OpenOutput(output.errorPath)) == INVALID_HANDLE_VALUE) {
        if (out != INVALID_HANDLE_VALUE) {
            CloseHandle(out);
        }
        why = "cannot create " + output.errorPath;
        return -1;
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    // With this flag the child takes all three handles from startup, so a stream without a file
    // must be given this process's own handle.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out != INVALID_HANDLE_VALUE ? out : GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = err != INVALID_HANDLE_VALUE ? err : GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    // CreateProcessA needs a writable, terminated buffer for the command line.
    std::vector<char> commandLine(line.begin(), line.end());
    commandLine.push_back('\0');
    const BOOL started = CreateProcessA(args[0].c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                        0, nullptr, nullptr, &startup, &process);
    // Taken before the CloseHandle calls, which could overwrite the last error.
    const DWORD startError = started ? 0 : GetLastError();
    if (out != INVALID_HANDLE_VALUE) {
        CloseHandle(out);
    }
    if (err != INVALID_HANDLE_VALUE) {
        CloseHandle(err);
    }
    if (!started) {
        why = "cannot start " + args[0] + " (error " + std::to_string(startError) + ")";
        return -1;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // Codes with the top bit set are the system's (0xC0000135: a DLL is missing,
    // 0xC0000005: access violation), not an exit status the program chose.
    if (status > 0x7FFFFFFF) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(status));
        why = args[0] + " was ended by the system with status " + code;
        return -1;
    }
    // At most 0x7FFFFFFF here, so the cast cannot turn negative and be mistaken for -1.
    return static_cast<int>(status);
}

} // namespace

#else

namespace {

// Makes the child's stream fd write to path; false with why set on failure.
bool Redirect(posix_spawn_file_actions_t& actions, int fd, const std::string& path) {
    // No action is recorded for an empty path, so the child keeps this process's stream.
    if (path.empty()) {
        return true;
    }
    // Only records the open, which is carried out during posix_spawn; a path that cannot be
    // created is not noticed here.
    return posix_spawn_file_actions_addopen(&actions, fd, path.c_str(),
                                            O_WRONLY | O_CREAT | O_TRUNC, 0644) == 0;
}

// Starts args[0], which is there, and waits for it, as RunProgram does.
int Run(const std::vector<std::string>& args, const ProcessOutput& output, std::string& why) {
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& arg : args) {
        // The pointers borrow the strings in args, which stay alive until the spawn is done.
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        why = "cannot start " + args[0];
        return -1;
    }
    if (!Redirect(actions, STDOUT_FILENO, output.outputPath) ||
        !Redirect(actions, STDERR_FILENO, output.errorPath)) {
        posix_spawn_file_actions_destroy(&actions);
        why = "cannot redirect the output of " + args[0];
        return -1;
    }
    pid_t child = 0;
    const int error = posix_spawn(&child, args[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, so errno is not consulted.
    if (error != 0) {
        why = "cannot start " + args[0] + ": " + std::strerror(error);
        return -1;
    }
    int status = 0;
    // A signal handled here can interrupt the wait, which is then repeated so that the child is
    // still reaped.
    while (waitpid(child, &status, 0) == -1) {
        if (errno != EINTR) {
            why = "lost the process of " + args[0];
            return -1;
        }
    }
    // Only the low 8 bits of the status arrive: a child calling exit(259) yields 3.
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    why = args[0] + " was ended by signal " + std::to_string(WTERMSIG(status));
    return -1;
}

} // namespace

#endif

int RunProgram(const std::vector<std::string>& args, const ProcessOutput& output,
               std::string& why) {
    if (args.empty()) {
        why = "no program given";
        return -1;
    }
    return Run(args, output, why);
}

} // namespace platform
