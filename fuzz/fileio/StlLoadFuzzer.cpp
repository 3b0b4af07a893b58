// Loads each input as an STL file, ASCII or binary, and checks what a load promises.
#include "FuzzFile.h"

#include <fileio/ZEMRPrintMode.h>

#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = FuzzFilePath("zemr-fuzz-stl");
    if (!WriteFuzzFile(path, data, size)) {
        return 0;
    }
    ZEMRPrintMode* stl = ZEMRPrintMode::GetLoadModeObject();

    ZEMRGePrint mesh;
    Triangle marker{};
    marker.normal.x = 12345.0;
    mesh.SetGePrint(std::vector<Triangle>{marker});
    std::string why;
    const int loaded = stl->LoadStl(path, mesh, why);
    if (loaded != 0 && loaded != 1) {
        std::abort();
    }
    if (loaded == 0) {
        // A failure names its reason and leaves the mesh alone.
        if (why.empty() || mesh.GetGePrint().size() != 1 ||
            mesh.GetGePrint()[0].normal.x != 12345.0) {
            std::abort();
        }
        return 0;
    }
    if (!why.empty()) {
        std::abort();
    }
    // A binary load never yields more facets than the file has room for.
    if (mesh.GetGePrint().size() > size / 50 + 1) {
        std::abort();
    }
    return 0;
}
