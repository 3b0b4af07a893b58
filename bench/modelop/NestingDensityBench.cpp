// The density of the pile on sets of flat pieces with notches and openings, made into 5 mm
// prisms: the pieces' own area over the area of the pile's box, at a spacing of 0 on a square
// platform large enough for every piece. Today's packer of convex hulls, given the pieces'
// hulls as their footprints, is the baseline measured in the same run; each set also names
// the best density published for a public set of its kind. A table of all sets follows the
// benchmarks' own lines.
#include "../support/ScopedEnvironment.h"
#include "NestingSets.h"

#include <entitydb/ZEMRDatabase.h>
#include <fileio/ZEMRPrintSettings.h>
#include <modelop/CPrintEntityAutoLayout.h>

#include <benchmark/benchmark.h>
#include <support/ScratchFolder.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using ZEMRBench::Clock;
using ZEMRBench::SecondsSince;

// The program directory of the run, where the print-parameter file is written for each set.
const ZEMRBench::ScratchFolder& ProgramDirectory() {
    static const ZEMRBench::ScratchFolder folder("zemr-nesting");
    return folder;
}

// A pile as it stands: its density and the least distance between two pieces' parts.
struct Pile {
    double density = 0.0;
    double gap = 0.0;
    std::size_t off = 0;
};

Pile Measure(const nesting::Set& set) {
    std::vector<ZEMRDBEntity*> entities;
    ZEMDBEntityDatabase::GetInterFace()->FindEntity(ZEMDBEntityDatabase::kPrintEntities, entities);
    Pile pile;
    std::vector<std::vector<flatpiece::Polygon>> placed;
    for (std::size_t i = 0; i < entities.size(); ++i) {
        placed.push_back(flatpiece::PartsAsPlaced(
            set.pieces[i], static_cast<ZEMRDBPrint*>(entities[i])->GetPrint()));
        if (entities[i]->IsInPlatform() != 1) {
            ++pile.off;
        }
    }
    pile.density = nesting::Density(set.pieces, entities);
    pile.gap = 1e300;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            pile.gap = std::min(pile.gap, flatpiece::Gap(placed[i], placed[j]));
        }
    }
    return pile;
}

// The pieces at their own places, one print entity each.
void Fill(const nesting::Set& set) {
    ZEMDBEntityDatabase* db = ZEMDBEntityDatabase::GetInterFace();
    db->RemoveAll();
    for (std::size_t i = 0; i < set.pieces.size(); ++i) {
        db->AddPrint("piece" + std::to_string(i), flatpiece::Prism(set.pieces[i], 5.0));
    }
}

// Writes a square platform large enough for every piece, with no spacing.
bool UsePlatformFor(const nesting::Set& set) {
    double area = 0.0;
    double largest = 0.0;
    for (const flatpiece::Piece& piece : set.pieces) {
        area += flatpiece::Area(piece);
        for (const flatpiece::Polygon& part : piece.parts) {
            for (const flatpiece::Point& p : part) {
                largest = std::max({largest, std::fabs(p.x), std::fabs(p.y)});
            }
        }
    }
    const double side = std::ceil(std::max(3.0 * std::sqrt(area), 4.0 * largest));
    const std::filesystem::path ini = std::filesystem::path(ProgramDirectory().File("ini"));
    std::filesystem::create_directories(ini);
    std::ofstream((ini / "PrintParameter.ini").string())
        << "[PLATFORM]\nWidth=" << side << "\nDepth=" << side << "\nSpacing=0\n";
    const ZEMRPrintSettings settings = ZEMRPrintSettings::Read();
    return settings.width == side && settings.depth == side && settings.spacing == 0.0;
}

struct Row {
    std::string name;
    std::size_t pieces = 0;
    double best = 0.0;
    double today = 0.0;
    double outlines = 0.0;
    double todaySeconds = 0.0;
    double outlineSeconds = 0.0;
};

std::vector<Row>& Table() {
    static std::vector<Row> rows;
    return rows;
}

void BM_Density(benchmark::State& state, const nesting::Set& set) {
    if (!UsePlatformFor(set)) {
        state.SkipWithError("the print-parameter file written is not the one read");
        return;
    }
    Row row{set.name, set.pieces.size(), set.publishedBest};
    Pile today;
    Pile outlines;
    for (auto _ : state) {
        // Today's packer: the hulls as the footprints.
        Fill(set);
        std::vector<ZEMRDBEntity*> entities;
        ZEMDBEntityDatabase::GetInterFace()->FindEntity(ZEMDBEntityDatabase::kPrintEntities,
                                                        entities);
        std::map<int, ZEMRGeFootprint> hulls;
        for (std::size_t i = 0; i < entities.size(); ++i) {
            const std::vector<ZEMRGePoint2d> hull = ZEMRCAD::ConvexHull([&] {
                std::vector<ZEMRGePoint2d> all;
                for (const flatpiece::Polygon& part : set.pieces[i].parts) {
                    all.insert(all.end(), part.begin(), part.end());
                }
                return all;
            }());
            hulls.emplace(entities[i]->GetEventId(),
                          ZEMRGeFootprint(flatpiece::Prism({{hull}}, 5.0)));
        }
        Clock::time_point start = Clock::now();
        CPrintEntityAutoLayout().AutoLayout(hulls);
        row.todaySeconds = SecondsSince(start);
        today = Measure(set);

        // The outlines, measured by the arrangement itself.
        Fill(set);
        start = Clock::now();
        CPrintEntityAutoLayout().AutoLayout();
        row.outlineSeconds = SecondsSince(start);
        state.SetIterationTime(row.outlineSeconds);
        outlines = Measure(set);
    }
    row.today = today.density;
    row.outlines = outlines.density;
    state.counters["pieces"] = static_cast<double>(set.pieces.size());
    state.counters["density_today"] = today.density;
    state.counters["density"] = outlines.density;
    state.counters["ratio_to_today"] = outlines.density / today.density;
    if (set.publishedBest > 0.0) {
        state.counters["share_of_published"] = outlines.density / set.publishedBest;
    }
    state.counters["today_s"] = row.todaySeconds;
    state.counters["least_gap_mm"] = std::min(today.gap, outlines.gap);
    state.counters["off"] = static_cast<double>(today.off + outlines.off);
    Table().push_back(row);
    ZEMDBEntityDatabase::GetInterFace()->RemoveAll();
}

} // namespace

int main(int argc, char** argv) {
    // Before the first library call: the program directory is fixed by it.
    ScopedEnvironment environment;
    environment.Set("ZEMR_HOME", ProgramDirectory().File(""));
    static const std::vector<nesting::Set> sets = nesting::DensitySets();
    for (const nesting::Set& set : sets) {
        benchmark::RegisterBenchmark(("BM_Density/" + set.name).c_str(), BM_Density, set)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\n%-30s %6s %9s %9s %9s %9s %10s %9s\n", "set", "pieces", "today", "outlines",
                "published", "share", "today_s", "seconds");
    for (const Row& row : Table()) {
        const std::string best = row.best > 0 ? std::to_string(row.best).substr(0, 4) : "-";
        const std::string share =
            row.best > 0 ? std::to_string(row.outlines / row.best).substr(0, 5) : "-";
        std::printf("%-30s %6zu %9.3f %9.3f %9s %9s %10.3f %9.3f\n", row.name.c_str(), row.pieces,
                    row.today, row.outlines, best.c_str(), share.c_str(), row.todaySeconds,
                    row.outlineSeconds);
    }
    return 0;
}
