// Repair of broken models, against the peers measured in the same run: admesh's repair
// (admesh -b, Debian package admesh) and prusa-slicer --repair (Debian package prusa-slicer),
// each found on PATH; a peer that is missing is named on standard error and left out.
//
// BM_RepairMillion: a 1,000,000-facet torus with a one-facet hole and every corner moved by
// about a millionth of its size, as a binary STL file; our load, repair and save of it against
// admesh -b of the same file.
//   ratio_admesh_to_us     admesh -b / our load + repair + save (above 1: we are faster)
//   repair_s, total_s      our repair alone, and with the load and the save
//   extra_ints_per_facet   peak heap of the repair beyond the facets, in 32-bit integers per
//                          facet (the facet array given room for the added facets beforehand)
//   ours_repaired, admesh_repaired   1 when the result counts as repaired (watertight, oriented,
//                          outward, no degenerate facet, volume within 2 % of the clean torus)
// BM_RepairHoleOf200Edges: the same torus, clean but for a hole of 200 edges (a block of 50 by
// 50 quads removed), against the repair of it with a one-facet hole in the same run.
//   fill_s                 the repair's time beyond that of the one-facet hole: the fill's
//   ratio_to_one_facet_hole
//   volume_error           the repaired volume against the clean torus's, relative
// BM_RepairCases: the defect cases of the repair's tests (every sample model and a torus, each
// with a hole, flipped facets, duplicates, corners moved apart, voids, ...) through our repair
// and the peers; the counts of repaired cases, side by side, and a table on standard output.
#include "RepairCases.h"

#include <fileio/ZEMRPrintMode.h>
#include <health/MeshRepair.h>
#include <platform/Process.h>

#include <benchmark/benchmark.h>
#include <support/CountingHeap.h>
#include <support/ScratchFolder.h>
#include <support/TorusMesh.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using ZEMRBench::Clock;
using ZEMRBench::SecondsSince;

// Every corner is moved by this part of the torus's diagonal.
constexpr double kCornerShift = 1e-6;
// The block of quads removed for the hole of 200 edges: 2 (50 + 50) edges around it.
constexpr int kBlockSide = 50;
// Room in the facet array for the facets a repair adds.
constexpr std::size_t kRoomForAddedFacets = 65536;

// The program on PATH, or empty.
std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= folders.size()) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const fs::path candidate = fs::path(folders.substr(start, end - start)) / name;
        std::error_code error;
        if (end > start && fs::is_regular_file(candidate, error)) {
            return candidate.string();
        }
        start = end + 1;
    }
    return {};
}

// A repairing peer: its program and the arguments that repair IN into OUT.
struct Peer {
    const char* name;
    const char* package;
    std::string program;
    std::vector<std::string> (*arguments)(const std::string& program, const std::string& in,
                                          const std::string& out);

    bool Found() const { return !program.empty(); }

    // Runs the peer; false when it did not run or failed.
    bool Repair(const std::string& in, const std::string& out) const {
        std::string why;
        return platform::RunProgram(arguments(program, in, out), {"/dev/null", "/dev/null"}, why) ==
               0;
    }
};

std::vector<std::string> AdmeshArguments(const std::string& program, const std::string& in,
                                         const std::string& out) {
    return {program, "-b", out, in};
}

std::vector<std::string> PrusaSlicerArguments(const std::string& program, const std::string& in,
                                              const std::string& out) {
    return {program, "--repair", "--export-stl", "--output", out, in};
}

Peer& Admesh() {
    static Peer peer{"admesh", "admesh", FindProgram("admesh"), AdmeshArguments};
    return peer;
}

Peer& PrusaSlicer() {
    static Peer peer{"prusa-slicer", "prusa-slicer", FindProgram("prusa-slicer"),
                     PrusaSlicerArguments};
    return peer;
}

// Names a missing peer once.
bool Available(const Peer& peer) {
    static bool told[2] = {false, false};
    bool& once = told[&peer == &Admesh() ? 0 : 1];
    if (!peer.Found() && !once) {
        once = true;
        std::fprintf(stderr, "%s not found on PATH (Debian package %s): left out\n", peer.name,
                     peer.package);
    }
    return peer.Found();
}

double Volume(const std::vector<Triangle>& facets) {
    return health::CheckMeshHealth(facets, health::HealthOptions{0.0}).volume;
}

