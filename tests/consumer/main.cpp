// Uses one service of each library the way a program outside the project
// would: build a mesh, move it, save and reload it as STL, convert text and
// check print values. Exits non-zero, naming the step, when a result is wrong.
#include <common/ZEMRCommon.h>
#include <entitydb/ZEMRDatabase.h>
#include <fileio/ZEMRFileIO.h>
#include <geometry/ZEMRGeometry.h>
#include <modelop/ZEMRModelOperation.h>
#include <platform/ZEMRPlatform.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

int Fail(const char* step) {
    std::fprintf(stderr, "zemr-consumer: %s\n", step);
    return 1;
}

// The tolerance is absolute, which suits the small whole numbers compared here: 5, 10 and 20 come
// through a single-precision STL file unchanged.
bool Near(double a, double b) {
    return std::fabs(a - b) < 1e-9;
}

} // namespace

int main() {
    Triangle facet;
    facet.vertex[0] = ZEMRGePoint3d(0, 0, 0);
    facet.vertex[1] = ZEMRGePoint3d(10, 0, 0);
    facet.vertex[2] = ZEMRGePoint3d(0, 20, 0);
    facet.normal = ZEMRGeVector3d(0, 0, 1);
    ZEMRGePrint mesh;
    mesh.SetGePrint(std::vector<Triangle>{facet});
    ZEMRGeVector3d up(0, 0, 1);
    mesh.Move(up, 5);

    // The clock's tick count in the name keeps runs at different moments from sharing a directory.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("zemr-consumer-" +
         std::to_string(std::filesystem::file_time_type::clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "model.stl").string();
    ZEMRGePrint loaded;
    const int saved = ZEMRPrintMode::GetLoadModeObject()->SaveStl(file, mesh);
    const int read = ZEMRPrintMode::GetLoadModeObject()->LoadStl(file, loaded);
    // Both results are held in variables and the mesh is in memory by now, so the directory can go
    // before the checks and a failed step leaves nothing behind.
    std::filesystem::remove_all(dir);
    if (saved != 1 || read != 1) {
        return Fail("STL save and load");
    }
    ZEMRGePoint3d lower;
    ZEMRGePoint3d upper;
    // The facet was built at z = 0 and moved 5 along up, so a lower z of 5 shows that the moved
    // mesh was saved, not the original.
    loaded.GetMinMaxPoint(lower, upper);
    if (loaded.GetGePrint().size() != 1 || !Near(lower.z, 5) || !Near(upper.x, 10) ||
        !Near(upper.y, 20)) {
        return Fail("mesh bounds after reload");
    }

    // The text is five UTF-8 bytes but four characters, because c3 bc together encode the one at
    // index 1. Converting back must give the same five bytes.
    const CString wide = ZEMRCAD::MultiByteToWideChar_ZEMR("d\xc3\xbcse");
    if (wide.GetLength() != 4 || wide.GetString()[1] != u'\u00fc' ||
        ZEMRCAD::WideCharToMultiByte_ZEMR(wide) != "d\xc3\xbcse") {
        return Fail("text conversion");
    }

    // The two calls differ in the second text alone, so 250 passing and 350 failing pins the
    // refusal on that value.
    if (ZEMRCAD::CheckPrintHeightandTemperature(CString(u"140"), CString(u"250"),
                                                CheckHeightAndTemperature) != 1 ||
        ZEMRCAD::CheckPrintHeightandTemperature(CString(u"140"), CString(u"350"),
                                                CheckHeightAndTemperature) != 0) {
        return Fail("print checks");
    }

    std::puts("zemr-consumer: all steps passed");
    return 0;
}
