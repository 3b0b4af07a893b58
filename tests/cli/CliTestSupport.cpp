#include "CliTestSupport.h"

#include <platform/Process.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace clitest {

namespace fs = std::filesystem;

Sandbox::Sandbox(const std::string& programFolder) {
    std::random_device seed;
    const std::string unique = "zemr-cli-" + std::to_string(seed()) + std::to_string(seed());
    m_root = fs::temp_directory_path() / unique;
    m_programDir = m_root / programFolder;
    fs::create_directories(m_programDir);
    const fs::path built = ZEMR_EXECUTABLE;
    m_zemr = m_programDir / built.filename();
    fs::copy_file(built, m_zemr);
    // Windows finds DLLs beside the program; elsewhere the build's run path finds them.
    for (const auto& entry : fs::directory_iterator(built.parent_path())) {
        if (entry.path().extension() == ".dll") {
            fs::copy_file(entry.path(), m_programDir / entry.path().filename());
        }
    }
}

Sandbox::~Sandbox() {
    std::error_code error;
    fs::remove_all(m_root, error);
}

RunResult Sandbox::Run(const std::vector<std::string>& args) const {
    const std::string outputPath = (m_root / "stdout.txt").string();
    RunResult result = RunWithOutputTo(args, outputPath);
    result.out = ReadFile(outputPath);
    return result;
}

RunResult Sandbox::RunWithOutputTo(const std::vector<std::string>& args,
                                   const std::string& outputPath) const {
    std::vector<std::string> argv = {m_zemr.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    platform::ProcessOutput output{outputPath, (m_root / "stderr.txt").string()};
    std::string why;
    RunResult result;
    result.status = platform::RunProgram(argv, output, why);
    if (result.status < 0) {
        throw std::runtime_error("cannot run zemr: " + why);
    }
    result.err = ReadFile(output.errorPath);
    return result;
}

bool Sandbox::RunWithInputFrom(const std::vector<std::string>& args, const std::string& inputPath,
                               RunResult& result) const {
#ifdef _WIN32
    static_cast<void>(args);
    static_cast<void>(inputPath);
    static_cast<void>(result);
    return false;
#else
    // The shell only connects the file; the arguments reach zemr as they stand.
    std::vector<std::string> argv = {"/bin/sh", "-c",      "in=$1; shift; exec \"$@\" <\"$in\"",
                                     "sh",      inputPath, m_zemr.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    const std::string outputPath = (m_root / "stdout.txt").string();
    platform::ProcessOutput output{outputPath, (m_root / "stderr.txt").string()};
    std::string why;
    result.status = platform::RunProgram(argv, output, why);
    if (result.status < 0) {
        throw std::runtime_error("cannot run zemr: " + why);
    }
    result.out = ReadFile(outputPath);
    result.err = ReadFile(output.errorPath);
    return true;
#endif
}

std::string Sandbox::WriteFile(const std::string& name, const std::string& bytes) const {
    const fs::path path = m_root / name;
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

std::string Sandbox::InstallRecorder() const {
    const fs::path built = ZEMR_RECORD_ARGS;
    const fs::path copy = m_root / built.filename();
    fs::copy_file(built, copy, fs::copy_options::overwrite_existing);
    // Windows finds DLLs beside the program only.
    for (const auto& entry : fs::directory_iterator(built.parent_path())) {
        if (entry.path().extension() == ".dll") {
            fs::copy_file(entry.path(), m_root / entry.path().filename(),
                          fs::copy_options::overwrite_existing);
        }
    }
    return copy.string();
}

std::vector<std::string> SampleModels() {
    std::vector<std::string> paths;
    for (const auto& entry : fs::directory_iterator(ZEMR_EXAMPLES_DIR)) {
        if (entry.path().extension() == ".stl") {
            paths.push_back(entry.path().string());
        }
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::string SamplePath(const std::string& name) {
    return (fs::path(ZEMR_EXAMPLES_DIR) / name).string();
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

bool ParseJson(const std::string& text, Json& value) {
    value = Json::parse(text, nullptr, false);
    return !value.is_discarded();
}

#ifndef _WIN32
bool RunUnprivileged(const Sandbox& sandbox, const std::vector<std::string>& args,
                     RunResult& result) {
    if (geteuid() != 0) {
        result = sandbox.Run(args);
        return true;
    }
    const fs::path setpriv = "/usr/bin/setpriv";
    if (!fs::exists(setpriv)) {
        return false;
    }
    std::vector<std::string> argv = {
        setpriv.string(),
        "--reuid=65534",
        "--regid=65534",
        "--clear-groups",
        "--",
        (sandbox.ProgramDir() / fs::path(ZEMR_EXECUTABLE).filename()).string()};
    argv.insert(argv.end(), args.begin(), args.end());
    const platform::ProcessOutput output{(sandbox.Root() / "stdout.txt").string(),
                                         (sandbox.Root() / "stderr.txt").string()};
    std::string why;
    result.status = platform::RunProgram(argv, output, why);
    result.out = ReadFile(output.outputPath);
    result.err = ReadFile(output.errorPath);
    return result.status >= 0;
}
#endif

} // namespace clitest