bool Save(const std::string& path, const std::vector<Triangle>& facets) {
    ZEMRGePrint mesh;
    mesh.SetGePrint(facets);
    return ZEMRPrintMode::GetLoadModeObject()->SaveStl(path, mesh) == 1;
}

// Whether the file holds a repaired model of the clean volume.
bool FileIsRepaired(const std::string& path, double cleanVolume, std::string& why) {
    ZEMRGePrint mesh;
    if (ZEMRPrintMode::GetLoadModeObject()->LoadStl(path, mesh, why) != 1) {
        return false;
    }
    return repaircases::IsRepaired(mesh.GetGePrint(), cleanVolume, why);
}

// The torus files, made once and removed at exit.
struct TorusFiles {
    ZEMRBench::ScratchFolder folder{"zemr-repair-bench"};
    std::string shifted = folder.File("torus_shifted.stl");
    std::vector<Triangle> oneFacetHole;
    std::vector<Triangle> blockHole;
    double cleanVolume = 0;

    TorusFiles() {
        std::vector<Triangle> torus = ZEMRBench::TorusMesh();
        cleanVolume = Volume(torus);
        oneFacetHole.assign(torus.begin() + 1, torus.end());
        // Quads (i, j) with i, j below the block's side, two facets each, come first.
        const auto tubeSteps = static_cast<std::size_t>(500);
        for (std::size_t f = 0; f < torus.size(); ++f) {
            const std::size_t quad = f / 2;
            if (quad / tubeSteps >= kBlockSide || quad % tubeSteps >= kBlockSide) {
                blockHole.push_back(torus[f]);
            }
        }

        std::vector<Triangle> shifted = oneFacetHole;
        const double shift = kCornerShift * std::sqrt(125.0 * 125.0 * 2 + 25.0 * 25.0);
        std::mt19937 random(5);
        std::normal_distribution<double> normal(0, 1);
        for (Triangle& t : shifted) {
            for (ZEMRGePoint3d& p : t.vertex) {
                const double x = normal(random), y = normal(random), z = normal(random);
                const double length = std::sqrt(x * x + y * y + z * z);
                p = ZEMRGePoint3d(p.x + shift * x / length, p.y + shift * y / length,
                                  p.z + shift * z / length);
            }
        }
        Save(this->shifted, shifted);
    }
};

TorusFiles& Torus() {
    static TorusFiles files;
    return files;
}

void BM_RepairMillion(benchmark::State& state) {
    TorusFiles& torus = Torus();
    const std::string ours = torus.folder.File("ours.stl");
    const std::string theirs = torus.folder.File("admesh.stl");
    ZEMRPrintMode* stl = ZEMRPrintMode::GetLoadModeObject();
    double repairTotal = 0, total = 0, admeshTotal = 0, extraBytes = 0;
    bool oursRepaired = true, admeshRepaired = true;
    std::size_t facets = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        ZEMRGePrint mesh;
        if (stl->LoadStl(torus.shifted, mesh) != 1) {
            state.SkipWithError("load failed");
            return;
        }
        const double loading = SecondsSince(start);
        std::vector<Triangle>& loaded = mesh.GetGePrint();
        facets = loaded.size();
        state.PauseTiming();
        loaded.reserve(loaded.size() + kRoomForAddedFacets);
        state.ResumeTiming();
        const std::size_t before = ZEMRBench::StartHeapPeak();
        start = Clock::now();
        const health::RepairReport report = health::RepairMesh(loaded);
        const double repairing = SecondsSince(start);
        extraBytes = std::max(extraBytes, static_cast<double>(ZEMRBench::PeakHeapBytes() - before));
        start = Clock::now();
        if (stl->SaveStl(ours, mesh) != 1) {
            state.SkipWithError("save failed");
            return;
        }
        repairTotal += repairing;
        total += loading + repairing + SecondsSince(start);
        std::string why;
        oursRepaired = oursRepaired && report.Complete() &&
                       repaircases::IsRepaired(loaded, torus.cleanVolume, why);

        if (Available(Admesh())) {
            state.PauseTiming();
            start = Clock::now();
            const bool ran = Admesh().Repair(torus.shifted, theirs);
            admeshTotal += SecondsSince(start);
            admeshRepaired =
                admeshRepaired && ran && FileIsRepaired(theirs, torus.cleanVolume, why);
            state.ResumeTiming();
        }
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["facets"] = static_cast<double>(facets);
    state.counters["repair_s"] = repairTotal / iterations;
    state.counters["total_s"] = total / iterations;
    state.counters["extra_ints_per_facet"] = extraBytes / 4 / static_cast<double>(facets);
    state.counters["ours_repaired"] = oursRepaired ? 1 : 0;
    if (Admesh().Found()) {
        state.counters["admesh_s"] = admeshTotal / iterations;
        state.counters["ratio_admesh_to_us"] = admeshTotal / total;
        state.counters["admesh_repaired"] = admeshRepaired ? 1 : 0;
    }
}

