#include "Commands.h"
#include "Text.h"

#include <fileio/ZEMRFileIni.h>
#include <modelop/ZEMRTextConversion.h>

#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace zemrcli {

namespace {

// The longest value the print-parameter file gives back whole.
constexpr std::size_t kLongestValue = 259;

// The file keeps values without the white space around them.
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

class ParamCommand : public Command {
public:
    void Define(CLI::App& app) override { DefineOperands(app, "words"); }
    int Run(const CLI::App& app, const CommandContext& context) override;
};

} // namespace

std::unique_ptr<Command> MakeParamCommand() {
    return std::make_unique<ParamCommand>();
}

int ParamCommand::Run(const CLI::App& /*app*/, const CommandContext& context) {
    const std::vector<std::string>& words = m_operands;
    if (words.empty()) {
        context.Fail("say get or set (see zemr param --help)");
    }
    const std::string& action = words[0];
    const std::size_t wanted = action == "get" ? 3 : action == "set" ? 4 : 0;
    if (wanted == 0) {
        context.Fail("unknown action '" + action + "' (use get or set)");
    }
    if (words.size() != wanted) {
        context.Fail(action == "get" ? "get takes SECTION KEY" : "set takes SECTION KEY VALUE");
    }
    const std::string& section = words[1];
    const std::string& key = words[2];
    if (section.empty() || key.empty()) {
        context.Fail("empty section or key");
    }
    if (section.find_first_of("[]\r\n") != std::string::npos ||
        key.find_first_of("=[\r\n") != std::string::npos) {
        context.Fail("a section holds no [ ] and a key no = or [");
    }
    ZEMRFileIni* ini = ZEMRFileIni::GetFileIniObject();
    if (action == "get") {
        std::string value;
        ini->GetIniProfileString(section, key, value);
        std::printf("%s\n", value.c_str());
        return kExitSuccess;
    }
    const std::string& value = words[3];
    if (value.find_first_of("\r\n") != std::string::npos) {
        context.Fail("a value is one line");
    }
    if (value.size() > kLongestValue) {
        context.Fail("a value holds at most " + std::to_string(kLongestValue) + " characters");
    }
    // An installed host has its ini folder; here it is made on first use.
    std::error_code error;
    std::filesystem::create_directories(
        std::filesystem::path(Narrow(ZEMRCAD::getFileDirPath())) / "ini", error);
    ini->WriteIniProfileString(section, key, value);
    // The library does not report a failed write: reading back tells.
    std::string stored;
    ini->GetIniProfileString(section, key, stored);
    if (stored != Trimmed(value)) {
        throw Failure(context.Command() + ": cannot write " + section + "/" + key +
                      " to the print-parameter file");
    }
    return kExitSuccess;
}

} // namespace zemrcli
