#include <cli/ModelFiles.h>

#include <cli/CommandLine.h>

#include <fileio/ZEMRPrintMode.h>
#include <geometry/ZEMRGeTolerance.h>
#include <platform/AnonymousFile.h>
#include <platform/File.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace zemrcli {

void SetBinary(std::FILE* stream) {
#ifdef _WIN32
    _setmode(_fileno(stream), _O_BINARY);
#else
    static_cast<void>(stream);
#endif
}

namespace {

constexpr double kDegreesPerRadian = 180.0 / kPi;

// Why the loaded mesh is no model, or empty.
std::string NoModelWhy(const ZEMRGePrint& mesh) {
    const std::vector<Triangle>& facets = mesh.GetGePrint();
    if (facets.empty()) {
        return "it holds no facets";
    }
    for (std::size_t i = 0; i < facets.size(); ++i) {
        for (const ZEMRGePoint3d& v : facets[i].vertex) {
            if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
                return "facet " + std::to_string(i + 1) + " has a coordinate that is not finite";
            }
        }
    }
    return {};
}

} // namespace

TemporaryFile::TemporaryFile(const std::string& suffix)
    : m_file("zemr-", suffix) {}

TemporaryFile::~TemporaryFile() = default;

TemporaryName::TemporaryName(const std::string& suffix) {
    std::random_device seed;
    const std::string name = "zemr-" + std::to_string(seed()) + std::to_string(seed()) + suffix;
    std::error_code error;
    m_path = (std::filesystem::temp_directory_path(error) / name).string();
}

TemporaryName::~TemporaryName() {
    std::error_code error;
    std::filesystem::remove(m_path, error);
}

void CopyToStandardOutput(const std::string& command, const std::string& path) {
    std::fflush(stdout);
    SetBinary(stdout);
    platform::FileResult opened;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(platform::OpenAndRemove(path, opened),
                                                             &std::fclose);
    if (!in) {
        throw Failure(command + ": cannot read the merged model " + path + ": " + opened.reason);
    }
    char buffer[1 << 16];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, in.get())) > 0) {
        if (std::fwrite(buffer, 1, got, stdout) != got) {
            throw Failure(command + ": cannot write to standard output");
        }
    }
    if (std::ferror(in.get()) != 0) {
        throw Failure(command + ": cannot read the merged model " + path);
    }
    if (std::fflush(stdout) != 0) {
        throw Failure(command + ": cannot write to standard output");
    }
}

namespace {

// Copies all of standard input into the temporary file that path opens again (a
// TemporaryFile's); a Failure says why it could not.
void CopyStandardInput(const std::string& command, const std::string& path) {
    SetBinary(stdin);
    if (path.empty()) {
        // No temporary file could be made: making one again tells why.
        const platform::AnonymousFile again("zemr-", ".stl");
        throw Failure(
            command + ": cannot make a temporary file for standard input: " +
            (again.Result().Ok() ? std::string("it could not be made") : again.Result().reason));
    }
    platform::FileResult opened;
    std::FILE* out = platform::OpenExistingFile(path, platform::FileAccess::Write, opened);
    if (out == nullptr) {
        throw Failure(command +
                      ": cannot write the temporary file for standard input: " + opened.reason);
    }
    char buffer[1 << 16];
    std::size_t got = 0;
    bool written = true;
    while ((got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
        written = written && std::fwrite(buffer, 1, got, out) == got;
    }
    const bool readFailed = std::ferror(stdin) != 0;
    written = std::fclose(out) == 0 && written;
    if (readFailed) {
        throw Failure(command + ": cannot read standard input");
    }
    if (!written) {
        throw Failure(command + ": cannot write the temporary file for standard input: " +
                      std::strerror(errno));
    }
}

// Loads the file (named as name in messages) and checks it holds a model.
ZEMRPrintMode::LoadReport LoadChecked(const std::string& command, const std::string& path,
                                      const std::string& name, ZEMRGePrint& mesh,
                                      ZEMRStlProgress& progress) {
    ZEMRPrintMode::LoadReport report;
    if (ZEMRPrintMode::GetLoadModeObject()->LoadStl(path, mesh, report, progress) != 1) {
        throw Failure(command + ": cannot load " + name + ": " +
                      (report.why.empty() ? std::string("not a readable STL file") : report.why));
    }
    if (const std::string why = NoModelWhy(mesh); !why.empty()) {
        throw Failure(command + ": cannot load " + name + ": " + why);
    }
    return report;
}

} // namespace

ZEMRPrintMode::LoadReport LoadModelFile(const std::string& command, const std::string& path,
                                        ZEMRGePrint& mesh, ZEMRStlProgress& progress) {
    if (path == kStandardStream) {
        const TemporaryFile copy(".stl");
        CopyStandardInput(command, copy.Path());
        return LoadChecked(command, copy.Path(), "standard input", mesh, progress);
    }
    std::error_code error;
    // Only regular files are read: a device or a pipe could block or never end.
    const auto status = std::filesystem::status(path, error);
    if (std::filesystem::is_directory(status)) {
        throw Failure(command + ": cannot load " + path + ": it is a directory");
    }
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        throw Failure(command + ": cannot load " + path + ": it is not a regular file");
    }
    return LoadChecked(command, path, path, mesh, progress);
}

std::string FormatName(ZEMRPrintMode::LoadReport::Format format) {
    switch (format) {
    case ZEMRPrintMode::LoadReport::Format::Ascii:
        return "ascii";
    case ZEMRPrintMode::LoadReport::Format::Binary:
        return "binary";
    case ZEMRPrintMode::LoadReport::Format::Unknown:
        break;
    }
    return "unknown";
}

FootprintBox SmallestFootprint(const ZEMRGeFootprint& footprint) {
    const std::array<ZEMRGePoint2d, 4>& box = footprint.Box();
    const double ux = box[1].x - box[0].x, uy = box[1].y - box[0].y;
    FootprintBox result;
    result.width = footprint.Width();
    result.depth = footprint.Depth();
    if (result.width > 0) {
        double angle = std::atan2(uy, ux) * kDegreesPerRadian;
        angle = std::fmod(angle + 360.0, 180.0);
        // A turn that rounds to 180 is the same edge direction as 0.
        result.angle = std::abs(angle - 180.0) < 1e-6 || std::abs(angle) < 1e-6 ? 0.0 : angle;
    }
    return result;
}

} // namespace zemrcli
