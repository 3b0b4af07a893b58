#include <cli/ModelFiles.h>

#include <cli/CommandLine.h>
#include <cli/Text.h>

#include <fileio/ZEMRPrintMode.h>
#include <geometry/ZEMRGeFloat.h>
#include <geometry/ZEMRGeTolerance.h>
#include <platform/AnonymousFile.h>
#include <platform/File.h>

#include <array>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <utility>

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

// Why the facet's vertices are no model's, or empty.
std::string BadVertexWhy(const Triangle& facet, std::size_t number) {
    static const char* const kAxes[] = {"x", "y", "z"};
    for (int v = 0; v < 3; ++v) {
        const double values[3] = {facet.vertex[v].x, facet.vertex[v].y, facet.vertex[v].z};
        for (int axis = 0; axis < 3; ++axis) {
            if (ZEMRCAD::FitsFloat(values[axis])) {
                continue;
            }
            const std::string facetText = "facet " + std::to_string(number);
            if (!std::isfinite(values[axis])) {
                return facetText + " has a coordinate that is not finite";
            }
            return facetText + " has vertex " + std::to_string(v + 1) + " " + kAxes[axis] + " = " +
                   ShortNumber(values[axis]) +
                   ", beyond the range of a 32-bit float (about 3.4e38) that an STL file holds";
        }
    }
    return {};
}

// Why the loaded mesh is no model, or empty; on the way, each normal a float cannot hold is
// computed from the winding and counted in notes.
std::string CheckModel(ZEMRGePrint& mesh, ModelLoadNotes& notes) {
    std::vector<Triangle>& facets = mesh.GetGePrint();
    if (facets.empty()) {
        return "it holds no facets";
    }
    for (std::size_t i = 0; i < facets.size(); ++i) {
        Triangle& facet = facets[i];
        if (std::string why = BadVertexWhy(facet, i + 1); !why.empty()) {
            return why;
        }
        if (!ZEMRCAD::FitsFloat(facet.normal.x) || !ZEMRCAD::FitsFloat(facet.normal.y) ||
            !ZEMRCAD::FitsFloat(facet.normal.z)) {
            facet.normal = WindingNormal(facet);
            ++notes.normalsRecomputed;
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
                                      ZEMRStlProgress& progress, ModelLoadNotes& notes) {
    ZEMRPrintMode::LoadReport report;
    ZEMRGePrint loaded;
    if (ZEMRPrintMode::GetLoadModeObject()->LoadStl(path, loaded, report, progress) != 1) {
        throw Failure(command + ": cannot load " + name + ": " +
                      (report.why.empty() ? std::string("not a readable STL file") : report.why));
    }
    ModelLoadNotes found;
    if (const std::string why = CheckModel(loaded, found); !why.empty()) {
        throw Failure(command + ": cannot load " + name + ": " + why);
    }
    mesh = std::move(loaded);
    notes = found;
    return report;
}

} // namespace

ZEMRPrintMode::LoadReport LoadModelFile(const std::string& command, const std::string& path,
                                        ZEMRGePrint& mesh, ZEMRStlProgress& progress,
                                        ModelLoadNotes& notes) {
    if (path == kStandardStream) {
        const TemporaryFile copy(".stl");
        CopyStandardInput(command, copy.Path());
        return LoadChecked(command, copy.Path(), "standard input", mesh, progress, notes);
    }
    // The library refuses what is not a regular file without opening it (a device or a pipe
    // could block or never end), and gives the system's reason for a path it cannot read.
    return LoadChecked(command, path, path, mesh, progress, notes);
}

std::string RecomputedNormalsNote(const std::string& command, const std::string& name,
                                  const ModelLoadNotes& notes) {
    if (notes.normalsRecomputed == 0) {
        return {};
    }
    const bool one = notes.normalsRecomputed == 1;
    return command + ": note: model " + Printable(name) + ": " +
           std::to_string(notes.normalsRecomputed) +
           (one ? " normal that was" : " normals that were") + " not finite " +
           (one ? "was" : "were") + " computed from the winding";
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
