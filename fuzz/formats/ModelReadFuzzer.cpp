// The 3MF and OBJ readers on any input. The first byte says what the rest is: 0 a whole archive,
// 1 the model part of an archive made around it (so that the XML is reached past the archive's
// checksums), 2 an OBJ. The sniffer sees every input too. A read either gives models whose
// vertices are finite, within the limit, with unit or zero normals, and that write and read
// back the same; or it gives no model and says why.
#include "ZipBuilder.h"

#include <formats/FileKind.h>
#include <formats/ModelReaders.h>
#include <formats/ReadLimits.h>
#include <formats/ThreeMfWriter.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t kRoundTripFacets = 20000;
const formats::BedSize kBed{200, 180};

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// A stored archive of the relationships and the model part.
std::string ArchiveAround(std::string_view model) {
    const std::string rels =
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/"
        "2006/relationships\"><Relationship Target=\"/3D/3dmodel.model\" Id=\"r\" Type=\"http://"
        "schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel\"/></Relationships>";
    return zipfixture::Archive({zipfixture::Stored("_rels/.rels", rels),
                                zipfixture::Stored("3D/3dmodel.model", std::string(model))});
}

void CheckModels(const formats::ModelFileRead& read) {
    if (!read.Ok()) {
        Check(read.models.empty() && !read.why.empty());
        return;
    }
    Check(!read.models.empty() && read.why.empty());
    std::size_t facets = 0;
    for (const formats::ReadModel& model : read.models) {
        Check(!model.name.empty());
        facets += model.facets.size();
        for (const Triangle& t : model.facets) {
            for (const ZEMRGePoint3d& v : t.vertex) {
                for (const double c : {v.x, v.y, v.z}) {
                    Check(std::abs(c) <= formats::kMaxCoordinate);
                }
            }
            const double length =
                t.normal.x * t.normal.x + t.normal.y * t.normal.y + t.normal.z * t.normal.z;
            Check(length == 0 || std::abs(length - 1) < 1e-9);
        }
    }
    Check(facets <= formats::kMaxFacets);
    if (facets == 0 || facets > kRoundTripFacets) {
        return;
    }
    std::vector<formats::ModelToWrite> models;
    for (const formats::ReadModel& model : read.models) {
        if (!model.facets.empty()) {
            models.push_back({model.name, &model.facets});
        }
    }
    std::string bytes;
    std::string why;
    Check(formats::Build3mf(models, kBed, bytes, why));
    const formats::ModelFileRead back =
        formats::ReadModelBytes(bytes, formats::ModelFormat::ThreeMf, "back.3mf", kBed);
    Check(back.Ok() && back.models.size() == models.size());
    for (std::size_t m = 0; m < models.size(); ++m) {
        const std::vector<Triangle>& before = *models[m].facets;
        const std::vector<Triangle>& after = back.models[m].facets;
        Check(before.size() == after.size());
        for (std::size_t i = 0; i < before.size(); ++i) {
            for (int k = 0; k < 3; ++k) {
                Check(static_cast<float>(before[i].vertex[k].x) ==
                      static_cast<float>(after[i].vertex[k].x));
                Check(static_cast<float>(before[i].vertex[k].y) ==
                      static_cast<float>(after[i].vertex[k].y));
                Check(static_cast<float>(before[i].vertex[k].z) ==
                      static_cast<float>(after[i].vertex[k].z));
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const formats::FileKind kind = formats::SniffFileKind(input, input.size(), input);
    Check(formats::FileKindName(kind) != nullptr);
    switch (data[0] % 3) {
    case 0:
        CheckModels(
            formats::ReadModelBytes(input, formats::ModelFormat::ThreeMf, "fuzz.3mf", kBed));
        break;
    case 1: {
        const std::string archive = ArchiveAround(input);
        Check(formats::SniffFileKind(archive, archive.size(), archive) ==
              formats::FileKind::ThreeMf);
        CheckModels(
            formats::ReadModelBytes(archive, formats::ModelFormat::ThreeMf, "fuzz.3mf", kBed));
        break;
    }
    default:
        CheckModels(formats::ReadModelBytes(input, formats::ModelFormat::Obj, "fuzz.obj", kBed));
        break;
    }
    return 0;
}
