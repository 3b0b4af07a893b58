// STL load and save of a 1,000,000-facet torus, each against a baseline measured in the same
// run: one fread of the same file and, when available, admesh. Counters:
//   ratio_to_fread     load time / time of one fread of the file
//   ratio_admesh_to_us admesh time / our time (above 1: we are faster)
//   peak_over_allowance peak heap during a load / (final mesh + 16 MiB), the mesh counted
//                       as facets x 96 bytes (spare capacity counts as peak); at most 1
//                       when the file is read in chunks and never held whole
//   ratio_sink_to_plain load or save with a progress sink / the same without one
#include <fileio/ZEMRPrintMode.h>
#include <fileio/ZEMRStlProgress.h>

#include <benchmark/benchmark.h>
#include <support/CountingHeap.h>
#include <support/ScratchFolder.h>
#include <support/TorusMesh.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#ifdef ZEMR_BENCH_WITH_ADMESH
#include <admesh/stl.h>
#endif

namespace {

constexpr double kAllowanceBytes = 16.0 * 1024 * 1024;

using ZEMRBench::Clock;

// The two files of the torus, made once and removed at exit.
struct TorusFiles {
    ZEMRBench::ScratchFolder folder{"zemr-stl-bench"};
    std::string binary = folder.File("torus_binary.stl");
    std::string ascii = folder.File("torus_ascii.stl");
    std::string saved = folder.File("torus_saved.stl");

