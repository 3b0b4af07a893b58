#include <modelop/ZEMRModelEdit.h>
#include <modelop/ZEMRModelTolerances.h>
#include <modelop/ZEMRTextConversion.h>

#include <entitydb/ZEMDBEntityDatabase.h>
#include <entitydb/ZEMRDBEntityReset.h>
#include <fileio/ZEMRPrintMode.h>
#include <fileio/ZEMRStlProgress.h>
#include <platform/Module.h>

#include <algorithm>
#include <cstddef>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// The print entities of the database, in its order.
std::vector<ZEMRDBPrint*> PrintEntities() {
    std::vector<ZEMRDBEntity*> entities;
    ZEMDBEntityDatabase::GetInterFace()->FindEntity(ZEMDBEntityDatabase::kPrintEntities, entities);
    std::vector<ZEMRDBPrint*> prints;
    prints.reserve(entities.size());
    // FindEntity has already kept the print entities alone.
    for (ZEMRDBEntity* entity : entities) {
        prints.push_back(static_cast<ZEMRDBPrint*>(entity));
    }
    return prints;
}

// True when some vertex of the two meshes, taken in order, lies farther apart
// than the tolerance, or when their facet counts differ.
bool MeshChanged(const std::vector<Triangle>& current, const std::vector<Triangle>& stored) {
    if (current.size() != stored.size()) {
        return true;
    }
    const double limit = ZEMRCAD::kChangedTolerance * ZEMRCAD::kChangedTolerance;
    for (std::size_t i = 0; i < current.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            const ZEMRGePoint3d& a = current[i].vertex[k];
            const ZEMRGePoint3d& b = stored[i].vertex[k];
            const double dx = a.x - b.x;
            const double dy = a.y - b.y;
            const double dz = a.z - b.z;
            // Written so that a NaN coordinate counts as changed.
            if (!(dx * dx + dy * dy + dz * dz <= limit)) {
                return true;
            }
        }
    }
    return false;
}

// Stores every model's mesh and saves them merged; the steps of a merge that
// may run out of memory.
int MergeAndSave(const std::vector<ZEMRDBPrint*>& prints, std::size_t total, const CString& path,
                 std::string& why, ZEMRStlProgress& progress) {
    ZEMRDBEntityReset* store = ZEMRDBEntityReset::getInstance();

    // Each model's triangles are copied twice: into the reset store (the copy
    // moved in) and into the merged mesh, which is then handed on as it is.
    std::vector<Triangle> triangles;
    triangles.reserve(total);
    for (ZEMRDBPrint* print : prints) {
        ZEMRGePrint copy = print->GetPrint();
        const std::vector<Triangle>& own = copy.GetGePrint();
        triangles.insert(triangles.end(), own.begin(), own.end());
        store->Add(print->GetEventId(), std::move(copy));
    }

    ZEMRGePrint merged;
    merged.SetGePrint(std::move(triangles));
    if (ZEMRPrintMode::GetLoadModeObject()->SaveStl(ZEMRCAD::WideCharToMultiByte_ZEMR(path), merged,
                                                    why, progress) == 0) {
        // A model file that was not written must not count as saved.
        store->RemoveAll();
        return 0;
    }
    return 1;
}

} // namespace

int ZEMRModelEdit::MergePrintModel(CString path) {
    std::string why;
    return MergePrintModel(std::move(path), why);
}

int ZEMRModelEdit::MergePrintModel(CString path, std::string& why) {
    ZEMRStlProgress silent;
    return MergePrintModel(std::move(path), why, silent);
}

int ZEMRModelEdit::MergePrintModel(CString path, std::string& why, ZEMRStlProgress& progress) {
    return MergePrints(PrintEntities(), path, why, progress);
}

int ZEMRModelEdit::MergePrintModel(CString path, const std::vector<int>& ids, std::string& why,
                                   ZEMRStlProgress& progress) {
    std::vector<ZEMRDBPrint*> prints = PrintEntities();
    prints.erase(std::remove_if(prints.begin(), prints.end(),
                                [&ids](const ZEMRDBPrint* print) {
                                    return std::find(ids.begin(), ids.end(), print->GetEventId()) ==
                                           ids.end();
                                }),
                 prints.end());
    return MergePrints(prints, path, why, progress);
}

int ZEMRModelEdit::MergePrints(const std::vector<ZEMRDBPrint*>& prints, const CString& path,
                               std::string& why, ZEMRStlProgress& progress) {
    why.clear();
    ZEMRDBEntityReset* store = ZEMRDBEntityReset::getInstance();
    store->RemoveAll();
    if (prints.empty()) {
        why = "there is no model to merge";
        return 0;
    }
    std::size_t total = 0;
    for (ZEMRDBPrint* print : prints) {
        total += print->GetPrint().GetGePrint().size();
    }
    try {
        return MergeAndSave(prints, total, path, why, progress);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    // Out of memory: nothing counts as saved.
    store->RemoveAll();
    why = "there is not enough memory to merge " + std::to_string(total) + " facets";
    return 0;
}

void ZEMRModelEdit::SaveModel() {
    std::string why;
    SaveModel(why);
}

int ZEMRModelEdit::SaveModel(std::string& why) {
    why.clear();
    CString path;
    int count = 0;
    GetPrintModelPathAndCount(path, count);
    if (count == 0) {
        return 1;
    }
    return MergePrintModel(path, why);
}

int ZEMRModelEdit::IsModelNeedSaving() {
    ZEMRDBEntityReset* store = ZEMRDBEntityReset::getInstance();
    // One stored copy at a time; its storage is reused for the next model.
    ZEMRGePrint stored;
    for (ZEMRDBPrint* print : PrintEntities()) {
        // An id the store lacks leaves the mesh empty, so a model added since
        // the merge counts as changed unless it has no facets.
        stored.GetGePrint().clear();
        store->GetGePrint(print->GetEventId(), stored);
        if (MeshChanged(print->GetPrint().GetGePrint(), stored.GetGePrint())) {
            return 1;
        }
    }
    return 0;
}

int ZEMRModelEdit::GetPrintModelPathAndCount(CString& path, int& count) {
    const std::vector<ZEMRDBPrint*> prints = PrintEntities();
    count = static_cast<int>(prints.size());
    if (prints.empty()) {
        return 0;
    }
    if (prints.size() == 1) {
        path = ZEMRCAD::MultiByteToWideChar_ZEMR(prints.front()->GetName());
        return 1;
    }
    path = ZEMRCAD::getFileDirPath() + platform::FixedFileName(platform::FixedFile::PrintModel);
    return 1;
}

int ZEMRModelEdit::GetPrintModelNumber() {
    return static_cast<int>(PrintEntities().size());
}

CString ZEMRModelEdit::GetModelPath() {
    if constexpr (platform::kPathSeparator == u'\\') {
        return CString(u"C:\\LumoraData\\ScratchModel.stl");
    } else {
        return CString(u"/var/tmp/LumoraData/ScratchModel.stl");
    }
}

CString ZEMRModelEdit::GetModelGCodePath() {
    if constexpr (platform::kPathSeparator == u'\\') {
        return CString(u"C:\\LumoraData\\ScratchModel.gcode");
    } else {
        return CString(u"/var/tmp/LumoraData/ScratchModel.gcode");
    }
}
