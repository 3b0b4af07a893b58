// Mesh health check of a 1,000,000-facet torus, against baselines measured in the same run: our
// own load of the file and, when available, admesh's open and exact check of the same file.
// Counters:
//   ratio_to_load          check time / time to load the file
//   ratio_admesh_to_us     admesh open + check time / our check time (above 1: we are faster)
//   ratio_admesh_to_load_and_check   the same against our load + check
//   extra_ints_per_facet   peak heap of the check beyond the mesh, in 32-bit integers per facet
// "shuffled" is the same torus with its facets in random order, which scatters the lookups.
#include <fileio/ZEMRPrintMode.h>
#include <health/MeshHealth.h>

#include <benchmark/benchmark.h>
#include <support/CountingHeap.h>
#include <support/ScratchFolder.h>
#include <support/TorusMesh.h>

#include <algorithm>
#include <chrono>
#include <cmath>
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

} // namespace

BENCHMARK_MAIN();
