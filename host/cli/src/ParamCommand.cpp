#include <cli/Commands.h>
#include <cli/SaveGuard.h>
#include <cli/SettingsText.h>
#include <cli/Text.h>

#include <fileio/ZEMRFileIni.h>

#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zemrcli {

namespace {

// The longest value the print-parameter file gives back whole.
constexpr std::size_t kLongestValue = 259;

// Why the print-parameter file cannot hold the section or key as a name, or empty.
std::string UnholdableWhy(const std::string& name) {
    if (name.empty()) {
        return "is empty";
    }
    if (name.find_first_of("\r\n") != std::string::npos) {
        return "holds a line break";
    }
    if (name.front() == ';') {
        return "starts with ';', which makes a comment line";
    }
    if (name.find_first_of("=[]") != std::string::npos) {
        return "holds one of = [ ]";
    }
    if (name.front() == ' ' || name.front() == '\t' || name.back() == ' ' || name.back() == '\t') {
        return "starts or ends with a blank, which the file drops";
    }
    return {};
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
    for (const auto& [what, name] : {std::pair{"section", &section}, std::pair{"key", &key}}) {
        if (const std::string why = UnholdableWhy(*name); !why.empty()) {
            context.Fail(std::string("the ") + what + " '" + Printable(*name) + "' " + why +
                         ": the print-parameter file cannot hold it");
        }
    }
    ZEMRFileIni* ini = ZEMRFileIni::GetFileIniObject();
    if (action == "get") {
        std::string value;
        ini->GetIniProfileString(section, key, value);
        if (value.empty()) {
            // A key that is not set reads as the value the program uses instead.
            const std::optional<std::string> fallback = DefaultSetting(section, key);
            value = fallback.value_or("");
            std::fprintf(stderr, "%s: [%s] %s is not set in %s: the default is %s\n",
                         context.Command().c_str(), Printable(section).c_str(),
                         Printable(key).c_str(), Printable(PrintParameterFile()).c_str(),
                         fallback ? fallback->c_str() : "an empty value");
        }
        std::printf("%s\n", value.c_str());
        return kExitSuccess;
    }
    const std::string& value = words[3];
    if (value.find_first_of("\r\n") != std::string::npos) {
        context.Fail("a value is one line");
    }
    if (!value.empty() && (value.front() == ' ' || value.front() == '\t' || value.back() == ' ' ||
                           value.back() == '\t')) {
        context.Fail("the value starts or ends with a blank, which the print-parameter file "
                     "drops (give it without)");
    }
    if (value.size() > kLongestValue) {
        context.Fail("a value holds at most " + std::to_string(kLongestValue) + " characters");
    }
    // An installed host has its ini folder; here it is made on first use.
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(PrintParameterFile()).parent_path(),
                                        error);
    std::string why;
    // A signal waits until the write has finished or cleaned up after itself.
    const SaveGuard guard;
    if (ini->WriteIniProfileString(section, key, value, why) != 1) {
        throw Failure(context.Command() + ": cannot write " + PrintParameterFile() + ": " + why);
    }
    return kExitSuccess;
}

} // namespace zemrcli