    TorusFiles() {
        const std::vector<Triangle> triangles = ZEMRBench::TorusMesh();

        ZEMRGePrint mesh;
        mesh.SetGePrint(triangles);
        ZEMRPrintMode::GetLoadModeObject()->SaveStl(binary, mesh);

        std::FILE* file = std::fopen(ascii.c_str(), "w");
        std::fprintf(file, "solid torus\n");
        for (const Triangle& t : triangles) {
            std::fprintf(file, "  facet normal %e %e %e\n    outer loop\n", t.normal.x, t.normal.y,
                         t.normal.z);
            for (const ZEMRGePoint3d& v : t.vertex) {
                std::fprintf(file, "      vertex %e %e %e\n", v.x, v.y, v.z);
            }
            std::fprintf(file, "    endloop\n  endfacet\n");
        }
        std::fprintf(file, "endsolid torus\n");
        std::fclose(file);
    }
};

TorusFiles& Files() {
    static TorusFiles files;
    return files;
}

// One fread of the whole file into fresh memory, as a loader would have to do at least.
double TimeOneFread(const std::string& path) {
    const auto start = Clock::now();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    const auto size = static_cast<std::size_t>(std::filesystem::file_size(path));
    auto bytes = std::make_unique_for_overwrite<char[]>(size);
    const std::size_t got = std::fread(bytes.get(), 1, size, file);
    std::fclose(file);
    benchmark::DoNotOptimize(bytes.get());
    benchmark::DoNotOptimize(got);
    return ZEMRBench::SecondsSince(start);
}

void LoadAgainstFread(benchmark::State& state, const std::string& path) {
    ZEMRPrintMode* stl = ZEMRPrintMode::GetLoadModeObject();
    double freadTotal = 0;
    double loadTotal = 0;
    double peakRatio = 0;
    std::size_t facets = 0;
    for (auto _ : state) {
        freadTotal += TimeOneFread(path);

        ZEMRGePrint mesh;
        const std::size_t before = ZEMRBench::StartHeapPeak();
        const auto start = Clock::now();
        if (stl->LoadStl(path, mesh) != 1) {
            state.SkipWithError("load failed");
            return;
        }
        loadTotal += ZEMRBench::SecondsSince(start);
        const double peak = static_cast<double>(ZEMRBench::PeakHeapBytes() - before);
        const double meshBytes = static_cast<double>(mesh.GetGePrint().size() * sizeof(Triangle));
        peakRatio = std::max(peakRatio, peak / (meshBytes + kAllowanceBytes));
        facets = mesh.GetGePrint().size();
        state.counters["peak_MiB"] = peak / (1024 * 1024);
        state.counters["allowance_MiB"] = (meshBytes + kAllowanceBytes) / (1024 * 1024);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["facets"] = static_cast<double>(facets);
    state.counters["fread_s"] = freadTotal / iterations;
    state.counters["load_s"] = loadTotal / iterations;
    state.counters["ratio_to_fread"] = loadTotal / freadTotal;
    state.counters["peak_over_allowance"] = peakRatio;
}

void BM_BinaryLoad(benchmark::State& state) {
    LoadAgainstFread(state, Files().binary);
}
void BM_AsciiLoad(benchmark::State& state) {
    LoadAgainstFread(state, Files().ascii);
}

BENCHMARK(BM_BinaryLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AsciiLoad)->Unit(benchmark::kMillisecond);

#ifdef ZEMR_BENCH_WITH_ADMESH

void LoadAgainstAdmesh(benchmark::State& state, const std::string& path) {
    ZEMRPrintMode* stl = ZEMRPrintMode::GetLoadModeObject();
    double oursTotal = 0;
    double admeshTotal = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        ZEMRGePrint mesh;
        stl->LoadStl(path, mesh);
        oursTotal += ZEMRBench::SecondsSince(start);

        start = Clock::now();
        stl_file admesh{};
        std::string name = path;
        stl_open(&admesh, name.data());
        admeshTotal += ZEMRBench::SecondsSince(start);
        if (stl_get_error(&admesh) != 0 ||
            static_cast<std::size_t>(admesh.stats.number_of_facets) != mesh.GetGePrint().size()) {
            stl_close(&admesh);
            state.SkipWithError("admesh read a different model");
            return;
        }
        stl_close(&admesh);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["ours_s"] = oursTotal / iterations;
    state.counters["admesh_s"] = admeshTotal / iterations;
    state.counters["ratio_admesh_to_us"] = admeshTotal / oursTotal;
}

void BM_BinaryLoadAgainstAdmesh(benchmark::State& state) {
    LoadAgainstAdmesh(state, Files().binary);
}
void BM_AsciiLoadAgainstAdmesh(benchmark::State& state) {
    LoadAgainstAdmesh(state, Files().ascii);
}

BENCHMARK(BM_BinaryLoadAgainstAdmesh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AsciiLoadAgainstAdmesh)->Unit(benchmark::kMillisecond);

#endif

// Takes each call as a progress line would: keeps the latest figures.
class LatestProgress : public ZEMRStlProgress {
public:
    void Read(std::uint64_t done, std::uint64_t total) override { Keep(done, total); }
    void Written(std::uint64_t done, std::uint64_t total) override { Keep(done, total); }

    std::uint64_t calls = 0;
    std::uint64_t done = 0;
    std::uint64_t total = 0;

private:
    void Keep(std::uint64_t doneNow, std::uint64_t totalNow) {
        ++calls;
        done = doneNow;
        total = totalNow;
    }
};

// The times of the same work without and with a progress sink, and the sink's calls.
struct SinkTimes {
    double plainTotal = 0;
    double sinkTotal = 0;
    std::uint64_t calls = 0;

    void Report(benchmark::State& state) const {
        const double iterations = static_cast<double>(state.iterations());
        state.counters["plain_s"] = plainTotal / iterations;
        state.counters["sink_s"] = sinkTotal / iterations;
        state.counters["sink_calls"] = static_cast<double>(calls);
        state.counters["ratio_sink_to_plain"] = sinkTotal / plainTotal;
    }
};

void LoadWithSinkAgainstPlain(benchmark::State& state, const std::string& path) {
    ZEMRPrintMode* stl = ZEMRPrintMode::GetLoadModeObject();
    SinkTimes times;
    for (auto _ : state) {
        auto start = Clock::now();
        ZEMRGePrint plain;
        ZEMRPrintMode::LoadReport plainReport;
        const int plainLoaded = stl->LoadStl(path, plain, plainReport);
        times.plainTotal += ZEMRBench::SecondsSince(start);

        start = Clock::now();
        ZEMRGePrint tracked;
        ZEMRPrintMode::LoadReport report;
        LatestProgress progress;
        const int loaded = stl->LoadStl(path, tracked, report, progress);
        times.sinkTotal += ZEMRBench::SecondsSince(start);
        if (plainLoaded != 1 || loaded != 1 || progress.done != progress.total ||
            tracked.GetGePrint().size() != plain.GetGePrint().size()) {
            state.SkipWithError("the load with a sink differs");
            return;
        }
        times.calls = progress.calls;
    }
    times.Report(state);
}

void BM_BinaryLoadWithSink(benchmark::State& state) {
    LoadWithSinkAgainstPlain(state, Files().binary);
}
void BM_AsciiLoadWithSink(benchmark::State& state) {
    LoadWithSinkAgainstPlain(state, Files().ascii);
}

BENCHMARK(BM_BinaryLoadWithSink)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AsciiLoadWithSink)->Unit(benchmark::kMillisecond);

void BM_BinarySaveWithSink(benchmark::State& state) {
    ZEMRPrintMode* stl = ZEMRPrintMode::GetLoadModeObject();
    ZEMRGePrint mesh;
    stl->LoadStl(Files().binary, mesh);
    SinkTimes times;
    for (auto _ : state) {
        auto start = Clock::now();
        const int plainSaved = stl->SaveStl(Files().saved, mesh);
        times.plainTotal += ZEMRBench::SecondsSince(start);

        start = Clock::now();
        std::string why;
        LatestProgress progress;
        const int saved = stl->SaveStl(Files().saved, mesh, why, progress);
        times.sinkTotal += ZEMRBench::SecondsSince(start);
        if (plainSaved != 1 || saved != 1 || progress.done != mesh.GetGePrint().size()) {
            state.SkipWithError("the save with a sink differs");
            return;
        }
        times.calls = progress.calls;
    }
    times.Report(state);
}

BENCHMARK(BM_BinarySaveWithSink)->Unit(benchmark::kMillisecond);

void BM_BinarySave(benchmark::State& state) {
    ZEMRPrintMode* stl = ZEMRPrintMode::GetLoadModeObject();
    ZEMRGePrint mesh;
    stl->LoadStl(Files().binary, mesh);
#ifdef ZEMR_BENCH_WITH_ADMESH
    stl_file admesh{};
    std::string name = Files().binary;
    stl_open(&admesh, name.data());
    const std::string admeshTarget = Files().saved + ".admesh";
    double admeshTotal = 0;
#endif
    double oursTotal = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        if (stl->SaveStl(Files().saved, mesh) != 1) {
            state.SkipWithError("save failed");
            break;
        }
        oursTotal += ZEMRBench::SecondsSince(start);
#ifdef ZEMR_BENCH_WITH_ADMESH
        start = Clock::now();
        stl_write_binary(&admesh, admeshTarget.c_str(), "bench");
        admeshTotal += ZEMRBench::SecondsSince(start);
#endif
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["ours_s"] = oursTotal / iterations;
#ifdef ZEMR_BENCH_WITH_ADMESH
    stl_close(&admesh);
    state.counters["admesh_s"] = admeshTotal / iterations;
    state.counters["ratio_admesh_to_us"] = admeshTotal / oursTotal;
#endif
}

BENCHMARK(BM_BinarySave)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
