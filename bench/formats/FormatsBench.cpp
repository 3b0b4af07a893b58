// Reading a 1,000,000-facet torus as 3MF and as OBJ, against baselines measured in the same run:
// our load of the same mesh as binary STL and, where Debian's lib3mf is installed, that
// library's read of the same 3MF (its facets gathered into the same triangles as ours).
// Counters:
//   ratio_3mf_to_stl        our 3MF read time / our STL load time
//   ratio_obj_to_stl        our OBJ read time / our STL load time
//   ratio_lib3mf_to_us      lib3mf's read time / our 3MF read time (above 1: we are faster)
//   heap_3mf_per_mesh       peak heap of our 3MF read / bytes of the facets it gives
//   heap_lib3mf_per_mesh    the same for lib3mf's read
//   write_3mf_s             our 3MF write of the same mesh (once, outside the loop)
#include <fileio/ZEMRPrintMode.h>
#include <formats/ModelReaders.h>
#include <formats/ThreeMfWriter.h>

#include <benchmark/benchmark.h>
#include <support/CountingHeap.h>
#include <support/ScratchFolder.h>
#include <support/TorusMesh.h>

#include <cstdio>
#include <string>
#include <vector>

#ifdef ZEMR_BENCH_WITH_LIB3MF
#include <Model/COM/NMR_DLLInterfaces.h>
#endif

namespace {

using ZEMRBench::Clock;

const formats::BedSize kPlatform{200, 200};

// The torus as binary STL, 3MF and OBJ, made once and removed at exit.
struct TorusFiles {
    ZEMRBench::ScratchFolder folder{"zemr-formats-bench"};
    std::string stl = folder.File("torus.stl");
    std::string threeMf = folder.File("torus.3mf");
    std::string obj = folder.File("torus.obj");
    double writeSeconds = 0;
    bool made = false;

    TorusFiles() {
        const std::vector<Triangle> triangles = ZEMRBench::TorusMesh();
        ZEMRGePrint mesh;
        mesh.SetGePrint(triangles);
        std::string why;
        const auto start = Clock::now();
        const bool written = formats::Write3mf(threeMf, {{"torus", &triangles}}, kPlatform, why);
        writeSeconds = ZEMRBench::SecondsSince(start);
        made = written && ZEMRPrintMode::GetLoadModeObject()->SaveStl(stl, mesh) == 1 && WriteObj();
    }

