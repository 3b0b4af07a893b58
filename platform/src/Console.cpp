#include <platform/Console.h>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace platform {

bool IsTerminal(int fd) {
#ifdef _WIN32
    return _isatty(fd) != 0;
#else
    return isatty(fd) == 1;
#endif
}

int TerminalColumns(int fd) {
#ifdef _WIN32
    const DWORD which = fd == kStandardInput    ? STD_INPUT_HANDLE
                        : fd == kStandardOutput ? STD_OUTPUT_HANDLE
                                                : STD_ERROR_HANDLE;
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(GetStdHandle(which), &info) != 0) {
        return info.srWindow.Right - info.srWindow.Left + 1;
    }
    return 0;
#else
    winsize size{};
    if (ioctl(fd, TIOCGWINSZ, &size) == 0) {
        return size.ws_col;
    }
    return 0;
#endif
}

} // namespace platform
