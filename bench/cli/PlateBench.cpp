// zemr plate PARTS... --arrange -o OUT.stl --preview OUT.svg on real parts (the shape gallery
// of Debian's prusa-slicer package and examples/*.stl): a cold zemr process each run, in a
// fresh program directory, against a cold process that does the same file traffic without the
// work, cat PARTS > OUT, measured in the same run. The time shown is that of zemr plate.
// Counters:
//   ratio_to_copy   zemr plate / cat PARTS > OUT
//   copy_s          cat PARTS > OUT, seconds a run
//   models, facets  the models on the plate and the facets of the merged model
//   read_bytes      the bytes of the part files, which both read (and cat writes)
//   written_bytes   the bytes zemr writes: the merged model and the preview
// four_times_over is the same set four times: more than the platform holds, so zemr reports
// some models off it and still succeeds.
#include <fileio/ZEMRPrintMode.h>
#include <platform/Process.h>

#include <benchmark/benchmark.h>
#include <support/ScratchFolder.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kShapeGallery = "/usr/share/PrusaSlicer/shapes";
constexpr const char* kCopyProgram = "/bin/cat";
constexpr std::uintmax_t kStlHeaderBytes = 84;
constexpr std::uintmax_t kStlFacetBytes = 50;

using ZEMRBench::Clock;
using ZEMRBench::SecondsSince;

// The STL files of a folder, in name order.
std::vector<std::string> StlFiles(const fs::path& folder) {
    std::vector<std::string> paths;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (entry.path().extension() == ".stl") {
            paths.push_back(entry.path().string());
        }
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

// The parts of the plate and what they hold, read once with our own loader; problem says why
// there are none.
struct Parts {
    std::vector<std::string> paths;
    std::uintmax_t bytes = 0;
    std::uintmax_t facets = 0;
    std::string problem;

    Parts() {
        paths = StlFiles(kShapeGallery);
        if (paths.empty()) {
            problem = std::string("no shape gallery in ") + kShapeGallery +
                      " (Debian package prusa-slicer): skipped";
            return;
        }
        const std::vector<std::string> samples = StlFiles(ZEMR_EXAMPLES_DIR);
        paths.insert(paths.end(), samples.begin(), samples.end());
        for (const std::string& path : paths) {
            ZEMRGePrint mesh;
            std::string why;
            if (ZEMRPrintMode::GetLoadModeObject()->LoadStl(path, mesh, why) != 1) {
                problem = path;
                problem += " does not load: ";
                problem += why;
                return;
            }
            facets += mesh.GetGePrint().size();
            bytes += fs::file_size(path);
        }
    }
};

const Parts& GalleryAndSamples() {
    static const Parts parts;
    return parts;
}

// The size of a file, 0 when there is none.
std::uintmax_t FileSize(const fs::path& path) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    return error ? 0 : size;
}

// The first line of a text file, empty when there is none.
std::string FirstLine(const fs::path& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// Runs args as a program with its output in folder/NAME.out and NAME.err; the seconds it took,
// or a negative number with why set when it did not exit with status 0.
double TimeProgram(const std::vector<std::string>& args, const fs::path& folder,
                   const std::string& name, std::string& why) {
    const fs::path err = folder / (name + ".err");
    const platform::ProcessOutput output{(folder / (name + ".out")).string(), err.string()};
    const auto start = Clock::now();
    const int status = platform::RunProgram(args, output, why);
    const double seconds = SecondsSince(start);
    if (status == 0) {
        return seconds;
    }
    if (status > 0) {
        why = args[0] + " exited with status " + std::to_string(status) + ": " + FirstLine(err);
    }
    return -1;
}

void PlateAgainstCopy(benchmark::State& state, int copies) {
    const Parts& parts = GalleryAndSamples();
    if (!parts.problem.empty()) {
        state.SkipWithError(parts.problem.c_str());
        return;
    }
    std::vector<std::string> models;
    for (int copy = 0; copy < copies; ++copy) {
        models.insert(models.end(), parts.paths.begin(), parts.paths.end());
    }
    const std::uintmax_t readBytes = parts.bytes * static_cast<std::uintmax_t>(copies);
    const std::uintmax_t facets = parts.facets * static_cast<std::uintmax_t>(copies);

    ZEMRBench::ScratchFolder scratch("zemr-plate-bench");
    double plateTotal = 0;
    double copyTotal = 0;
    std::uintmax_t writtenBytes = 0;
    int run = 0;
    for (auto _ : state) {
        // A fresh program directory each run, holding only the sample print-parameter file.
        const fs::path home = scratch.File("home-" + std::to_string(run++));
        fs::create_directories(home / "ini");
        fs::copy_file(fs::path(ZEMR_EXAMPLES_DIR) / "PrintParameter.ini",
                      home / "ini" / "PrintParameter.ini");
        setenv("ZEMR_HOME", home.c_str(), 1);

        const fs::path stl = home / "plate.stl";
        const fs::path svg = home / "plate.svg";
        std::vector<std::string> plateArgs = {ZEMR_EXECUTABLE, "plate"};
        plateArgs.insert(plateArgs.end(), models.begin(), models.end());
        plateArgs.insert(plateArgs.end(),
                         {"--arrange", "-o", stl.string(), "--preview", svg.string()});
        std::string why;
        const double plateSeconds = TimeProgram(plateArgs, home, "plate", why);
        if (plateSeconds < 0) {
            state.SkipWithError(("zemr plate failed: " + why).c_str());
            return;
        }
        // The merged model holds every facet of every part; the preview is there.
        if (FileSize(stl) != kStlHeaderBytes + kStlFacetBytes * facets || FileSize(svg) == 0) {
            state.SkipWithError("zemr plate wrote a merged model short of facets, or no preview");
            return;
        }
        writtenBytes = FileSize(stl) + FileSize(svg);

        std::vector<std::string> copyArgs = {kCopyProgram};
        copyArgs.insert(copyArgs.end(), models.begin(), models.end());
        const double copySeconds = TimeProgram(copyArgs, home, "copy", why);
        if (copySeconds < 0) {
            state.SkipWithError(("the copy failed: " + why).c_str());
            return;
        }
        if (FileSize(home / "copy.out") != readBytes) {
            state.SkipWithError("the copy wrote another number of bytes than the parts hold");
            return;
        }

        plateTotal += plateSeconds;
        copyTotal += copySeconds;
        state.SetIterationTime(plateSeconds);
        fs::remove_all(home);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["ratio_to_copy"] = plateTotal / copyTotal;
    state.counters["copy_s"] = copyTotal / iterations;
    state.counters["models"] = static_cast<double>(models.size());
    state.counters["facets"] = static_cast<double>(facets);
    state.counters["read_bytes"] = static_cast<double>(readBytes);
    state.counters["written_bytes"] = static_cast<double>(writtenBytes);
}

} // namespace

BENCHMARK_CAPTURE(PlateAgainstCopy, gallery_and_samples, 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(PlateAgainstCopy, four_times_over, 4)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

BENCHMARK_MAIN();