    // The same facets as OBJ, vertices shared through the 3MF's own numbering.
    bool WriteObj() const {
        const formats::ModelFileRead read = formats::Read3mf(threeMf, "torus.3mf", {0, 0});
        std::FILE* file = std::fopen(obj.c_str(), "wb");
        if (file == nullptr || !read.Ok()) {
            return false;
        }
        // Corners as the ring and tube steps make them: every facet's own three vertices.
        std::size_t vertex = 0;
        for (const Triangle& t : read.models[0].facets) {
            for (const ZEMRGePoint3d& v : t.vertex) {
                std::fprintf(file, "v %.9g %.9g %.9g\n", v.x, v.y, v.z);
            }
            std::fprintf(file, "f %zu %zu %zu\n", vertex + 1, vertex + 2, vertex + 3);
            vertex += 3;
        }
        return std::fclose(file) == 0;
    }
};

TorusFiles& Files() {
    static TorusFiles files;
    return files;
}

#ifdef ZEMR_BENCH_WITH_LIB3MF
// lib3mf's read of the file into triangles like ours: each build item's mesh, transformed.
bool ReadWithLib3mf(const std::string& path, std::vector<Triangle>& out) {
    using namespace NMR;
    PLib3MFModel* model = nullptr;
    if (lib3mf_createmodel(&model) != 0) {
        return false;
    }
    PLib3MFModelReader* reader = nullptr;
    bool ok = lib3mf_model_queryreader(model, "3mf", &reader) == 0 &&
              lib3mf_reader_readfromfileutf8(reader, path.c_str()) == 0;
    PLib3MFModelBuildItemIterator* items = nullptr;
    ok = ok && lib3mf_model_getbuilditems(model, &items) == 0;
    BOOL more = 0;
    while (ok && lib3mf_builditemiterator_movenext(items, &more) == 0 && more) {
        PLib3MFModelBuildItem* item = nullptr;
        PLib3MFModelObjectResource* object = nullptr;
        MODELTRANSFORM transform;
        BOOL isMesh = 0;
        DWORD vertexCount = 0;
        DWORD triangleCount = 0;
        ok = lib3mf_builditemiterator_getcurrent(items, &item) == 0 &&
             lib3mf_builditem_getobjectresource(item, &object) == 0 &&
             lib3mf_builditem_getobjecttransform(item, &transform) == 0 &&
             lib3mf_object_ismeshobject(object, &isMesh) == 0 && isMesh &&
             lib3mf_meshobject_getvertexcount(object, &vertexCount) == 0 &&
             lib3mf_meshobject_gettrianglecount(object, &triangleCount) == 0;
        std::vector<MODELMESHVERTEX> vertices(vertexCount);
        std::vector<MODELMESHTRIANGLE> triangles(triangleCount);
        ok = ok &&
             lib3mf_meshobject_getvertices(object, vertices.data(), vertexCount, nullptr) == 0 &&
             lib3mf_meshobject_gettriangleindices(object, triangles.data(), triangleCount,
                                                  nullptr) == 0;
        const auto& f = transform.m_fFields;
        for (const MODELMESHTRIANGLE& t : triangles) {
            Triangle facet;
            for (int k = 0; k < 3 && ok; ++k) {
                const float* p = vertices[t.m_nIndices[k]].m_fPosition;
                facet.vertex[k].x = f[0][0] * p[0] + f[0][1] * p[1] + f[0][2] * p[2] + f[0][3];
                facet.vertex[k].y = f[1][0] * p[0] + f[1][1] * p[1] + f[1][2] * p[2] + f[1][3];
                facet.vertex[k].z = f[2][0] * p[0] + f[2][1] * p[1] + f[2][2] * p[2] + f[2][3];
            }
            out.push_back(facet);
        }
        if (object != nullptr) {
            lib3mf_release(object);
        }
        if (item != nullptr) {
            lib3mf_release(item);
        }
    }
    if (items != nullptr) {
        lib3mf_release(items);
    }
    if (reader != nullptr) {
        lib3mf_release(reader);
    }
    lib3mf_release(model);
    return ok;
}
#endif

void BM_Read(benchmark::State& state) {
    TorusFiles& files = Files();
    if (!files.made) {
        state.SkipWithError("the torus files could not be made");
        return;
    }
    double stlTotal = 0;
    double threeMfTotal = 0;
    double objTotal = 0;
    double heap3mf = 0;
    std::size_t facets = 0;
#ifdef ZEMR_BENCH_WITH_LIB3MF
    double lib3mfTotal = 0;
    double heapLib3mf = 0;
#endif
    for (auto _ : state) {
        ZEMRGePrint mesh;
        auto start = Clock::now();
        if (ZEMRPrintMode::GetLoadModeObject()->LoadStl(files.stl, mesh) != 1) {
            state.SkipWithError("STL load failed");
            return;
        }
        stlTotal += ZEMRBench::SecondsSince(start);
        facets = mesh.GetGePrint().size();
        mesh = ZEMRGePrint();

        std::size_t before = ZEMRBench::StartHeapPeak();
        start = Clock::now();
        formats::ModelFileRead read = formats::Read3mf(files.threeMf, "torus.3mf", kPlatform);
        threeMfTotal += ZEMRBench::SecondsSince(start);
        heap3mf = std::max(heap3mf, static_cast<double>(ZEMRBench::PeakHeapBytes() - before));
        if (!read.Ok() || read.models[0].facets.size() != facets) {
            state.SkipWithError("the 3MF read gave another mesh");
            return;
        }
        read = formats::ModelFileRead();

        start = Clock::now();
        read = formats::ReadObj(files.obj, "torus.obj");
        objTotal += ZEMRBench::SecondsSince(start);
        if (!read.Ok() || read.models[0].facets.size() != facets) {
            state.SkipWithError("the OBJ read gave another mesh");
            return;
        }
        read = formats::ModelFileRead();

#ifdef ZEMR_BENCH_WITH_LIB3MF
        std::vector<Triangle> theirs;
        before = ZEMRBench::StartHeapPeak();
        start = Clock::now();
        const bool ok = ReadWithLib3mf(files.threeMf, theirs);
        lib3mfTotal += ZEMRBench::SecondsSince(start);
        heapLib3mf = std::max(heapLib3mf, static_cast<double>(ZEMRBench::PeakHeapBytes() - before));
        if (!ok || theirs.size() != facets) {
            state.SkipWithError("lib3mf read another mesh");
            return;
        }
#endif
    }
    const double iterations = static_cast<double>(state.iterations());
    const double meshBytes = static_cast<double>(facets * sizeof(Triangle));
    state.counters["facets"] = static_cast<double>(facets);
    state.counters["stl_s"] = stlTotal / iterations;
    state.counters["3mf_s"] = threeMfTotal / iterations;
    state.counters["obj_s"] = objTotal / iterations;
    state.counters["ratio_3mf_to_stl"] = threeMfTotal / stlTotal;
    state.counters["ratio_obj_to_stl"] = objTotal / stlTotal;
    state.counters["heap_3mf_per_mesh"] = heap3mf / meshBytes;
    state.counters["write_3mf_s"] = files.writeSeconds;
#ifdef ZEMR_BENCH_WITH_LIB3MF
    state.counters["lib3mf_s"] = lib3mfTotal / iterations;
    state.counters["ratio_lib3mf_to_us"] = lib3mfTotal / threeMfTotal;
    state.counters["heap_lib3mf_per_mesh"] = heapLib3mf / meshBytes;
#endif
}

BENCHMARK(BM_Read)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