void BM_RepairHoleOf200Edges(benchmark::State& state) {
    TorusFiles& torus = Torus();
    double holeTotal = 0, baseTotal = 0, volumeError = 0;
    std::size_t added = 0;
    bool complete = true;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Triangle> block = torus.blockHole;
        std::vector<Triangle> single = torus.oneFacetHole;
        state.ResumeTiming();
        auto start = Clock::now();
        const health::RepairReport report = health::RepairMesh(block);
        holeTotal += SecondsSince(start);
        start = Clock::now();
        const health::RepairReport base = health::RepairMesh(single);
        baseTotal += SecondsSince(start);
        complete = complete && report.Complete() && base.Complete() && report.holesFilled == 1;
        added = report.facetsAdded;
        volumeError = std::abs(report.volumeAfter - torus.cleanVolume) / torus.cleanVolume;
    }
    if (!complete) {
        state.SkipWithError("the torus was not repaired");
        return;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["repair_s"] = holeTotal / iterations;
    state.counters["one_facet_hole_s"] = baseTotal / iterations;
    state.counters["fill_s"] = (holeTotal - baseTotal) / iterations;
    state.counters["ratio_to_one_facet_hole"] = holeTotal / baseTotal;
    state.counters["facets_added"] = static_cast<double>(added);
    state.counters["volume_error"] = volumeError;
}

void BM_RepairCases(benchmark::State& state) {
    const std::vector<repaircases::DefectCase> cases = repaircases::DefectCases(ZEMR_EXAMPLES_DIR);
    const ZEMRBench::ScratchFolder folder("zemr-repair-cases");
    std::size_t ours = 0, admesh = 0, prusa = 0;
    const bool withAdmesh = Available(Admesh());
    const bool withPrusa = Available(PrusaSlicer());
    for (auto _ : state) {
        ours = admesh = prusa = 0;
        std::printf("%-44s %-5s %-7s %s\n", "case", "ours", "admesh", "prusa-slicer");
        for (const repaircases::DefectCase& c : cases) {
            const std::string in = folder.File(c.name + ".stl");
            Save(in, c.broken);
            std::vector<Triangle> facets = c.broken;
            health::RepairMesh(facets);
            std::string why;
            const bool mine = repaircases::IsRepaired(facets, c.cleanVolume, why);
            ours += mine ? 1 : 0;
            const auto peerResult = [&](const Peer& peer, bool with, std::size_t& count) {
                if (!with) {
                    return std::string("-");
                }
                const std::string out = folder.File(c.name + "-" + peer.name + ".stl");
                std::string reason;
                const bool done =
                    peer.Repair(in, out) && FileIsRepaired(out, c.cleanVolume, reason);
                count += done ? 1 : 0;
                return std::string(done ? "yes" : "no");
            };
            const std::string a = peerResult(Admesh(), withAdmesh, admesh);
            const std::string p = peerResult(PrusaSlicer(), withPrusa, prusa);
            std::printf("%-44s %-5s %-7s %s\n", c.name.c_str(), mine ? "yes" : "no", a.c_str(),
                        p.c_str());
        }
    }
    state.counters["cases"] = static_cast<double>(cases.size());
    state.counters["ours"] = static_cast<double>(ours);
    if (withAdmesh) {
        state.counters["admesh"] = static_cast<double>(admesh);
    }
    if (withPrusa) {
        state.counters["prusa_slicer"] = static_cast<double>(prusa);
    }
}

BENCHMARK(BM_RepairMillion)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_RepairHoleOf200Edges)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RepairCases)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
