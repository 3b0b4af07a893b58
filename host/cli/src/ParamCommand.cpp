#include <cli/Commands.h>
#include <cli/SettingsText.h>
#include <cli/Text.h>

#include <fileio/ZEMRFileIni.h>
#include <fileio/ZEMRPrintSettings.h>
#include <platform/Profile.h>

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
// Room for the list of a file's sections or a section's keys.
constexpr unsigned kNameListSize = 1 << 16;

// The file's sections (section null) or the section's keys, each once, in file order.
std::vector<std::string> ProfileNames(const std::string& path, const char* section) {
    std::vector<char> buffer(kNameListSize);
    const unsigned length = platform::GetPrivateProfileStringA(section, nullptr, "", buffer.data(),
                                                               kNameListSize, path.c_str());
    std::vector<std::string> names;
    for (std::size_t at = 0; at < length;) {
        const std::string name(buffer.data() + at);
        at += name.size() + 1;
        bool seen = false;
        for (const std::string& earlier : names) {
            seen = seen || Lower(earlier) == Lower(name);
        }
        if (!name.empty() && !seen) {
            names.push_back(name);
        }
    }
    return names;
}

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

// Every setting zemr reads as a number, with the value used and where it comes from, then
// every other key the file holds, as it holds it.
void ListSettings() {
    ZEMRFileIni* ini = ZEMRFileIni::GetFileIniObject();
    const ZEMRPrintSettings platform = ZEMRPrintSettings::Read(*ini);
    for (const NumericSetting& setting : NumericSettings()) {
        std::string value;
        ini->GetIniProfileString(setting.section, setting.key, value);
        const std::string why = StoredValueWhy(setting, value, platform);
        const std::string fallback = DefaultSetting(setting.section, setting.key).value_or("");
        std::printf("[%s] %s=%s", setting.section, setting.key,
                    Printable(value.empty() || !why.empty() ? fallback : value).c_str());
        if (value.empty()) {
            std::printf("  (the default: not set)");
        } else if (!why.empty()) {
            std::printf("  (the default: %s %s)", Printable(value).c_str(), why.c_str());
        }
        std::printf("\n");
    }
    const std::string path = PrintParameterFile();
    for (const std::string& section : ProfileNames(path, nullptr)) {
        for (const std::string& key : ProfileNames(path, section.c_str())) {
            if (FindNumericSetting(section, key) == nullptr) {
                std::string value;
                ini->GetIniProfileString(section, key, value);
                std::printf("[%s] %s=%s\n", Printable(section).c_str(), Printable(key).c_str(),
                            Printable(value).c_str());
            }
        }
    }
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
    const std::size_t wanted = action == "get" ? 3 : action == "set" ? 4 : action == "list" ? 1 : 0;
    if (wanted == 0) {
        const std::string nearest = NearestWord(action, {"get", "set", "list"});
        context.Fail("unknown action '" + Printable(action) + "' (" +
                     (nearest.empty() ? "" : "did you mean " + nearest + "? ") +
                     "use get, set or list)");
    }
    if (words.size() != wanted) {
        context.Fail(action == "get"   ? "get takes SECTION KEY"
                     : action == "set" ? "set takes SECTION KEY VALUE"
                                       : "list takes nothing more");
    }
    if (action == "list") {
        ListSettings();
        return kExitSuccess;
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
    if (const std::string why = SettingValueWhy(section, key, value); !why.empty()) {
        context.Fail("[" + Printable(section) + "] " + Printable(key) + "=" + Printable(value) +
                     " " + why);
    }
    // An installed host has its ini folder; here it is made on first use.
    MakeFolder(context, std::filesystem::path(PrintParameterFile()).parent_path());
    std::string why;
    std::vector<std::string> notes;
    if (ini->WriteIniProfileString(section, key, value, why, notes) != 1) {
        throw Failure(context.Command() + ": cannot write " + PrintParameterFile() + ": " + why);
    }
    WarnWriteNotes(context, PrintParameterFile(), notes);
    return kExitSuccess;
}

} // namespace zemrcli
