// Mesh health check of a 1,000,000-facet torus, against baselines measured in the same run: our
// own load of the file and, when available, admesh's open and exact check of the same file.
// Counters:
//   ratio_to_load          check time / time to load the file
//   ratio_admesh_to_us     admesh open + check time / our check time (above 1: we are faster)
//   ratio_admesh_to_load_and_check   the same against our load + check
//   extra_ints_per_facet   peak heap of the check beyond the mesh, in 32-bit integers per facet
// "shuffled" is the same torus with its facets in random order, which scatters the lookups.
// With admesh, BM_CleanModelsAgreeWithAdmesh checks the sample models and the shape gallery of
// Debian's prusa-slicer package with the default weld and with admesh's exact check: both must
// call each one watertight or not alike, and give the same volume.
//   models, agreeing       the models read, and those on which the two agree
#include <fileio/ZEMRPrintMode.h>
#include <health/MeshHealth.h>

#include <benchmark/benchmark.h>
#include <support/CountingHeap.h>
#include <support/ScratchFolder.h>
#include <support/TorusMesh.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#ifdef ZEMR_BENCH_WITH_ADMESH
#include <admesh/stl.h>
#endif

namespace {

#ifdef ZEMR_BENCH_WITH_ADMESH
constexpr double kVolumeAgreement = 0.001; // relative, against admesh
#endif

using ZEMRBench::Clock;

// The torus as binary STL files, in order and shuffled, made once and removed at exit.
struct TorusFiles {
    ZEMRBench::ScratchFolder folder{"zemr-health-bench"};
    std::string ordered = folder.File("torus.stl");
    std::string shuffled = folder.File("torus_shuffled.stl");

    TorusFiles() {
        std::vector<Triangle> triangles = ZEMRBench::TorusMesh();
        ZEMRGePrint mesh;
        mesh.SetGePrint(triangles);
        ZEMRPrintMode::GetLoadModeObject()->SaveStl(ordered, mesh);
        std::mt19937 random(1);
        std::shuffle(triangles.begin(), triangles.end(), random);
        mesh.SetGePrint(std::move(triangles));
        ZEMRPrintMode::GetLoadModeObject()->SaveStl(shuffled, mesh);
    }
};

TorusFiles& Files() {
    static TorusFiles files;
    return files;
}

void CheckAgainstBaselines(benchmark::State& state, const std::string& path) {
    ZEMRPrintMode* stl = ZEMRPrintMode::GetLoadModeObject();
    double loadTotal = 0;
    double checkTotal = 0;
    double extraBytes = 0;
    std::size_t facets = 0;
    health::MeshHealth result;
#ifdef ZEMR_BENCH_WITH_ADMESH
    double admeshTotal = 0;
#endif
    for (auto _ : state) {
        ZEMRGePrint mesh;
        auto start = Clock::now();
        if (stl->LoadStl(path, mesh) != 1) {
            state.SkipWithError("load failed");
            return;
        }
        loadTotal += ZEMRBench::SecondsSince(start);
        facets = mesh.GetGePrint().size();

        const std::size_t before = ZEMRBench::StartHeapPeak();
        start = Clock::now();
        result = health::CheckMeshHealth(mesh.GetGePrint());
        checkTotal += ZEMRBench::SecondsSince(start);
        extraBytes = std::max(extraBytes, static_cast<double>(ZEMRBench::PeakHeapBytes() - before));
        benchmark::DoNotOptimize(result);

#ifdef ZEMR_BENCH_WITH_ADMESH
        start = Clock::now();
        stl_file admesh{};
        std::string name = path;
        stl_open(&admesh, name.data());
        stl_check_facets_exact(&admesh);
        stl_calculate_volume(&admesh);
        admeshTotal += ZEMRBench::SecondsSince(start);
        const bool sameModel = stl_get_error(&admesh) == 0 &&
                               static_cast<std::size_t>(admesh.stats.number_of_facets) == facets;
        const double admeshVolume = admesh.stats.volume;
        stl_close(&admesh);
        if (!sameModel ||
            std::abs(result.volume - admeshVolume) > kVolumeAgreement * std::abs(admeshVolume)) {
            state.SkipWithError("admesh read a different model or volume");
            return;
        }
#endif
    }
    if (!result.IsWatertight() || result.shells != 1) {
        state.SkipWithError("the torus should be one watertight shell");
        return;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["facets"] = static_cast<double>(facets);
    state.counters["load_s"] = loadTotal / iterations;
    state.counters["check_s"] = checkTotal / iterations;
    state.counters["ratio_to_load"] = checkTotal / loadTotal;
    state.counters["extra_ints_per_facet"] = extraBytes / 4 / static_cast<double>(facets);
#ifdef ZEMR_BENCH_WITH_ADMESH
    state.counters["admesh_s"] = admeshTotal / iterations;
    state.counters["ratio_admesh_to_us"] = admeshTotal / checkTotal;
    state.counters["ratio_admesh_to_load_and_check"] = admeshTotal / (loadTotal + checkTotal);
#endif
}

void BM_Check(benchmark::State& state) {
    CheckAgainstBaselines(state, Files().ordered);
}
void BM_CheckShuffled(benchmark::State& state) {
    CheckAgainstBaselines(state, Files().shuffled);
}

BENCHMARK(BM_Check)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckShuffled)->Unit(benchmark::kMillisecond);

#ifdef ZEMR_BENCH_WITH_ADMESH
// The STL files of the folders, in name order within each.
std::vector<std::string> CleanModels() {
    std::vector<std::string> paths;
    for (const char* folder : {ZEMR_EXAMPLES_DIR, "/usr/share/PrusaSlicer/shapes"}) {
        std::vector<std::string> found;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            if (entry.path().extension() == ".stl") {
                found.push_back(entry.path().string());
            }
        }
        std::sort(found.begin(), found.end());
        paths.insert(paths.end(), found.begin(), found.end());
    }
    return paths;
}

void BM_CleanModelsAgreeWithAdmesh(benchmark::State& state) {
    const std::vector<std::string> models = CleanModels();
    std::size_t read = 0, agreeing = 0;
    std::string disagreement;
    for (auto _ : state) {
        read = agreeing = 0;
        for (const std::string& path : models) {
            ZEMRGePrint mesh;
            if (ZEMRPrintMode::GetLoadModeObject()->LoadStl(path, mesh) != 1) {
                continue;
            }
            ++read;
            const health::MeshHealth ours = health::CheckMeshHealth(mesh.GetGePrint());
            stl_file admesh{};
            std::string name = path;
            stl_open(&admesh, name.data());
            stl_check_facets_exact(&admesh);
            stl_calculate_volume(&admesh);
            const bool closed =
                admesh.stats.connected_facets_3_edge == admesh.stats.number_of_facets;
            const double volume = admesh.stats.volume;
            const bool failed = stl_get_error(&admesh) != 0;
            stl_close(&admesh);
            const bool same = !failed && closed == ours.IsWatertight() &&
                              std::abs(ours.volume - volume) <= kVolumeAgreement * std::abs(volume);
            agreeing += same ? 1 : 0;
            if (!same && disagreement.empty()) {
                disagreement = path;
            }
        }
    }
    state.counters["models"] = static_cast<double>(read);
    state.counters["agreeing"] = static_cast<double>(agreeing);
    if (agreeing != read) {
        state.SkipWithError(("the check and admesh disagree on " + disagreement).c_str());
    }
}

BENCHMARK(BM_CleanModelsAgreeWithAdmesh)->Unit(benchmark::kMillisecond)->Iterations(1);
#endif

} // namespace

BENCHMARK_MAIN();
