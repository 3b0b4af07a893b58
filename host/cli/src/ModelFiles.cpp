#include "ModelFiles.h"

#include "CommandLine.h"

#include <fileio/ZEMRPrintMode.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace zemrcli {

namespace {

constexpr double kDegreesPerRadian = 180.0 / 3.14159265358979;
// Lines and bytes per line the loader's format check looks at.
constexpr int kFormatCheckLines = 10;
constexpr std::size_t kFormatCheckLineLength = 255;
constexpr std::uintmax_t kBinaryHeaderSize = 84;
constexpr std::uintmax_t kBinaryFacetSize = 50;

bool FirstLinesMentionFacet(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    for (int i = 0; i < kFormatCheckLines && std::getline(in, line); ++i) {
        // A line longer than the check's buffer is looked at in part, and ends the check.
        const bool tooLong = line.size() > kFormatCheckLineLength;
        line = line.substr(0, std::min(line.find('\0'), kFormatCheckLineLength));
        std::transform(line.begin(), line.end(), line.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        if (line.find("FACET") != std::string::npos) {
            return true;
        }
        if (tooLong) {
            return false;
        }
    }
    return false;
}

// The facet count in a binary header (bytes 80 to 83, little-endian, signed);
// bytes past the end of the file count as 0.
std::int32_t HeaderFacetCount(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(kBinaryHeaderSize - 4));
    unsigned char bytes[4] = {0, 0, 0, 0};
    in.read(reinterpret_cast<char*>(bytes), sizeof bytes);
    const std::uint32_t count = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) |
                                (static_cast<std::uint32_t>(bytes[3]) << 24);
    return static_cast<std::int32_t>(count);
}

// Standard streams carry bytes as they are (no line-end translation on Windows).
void SetBinary(std::FILE* stream) {
#ifdef _WIN32
    _setmode(_fileno(stream), _O_BINARY);
#else
    static_cast<void>(stream);
#endif
}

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

TemporaryFile::TemporaryFile(const std::string& suffix) {
    std::random_device seed;
    const std::string name = "zemr-" + std::to_string(seed()) + std::to_string(seed()) + suffix;
    std::error_code error;
    m_path = (std::filesystem::temp_directory_path(error) / name).string();
}

TemporaryFile::~TemporaryFile() {
    std::error_code error;
    std::filesystem::remove(m_path, error);
}

void CopyStandardInput(const std::string& command, const std::string& path) {
    SetBinary(stdin);
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        throw Failure(command + ": cannot make a temporary file " + path + ": " +
                      std::strerror(errno));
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
        throw Failure(command + ": cannot write the temporary file " + path + ": " +
                      std::strerror(errno));
    }
}

void CopyToStandardOutput(const std::string& command, const std::string& path) {
    std::fflush(stdout);
    SetBinary(stdout);
    std::ifstream in(path, std::ios::binary);
    char buffer[1 << 16];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        const auto got = static_cast<std::size_t>(in.gcount());
        if (std::fwrite(buffer, 1, got, stdout) != got) {
            throw Failure(command + ": cannot write to standard output");
        }
    }
    if (in.bad() || std::fflush(stdout) != 0) {
        throw Failure(command + ": cannot write to standard output");
    }
}

std::string LoadModelFile(const std::string& command, const std::string& path, ZEMRGePrint& mesh) {
    if (path == kStandardStream) {
        const TemporaryFile copy(".stl");
        CopyStandardInput(command, copy.Path());
        std::string why;
        if (ZEMRPrintMode::GetLoadModeObject()->LoadStl(copy.Path(), mesh, why) != 1) {
            throw Failure(command + ": cannot load standard input: " +
                          (why.empty() ? std::string("not a readable STL file") : why));
        }
        if (const std::string why = NoModelWhy(mesh); !why.empty()) {
            throw Failure(command + ": cannot load standard input: " + why);
        }
        return StlFormatOf(copy.Path(), mesh.GetGePrint().size());
    }
    std::string why;
    std::error_code error;
    // Only regular files are read: a device or a pipe could block or never end.
    const auto status = std::filesystem::status(path, error);
    if (std::filesystem::is_directory(status)) {
        throw Failure(command + ": cannot load " + path + ": it is a directory");
    }
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        throw Failure(command + ": cannot load " + path + ": it is not a regular file");
    }
    if (ZEMRPrintMode::GetLoadModeObject()->LoadStl(path, mesh, why) != 1) {
        throw Failure(command + ": cannot load " + path + ": " +
                      (why.empty() ? std::string("not a readable STL file") : why));
    }
    if (const std::string noModel = NoModelWhy(mesh); !noModel.empty()) {
        throw Failure(command + ": cannot load " + path + ": " + noModel);
    }
    return StlFormatOf(path, mesh.GetGePrint().size());
}

std::string StlFormatOf(const std::string& path, std::size_t facetCount) {
    if (!FirstLinesMentionFacet(path)) {
        return "binary";
    }
    // The loader reads such a file as binary only when the text held no facet:
    // then the file is exactly a binary file and its header gave the count loaded.
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    const std::int32_t count = HeaderFacetCount(path);
    if (!error && count > 0 && static_cast<std::size_t>(count) == facetCount &&
        size == kBinaryHeaderSize + kBinaryFacetSize * static_cast<std::uintmax_t>(count)) {
        return "binary";
    }
    return "ascii";
}

FootprintBox SmallestFootprint(const ZEMRGePrint& mesh) {
    BoxPoint box;
    mesh.ProjectionSurroundBox(box);
    const double ux = box.corner[1].x - box.corner[0].x, uy = box.corner[1].y - box.corner[0].y;
    const double vx = box.corner[3].x - box.corner[0].x, vy = box.corner[3].y - box.corner[0].y;
    FootprintBox result;
    result.width = std::hypot(ux, uy);
    result.depth = std::hypot(vx, vy);
    if (result.width > 0) {
        double angle = std::atan2(uy, ux) * kDegreesPerRadian;
        angle = std::fmod(angle + 360.0, 180.0);
        // A turn that rounds to 180 is the same edge direction as 0.
        result.angle = std::abs(angle - 180.0) < 1e-6 || std::abs(angle) < 1e-6 ? 0.0 : angle;
    }
    return result;
}

} // namespace zemrcli
