// Mesh-wide operations on a 1,000,000-facet mesh, each against a baseline measured in the
// same run: the footprint box against turning the whole mesh 73 times, the whole footprint
// (hull, box and outline) against the footprint box alone, and TransformBy and Move against a
// plain copy of the facet array.

#include "ReferenceSurroundBox.h"
#include "TestMeshes.h"

#include <support/TorusMesh.h>

#include <geometry/ZEMRGeometry.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A smooth closed model: an ellipsoid of 1,000,000 facets, turned off the axes.
const std::vector<Triangle>& EllipsoidMesh() {
    static const std::vector<Triangle> facets = [] {
        std::vector<Triangle> f =
            testmesh::EllipsoidFacets(500, 1000, 60.0, 25.0, 15.0, ZEMRGePoint3d(10, -5, 15));
        ZEMRGePrint mesh;
        mesh.SetGePrint(std::move(f));
        mesh.RotateBy(20.0, ZEMRGeVector3d(0, 0, 1), ZEMRGePoint3d(10, -5, 0));
        return mesh.GetGePrint();
    }();
    return facets;
}

// A box whose sides are finely split: every side vertex lies on the footprint's outline.
const std::vector<Triangle>& BoxMesh() {
    static const std::vector<Triangle> facets = testmesh::BoxFacets(80, 50, 30, 289, 10.0);
    return facets;
}

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void SurroundBox(benchmark::State& state, const std::vector<Triangle>& facets) {
    ZEMRGePrint mesh;
    mesh.SetGePrint(facets);
    Clock::duration fast{};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        BoxPoint box;
        mesh.ProjectionSurroundBox(box);
        benchmark::DoNotOptimize(box);
        fast += Clock::now() - start;
    }
    const Clock::time_point start = Clock::now();
    BoxPoint reference = ReferenceSurroundBox(facets);
    benchmark::DoNotOptimize(reference);
    const double literal = Seconds(Clock::now() - start);
    const double perRun = Seconds(fast) / static_cast<double>(state.iterations());
    state.counters["facets"] = static_cast<double>(facets.size());
    state.counters["literal_ms"] = literal * 1e3;
    state.counters["fast_ms"] = perRun * 1e3;
    state.counters["speedup"] = literal / perRun;
}

void BM_SurroundBoxEllipsoid(benchmark::State& state) {
    SurroundBox(state, EllipsoidMesh());
}

void BM_SurroundBoxSplitBox(benchmark::State& state) {
    SurroundBox(state, BoxMesh());
}

// A ring: a torus of 1,000,000 facets, whose outline has a hole.
const std::vector<Triangle>& TorusFacets() {
    static const std::vector<Triangle> facets = ZEMRBench::TorusMesh();
    return facets;
}

// The whole footprint against the smallest-footprint box alone, which is what the footprint
// measured before it had an outline.
void WholeFootprint(benchmark::State& state, const std::vector<Triangle>& facets) {
    ZEMRGePrint mesh;
    mesh.SetGePrint(facets);
    Clock::duration whole{};
    Clock::duration box{};
    bool hull = true;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        const ZEMRGeFootprint footprint(mesh);
        benchmark::DoNotOptimize(footprint.Hull().data());
        whole += Clock::now() - start;
        hull = footprint.OutlineIsHull();
        start = Clock::now();
        BoxPoint corners;
        mesh.ProjectionSurroundBox(corners);
        benchmark::DoNotOptimize(corners);
        box += Clock::now() - start;
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["facets"] = static_cast<double>(facets.size());
    state.counters["footprint_ms"] = Seconds(whole) / runs * 1e3;
    state.counters["box_ms"] = Seconds(box) / runs * 1e3;
    state.counters["ratio_to_box"] = Seconds(whole) / Seconds(box);
    state.counters["outline_is_hull"] = hull ? 1.0 : 0.0;
}

void BM_FootprintEllipsoid(benchmark::State& state) {
    WholeFootprint(state, EllipsoidMesh());
}

void BM_FootprintTorus(benchmark::State& state) {
    WholeFootprint(state, TorusFacets());
}

// Time of one plain copy of the facet array into storage that already exists.
double CopySeconds(const std::vector<Triangle>& facets) {
    std::vector<Triangle> target(facets.size());
    double best = 1e300;
    for (int run = 0; run < 5; ++run) {
        const Clock::time_point start = Clock::now();
        std::copy(facets.begin(), facets.end(), target.begin());
        benchmark::DoNotOptimize(target.data());
        best = std::min(best, Seconds(Clock::now() - start));
    }
    return best;
}

template <typename Operation>
void MeshPass(benchmark::State& state, Operation operation) {
    const std::vector<Triangle>& facets = EllipsoidMesh();
    ZEMRGePrint mesh;
    mesh.SetGePrint(facets);
    Clock::duration total{};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        operation(mesh);
        benchmark::ClobberMemory();
        total += Clock::now() - start;
    }
    const double perPass = Seconds(total) / static_cast<double>(state.iterations());
    const double copy = CopySeconds(facets);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(facets.size()));
    state.counters["facets_per_s"] = static_cast<double>(facets.size()) / perPass;
    state.counters["copy_ms"] = copy * 1e3;
    state.counters["pass_ms"] = perPass * 1e3;
    state.counters["ratio_to_copy"] = perPass / copy;
}

void BM_TransformBy(benchmark::State& state) {
    ZEMRGeMatrix3d m;
    m.Rotation(1.0, ZEMRGeVector3d(1, 2, 3), ZEMRGePoint3d(5, 5, 5));
    MeshPass(state, [&m](ZEMRGePrint& mesh) { mesh.TransformBy(m); });
}

void BM_Move(benchmark::State& state) {
    ZEMRGeVector3d direction(1, -1, 0.5);
    double distance = 0.25;
    MeshPass(state, [&](ZEMRGePrint& mesh) {
        mesh.Move(direction, distance);
        distance = -distance; // back and forth, so the mesh stays where it is
    });
}

} // namespace

BENCHMARK(BM_SurroundBoxEllipsoid)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_SurroundBoxSplitBox)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_FootprintEllipsoid)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FootprintTorus)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_TransformBy)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_Move)->Unit(benchmark::kMillisecond)->Iterations(30);

BENCHMARK_MAIN();
