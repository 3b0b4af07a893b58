#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace CLI {
class App;
}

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

// The command being run, for its messages.
class CommandContext {
public:
    explicit CommandContext(std::string command)
        : m_command(std::move(command)) {}

    // The command's name ("zemr plate").
    const std::string& Command() const { return m_command; }
    // A usage error naming the command.
    [[noreturn]] void Fail(const std::string& message) const;
    // A message of this command's without the "zemr plate: " it starts with.
    std::string Reason(const std::exception& error) const;

private:
    std::string m_command;
};

// One command of zemr: its options are declared on a parser of its own, then
// it runs on what was parsed and returns the exit status. Mistakes and
// failures are thrown as UsageError and Failure.
class Command {
public:
    Command() = default;
    virtual ~Command() = default;
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    virtual void Define(CLI::App& app) = 0;
    virtual int Run(const CLI::App& app, const CommandContext& context) = 0;

    // The operands (files, words): positional arguments and those after "--".
    std::vector<std::string>& Operands() { return m_operands; }
    // True when the command takes operands.
    bool TakesOperands() const { return m_takesOperands; }

protected:
    // Says that the command takes operands; name is what the help calls them.
    void DefineOperands(CLI::App& app, const std::string& name);

    std::vector<std::string> m_operands;
    bool m_takesOperands = false;
};

// The whole text as a finite decimal number, or nothing.
std::optional<double> ParseNumber(const std::string& text);

// The option's value as a finite number; a usage error names the option otherwise.
double NumberOption(const CommandContext& context, const std::string& option,
                    const std::string& text);

// x, y, z or all (any case) as the axis number 0, 1, 2 or 3, or nothing.
std::optional<int> ParseAxis(const std::string& text);

// "AXIS=VALUE" of the edit options; a usage error names the option.
struct AxisValue {
    int axis = 0;
    double value = 0;
};
AxisValue ParseAxisValue(const CommandContext& context, const std::string& option,
                         const std::string& text);

// "all" or a comma-separated list of positive ids ("1,3"); an empty list means all.
std::vector<int> ParseIds(const CommandContext& context, const std::string& text);

// The candidate nearest to the word that a typing slip could have made of it (at most two
// letters wrong, and fewer than a third of the word), or empty.
std::string NearestWord(const std::string& word, const std::vector<std::string>& candidates);

// Makes the folder and those above it that are missing; a Failure names the folder and the
// system's reason when one cannot be made.
void MakeFolder(const CommandContext& context, const std::filesystem::path& folder);

// A warning on standard error for each note of a file written ("zemr plate: warning: FILE:
// the extended attribute user.origin was not kept: ..."): the write was done all the same.
void WarnWriteNotes(const CommandContext& context, const std::string& file,
                    const std::vector<std::string>& notes);

// Fails on an empty file name among the operands.
void CheckFileNames(const CommandContext& context, const std::vector<std::string>& files);
// Fails when standard input ("-") is named more than once: it can be read once.
void CheckStandardInputOnce(const CommandContext& context, const std::vector<std::string>& files);

} // namespace zemrcli
