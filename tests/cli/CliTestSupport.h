#pragma once

#include "StrictXml.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace clitest {

// The outcome of one run of zemr.
struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

// A program directory of its own for each test: a copy of zemr (and the
// libraries beside it where the platform needs them) in a fresh temporary
// folder, so that the print-parameter file and the merged model of a run
// land there and nowhere else. Removed at the end.
class Sandbox {
public:
    // programFolder: where zemr lies, below the sandbox's root.
    explicit Sandbox(const std::string& programFolder = "program");
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    const std::filesystem::path& Root() const { return m_root; }
    const std::filesystem::path& ProgramDir() const { return m_programDir; }
    // Runs the sandbox's zemr with the arguments; no shell is involved.
    RunResult Run(const std::vector<std::string>& args) const;
    // As Run, with standard output going to the file given (out stays empty).
    RunResult RunWithOutputTo(const std::vector<std::string>& args,
                              const std::string& outputPath) const;
    // As Run, with standard input read from the file given; false where no
    // shell exists to connect it (Windows).
    bool RunWithInputFrom(const std::vector<std::string>& args, const std::string& inputPath,
                          RunResult& result) const;
    // Writes a file below the root and returns its path.
    std::string WriteFile(const std::string& name, const std::string& bytes) const;
    // Copies the stand-in interpreter into the sandbox and returns its path.
    std::string InstallRecorder() const;

private:
    std::filesystem::path m_root;
    std::filesystem::path m_programDir;
    std::filesystem::path m_zemr;
};

// The sample models of examples/, full paths, in name order.
std::vector<std::string> SampleModels();
std::string SamplePath(const std::string& name);

#ifndef _WIN32
// Runs the sandbox's zemr as the user nobody (65534) when this runs as root, whose file
// access no mode bit denies, else as this user; false when that cannot be done here.
bool RunUnprivileged(const Sandbox& sandbox, const std::vector<std::string>& args,
                     RunResult& result);
#endif

std::string ReadFile(const std::filesystem::path& path);
std::vector<std::string> SplitLines(const std::string& text);

using Json = nlohmann::json;
// Parses the whole text; false when it is not one well-formed JSON document in UTF-8.
bool ParseJson(const std::string& text, Json& value);

} // namespace clitest
