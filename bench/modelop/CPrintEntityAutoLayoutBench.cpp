// The arrangement of many mixed models (blocks, bars, cylinders), against the row
// arrangement it replaced, timed in the same iteration on the same models, and against the
// time allowed for it.
#include "ArrangementSets.h"

#include <entitydb/ZEMRDatabase.h>
#include <modelop/CPrintEntityAutoLayout.h>

#include <geometry/ZEMRGeTolerance.h>

#include <benchmark/benchmark.h>
#include <support/ScratchFolder.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using ZEMRBench::Clock;
using ZEMRBench::SecondsSince;

std::vector<ZEMRGePrint> Models(int count) {
    std::vector<ZEMRGePrint> models;
    for (int i = 0; i < count; ++i) {
        // Sizes run from 4 to 14. As 7 and 11 share no factor, 11 models in a row get 11 different
        // sizes, and with three kinds the pattern repeats after 33. For example, i = 1 gives size
        // 11 and a 33 x 3 x 2 bar.
        const double size = 4.0 + (i * 7 % 11);
        switch (i % 3) {
        case 0:
            models.push_back(arrangement::Block(size, size * 0.6, 5));
            break;
        case 1:
            models.push_back(arrangement::Block(size * 3, 3, 2));
            break;
        default:
            models.push_back(arrangement::Cylinder(size, 8));
        }
    }
    return models;
}

void Fill(const std::vector<ZEMRGePrint>& models) {
    ZEMDBEntityDatabase* db = ZEMDBEntityDatabase::GetInterFace();
    // Both arrangements move the entities they find, so the database is emptied and filled anew
    // before each; otherwise the second would start from the first one's result.
    db->RemoveAll();
    for (std::size_t i = 0; i < models.size(); ++i) {
        db->AddPrint("model" + std::to_string(i), models[i]);
    }
}

// The row arrangement: each model turned to its smallest footprint box with the longer side
// along X, rows filled widest first while they stay below the width limit, rows one behind
// the other, moved into place.
void ArrangeInRows(double spacing) {
    std::vector<ZEMRDBEntity*> entities;
    ZEMDBEntityDatabase::GetInterFace()->FindEntity(ZEMDBEntityDatabase::kPrintEntities, entities);
    const ZEMRPlatformSize platform = ZEMDBEntityDatabase::GetPlatformSize();
    const double limit = platform.width - 2 * CPrintEntityAutoLayout::kPlatformMargin;
    struct Info {
        ZEMRDBEntity* entity;
        double w, d;
    };
    std::vector<Info> infos;
    for (ZEMRDBEntity* entity : entities) {
        BoxPoint box;
        // The cast holds because the query above asked for print entities only.
        static_cast<ZEMRDBPrint*>(entity)->GetPrint().ProjectionSurroundBox(box);
        const ZEMRGePoint3d& c0 = box.corner[0];
        // Turns the edge from corner 0 to corner 1 onto the X axis: an edge along (3, 4) lies at
        // 53.13 degrees, so the turn is -53.13.
        double turn = -std::atan2(box.corner[1].y - c0.y, box.corner[1].x - c0.x) * 180.0 / kPi;
        if (box.corner[0].DistanceTo(box.corner[3]) > box.corner[0].DistanceTo(box.corner[1])) {
            // The edge from corner 0 to corner 3 is the longer one. After the first turn it would
            // lie along Y, so a further quarter turn brings it onto X.
            turn += 90.0;
        }
        // The middle of the diagonal from corner 0 to corner 2, so the model turns about the
        // centre of its footprint.
        const ZEMRGePoint3d centre((c0.x + box.corner[2].x) * 0.5, (c0.y + box.corner[2].y) * 0.5,
                                   c0.z);
        entity->RotateBy(turn, ZEMRGeVector3d(0, 0, 1), centre);
        ZEMRGePoint3d min, max;
        // Measured after the turn, since width and depth along the axes depend on it.
        entity->GetMinMaxPoint(min, max);
        infos.push_back({entity, max.x - min.x, max.y - min.y});
    }
    // Stable, so models of equal width keep the order in which the database returned them.
    std::stable_sort(infos.begin(), infos.end(),
                     [](const Info& a, const Info& b) { return a.w > b.w; });
    double x = 0, y = 0, rowWidth = 0, rowDepth = 0;
    for (const Info& info : infos) {
        // A sum that just reaches the limit already starts a new row: with a limit of 200 and a
        // spacing of 5, a row of 150 does not take a model of 45. The test for rowWidth > 0 lets a
        // model wider than the limit stand first in a row without leaving an empty one before it.
        if (rowWidth > 0 && rowWidth + spacing + info.w >= limit) {
            y += rowDepth + spacing;
            x = rowWidth = rowDepth = 0;
        }
        ZEMRGePoint3d min, max;
        info.entity->GetMinMaxPoint(min, max);
        // Brings the model's lowest corner to the free place in the row, with its underside at
        // height 0.
        info.entity->Move(min, ZEMRGePoint3d(x, y, 0));
        x += info.w + spacing;
        // x already includes the gap for the next model, and the row width must not: widths 30 and
        // 20 with a spacing of 5 give x = 60 and a row width of 55.
        rowWidth = x - spacing;
        rowDepth = std::max(rowDepth, info.d);
    }
}

void BM_ArrangeMixedModels(benchmark::State& state) {
    const std::vector<ZEMRGePrint> models = Models(static_cast<int>(state.range(0)));
    double rows = 0.0;
    double packed = 0.0;
    for (auto _ : state) {
        // Filling happens before each clock starts, so copying the models into the database counts
        // for neither side.
        Fill(models);
        auto start = Clock::now();
        ArrangeInRows(CPrintEntityAutoLayout::kModelSpacing);
        rows += SecondsSince(start);
        Fill(models);
        start = Clock::now();
        CPrintEntityAutoLayout layout;
        layout.AutoLayout();
        const double seconds = SecondsSince(start);
        packed += seconds;
        // Hands the library the packed arrangement's time alone; the row arrangement and the
        // filling stay out of the reported time.
        state.SetIterationTime(seconds);
    }
    state.counters["rows_s"] = benchmark::Counter(rows, benchmark::Counter::kAvgIterations);
    state.counters["packed_s"] = benchmark::Counter(packed, benchmark::Counter::kAvgIterations);
    state.counters["ratio_to_rows"] = packed / rows;
    // The time allowed: 1 s for 200 models, 10 s for 1,000; at most 1 meets it.
    const double allowed = state.range(0) <= 200 ? 1.0 : 10.0;
    // The average per iteration: 200 models arranged in 0.4 s give 0.4, and 1,000 models in 4 s
    // give the same.
    state.counters["share_of_allowed"] =
        benchmark::Counter(packed / allowed, benchmark::Counter::kAvgIterations);
    // The database is shared by the whole process, so it is left empty for the next model count.
    ZEMDBEntityDatabase::GetInterFace()->RemoveAll();
}

// UseManualTime makes the library use the time set in the loop. Without it, the row arrangement
// and both fillings would be counted too.
BENCHMARK(BM_ArrangeMixedModels)
    ->Arg(200)
    ->Arg(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

BENCHMARK_MAIN();
