// Merge and change check of many large models, each against one plain copy of
// all their triangles timed in the same iteration.
#include <modelop/ZEMRModelOperation.h>

#include <entitydb/ZEMRDatabase.h>
#include <fileio/ZEMRPrintMode.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kModels = 20;
constexpr int kFacetsPerModel = 200000;

// A wavy sheet of kFacetsPerModel facets.
ZEMRGePrint MakeSheet() {
    const int side = static_cast<int>(std::sqrt(kFacetsPerModel / 2.0));
    std::vector<Triangle> triangles;
    triangles.reserve(kFacetsPerModel);
    for (int i = 0; static_cast<int>(triangles.size()) < kFacetsPerModel; ++i) {
        const double x = (i % side) * 0.1;
        const int row = i / side;
        const double y = row * 0.1;
        const auto z = [](double u, double v) { return std::sin(u) * std::cos(v); };
        Triangle first;
        first.vertex[0].Set(x, y, z(x, y));
        first.vertex[1].Set(x + 0.1, y, z(x + 0.1, y));
        first.vertex[2].Set(x, y + 0.1, z(x, y + 0.1));
        first.normal.Set(0, 0, 1);
        triangles.push_back(first);
        Triangle second;
        second.vertex[0].Set(x + 0.1, y, z(x + 0.1, y));
        second.vertex[1].Set(x + 0.1, y + 0.1, z(x + 0.1, y + 0.1));
        second.vertex[2].Set(x, y + 0.1, z(x, y + 0.1));
        second.normal.Set(0, 0, 1);
        triangles.push_back(second);
    }
    ZEMRGePrint mesh;
    mesh.SetGePrint(std::move(triangles));
    return mesh;
}

// Fills the database with the models once per benchmark.
void FillDatabase() {
    ZEMDBEntityDatabase* db = ZEMDBEntityDatabase::GetInterFace();
    db->RemoveAll();
    const ZEMRGePrint sheet = MakeSheet();
    for (int i = 0; i < kModels; ++i) {
        const int id = db->AddPrint("model" + std::to_string(i), sheet);
        db->GetEntity(id)->Move(ZEMRGePoint3d(i * 5.0, 0.0, 0.0));
    }
}

// Seconds for one copy of every model's triangles. With keepAll the copies
// stay alive together, as a merge keeps them, so fresh memory is paid for;
// otherwise each copy is released before the next, which reuses warm memory.
// Releasing the copies is not timed.
double TimeOneCopy(bool keepAll) {
    std::vector<ZEMRDBEntity*> entities;
    ZEMDBEntityDatabase::GetInterFace()->FindEntity(ZEMDBEntityDatabase::kPrintEntities, entities);
    std::vector<std::vector<Triangle>> copies;
    copies.reserve(entities.size());
    double seconds = 0.0;
    for (ZEMRDBEntity* entity : entities) {
        if (!keepAll) {
            copies.clear();
        }
        const auto start = std::chrono::steady_clock::now();
        copies.emplace_back(static_cast<ZEMRDBPrint*>(entity)->GetPrint().GetGePrint());
        benchmark::DoNotOptimize(copies.back().data());
        benchmark::ClobberMemory();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    return seconds;
}

template <typename Operation>
void RunAgainstCopy(benchmark::State& state, Operation operation) {
    double copySeconds = 0.0;
    double warmCopySeconds = 0.0;
    double operationSeconds = 0.0;
    for (auto _ : state) {
        copySeconds += TimeOneCopy(true);
        warmCopySeconds += TimeOneCopy(false);
        const auto start = std::chrono::steady_clock::now();
        operation();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        operationSeconds += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["copy_ms"] =
        benchmark::Counter(copySeconds * 1000.0, benchmark::Counter::kAvgIterations);
    state.counters["warm_copy_ms"] =
        benchmark::Counter(warmCopySeconds * 1000.0, benchmark::Counter::kAvgIterations);
    state.counters["ratio_to_copy"] = operationSeconds / copySeconds;
    state.counters["ratio_to_warm_copy"] = operationSeconds / warmCopySeconds;
}

fs::path ScratchFile() {
    return fs::temp_directory_path() / "zemr-bench-merge.stl";
}

void Clear() {
    std::error_code ignored;
    fs::remove(ScratchFile(), ignored);
    ZEMDBEntityDatabase::GetInterFace()->RemoveAll();
    ZEMRDBEntityReset::getInstance()->RemoveAll();
}

// Fills the database and merges once; false when that merge fails.
bool FillAndMerge(const CString& path) {
    FillDatabase();
    return ZEMRModelEdit::GetModelEditObject()->MergePrintModel(path) == 1;
}

void BM_MergePrintModel(benchmark::State& state) {
    const std::string file = ScratchFile().string();
    const CString path = ZEMRCAD::MultiByteToWideChar_ZEMR(file.c_str());
    if (!FillAndMerge(path)) {
        state.SkipWithError("the merge could not write its file");
        Clear();
        return;
    }
    RunAgainstCopy(state, [&path] {
        benchmark::DoNotOptimize(ZEMRModelEdit::GetModelEditObject()->MergePrintModel(path));
    });
    Clear();
}

void BM_IsModelNeedSaving(benchmark::State& state) {
    const std::string file = ScratchFile().string();
    const CString path = ZEMRCAD::MultiByteToWideChar_ZEMR(file.c_str());
    if (!FillAndMerge(path) || ZEMRModelEdit::GetModelEditObject()->IsModelNeedSaving() != 0) {
        state.SkipWithError("the models count as changed right after the merge");
        Clear();
        return;
    }
    RunAgainstCopy(state, [] {
        // Nothing changed since the merge, so every vertex is compared.
        benchmark::DoNotOptimize(ZEMRModelEdit::GetModelEditObject()->IsModelNeedSaving());
    });
    Clear();
}

// The file write alone, of a mesh holding every model's triangles: the part
// of a merge that the STL writer and the file system cost.
void BM_SaveStlOfAllModels(benchmark::State& state) {
    FillDatabase();
    std::vector<ZEMRDBEntity*> entities;
    ZEMDBEntityDatabase::GetInterFace()->FindEntity(ZEMDBEntityDatabase::kPrintEntities, entities);
    std::vector<Triangle> triangles;
    for (ZEMRDBEntity* entity : entities) {
        const std::vector<Triangle>& own =
            static_cast<ZEMRDBPrint*>(entity)->GetPrint().GetGePrint();
        triangles.insert(triangles.end(), own.begin(), own.end());
    }
    ZEMRGePrint merged;
    merged.SetGePrint(std::move(triangles));
    const std::string file = ScratchFile().string();
    RunAgainstCopy(state, [&merged, &file] {
        if (ZEMRPrintMode::GetLoadModeObject()->SaveStl(file, merged) != 1) {
            std::abort();
        }
    });
    Clear();
}

} // namespace

BENCHMARK(BM_MergePrintModel)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SaveStlOfAllModels)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_IsModelNeedSaving)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
