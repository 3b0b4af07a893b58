#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zemrcli {

// Exit statuses of the program.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// A mistake in the command line: reported on one line, exit status 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A command that could not do its work (a file that does not load, a save
// that fails): reported on one line, exit status 1.
class Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Walks the arguments of one command, front to back.
class ArgumentCursor {
public:
    ArgumentCursor(std::string command, std::vector<std::string> args);

    bool AtEnd() const { return m_next >= m_args.size(); }
    // The next argument, consumed.
    const std::string& Take();
    // The value of the option just taken (the next argument); a usage error when there is none.
    const std::string& TakeValue(const std::string& option);
    // The command's name, for messages ("zemr plate").
    const std::string& Command() const { return m_command; }
    // A usage error naming the command.
    [[noreturn]] void Fail(const std::string& message) const;

private:
    std::string m_command;
    std::vector<std::string> m_args;
    std::size_t m_next = 0;
};

// True for an argument that looks like an option ("--x" or "-x", not "-" or a negative number).
bool IsOption(const std::string& arg);

// The whole text as a finite decimal number, or nothing.
std::optional<double> ParseNumber(const std::string& text);

// x, y, z or all (any case) as the axis number 0, 1, 2 or 3, or nothing.
std::optional<int> ParseAxis(const std::string& text);

// "AXIS=VALUE" of the edit options; a usage error names the option.
struct AxisValue {
    int axis = 0;
    double value = 0;
};
AxisValue ParseAxisValue(const ArgumentCursor& cursor, const std::string& option,
                         const std::string& text);

// "all" or a comma-separated list of positive ids ("1,3"); an empty list means all.
std::vector<int> ParseIds(const ArgumentCursor& cursor, const std::string& text);

} // namespace zemrcli
