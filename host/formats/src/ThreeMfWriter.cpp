#include <formats/ThreeMfWriter.h>

#include "ThreeMfModelXml.h"

#include <fileio/ZEMRStlProgress.h>
#include <platform/File.h>

#include <zip.h>

#include <memory>

namespace formats {

namespace {

// Fast deflate: a plate's mesh text packs nearly as small at level 1 as at 9, many times faster.
constexpr zip_uint32_t kDeflateLevel = 1;

constexpr std::string_view kContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">\n"
    " <Default Extension=\"rels\" "
    "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>\n"
    " <Default Extension=\"model\" "
    "ContentType=\"application/vnd.ms-package.3dmanufacturing-3dmodel+xml\"/>\n"
    "</Types>\n";

constexpr std::string_view kRelationships =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">\n"
    " <Relationship Target=\"/3D/3dmodel.model\" Id=\"rel0\" "
    "Type=\"http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel\"/>\n"
    "</Relationships>\n";

struct SourceFree {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};

// Adds bytes (kept alive by the caller until the archive is closed) as the entry name.
bool AddEntry(zip_t* archive, const char* name, std::string_view bytes, std::string& why) {
    zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
    const zip_int64_t index =
        source == nullptr ? -1 : zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        if (source != nullptr) {
            zip_source_free(source);
        }
        why = std::string("cannot add ") + name +
              " to the archive: " + zip_error_strerror(zip_get_error(archive));
        return false;
    }
    if (zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE,
                                 kDeflateLevel) != 0) {
        why =
            std::string("cannot pack ") + name + ": " + zip_error_strerror(zip_get_error(archive));
        return false;
    }
    return true;
}

// Packs the three parts into bytes, in memory.
bool Pack(std::string_view model, std::string& bytes, std::string& why) {
    zip_error_t error;
    zip_error_init(&error);
    const std::unique_ptr<zip_source_t, SourceFree> buffer(
        zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!buffer) {
        why = std::string("cannot make the archive: ") + zip_error_strerror(&error);
        zip_error_fini(&error);
        return false;
    }
    // The buffer outlives the archive, which would otherwise free it on closing.
    zip_source_keep(buffer.get());
    zip_t* archive = zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        why = std::string("cannot make the archive: ") + zip_error_strerror(&error);
        zip_error_fini(&error);
        return false;
    }
    zip_error_fini(&error);
    if (!AddEntry(archive, "[Content_Types].xml", kContentTypes, why) ||
        !AddEntry(archive, "_rels/.rels", kRelationships, why) ||
        !AddEntry(archive, "3D/3dmodel.model", model, why)) {
        zip_discard(archive);
        return false;
    }
    if (zip_close(archive) != 0) {
        why = std::string("cannot pack the archive: ") + zip_error_strerror(zip_get_error(archive));
        zip_discard(archive);
        return false;
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_source_stat(buffer.get(), &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0 ||
        zip_source_open(buffer.get()) != 0) {
        why = "cannot read the packed archive back";
        return false;
    }
    bytes.resize(static_cast<std::size_t>(stat.size));
    const zip_int64_t got = zip_source_read(buffer.get(), bytes.data(), bytes.size());
    zip_source_close(buffer.get());
    if (got != static_cast<zip_int64_t>(bytes.size())) {
        why = "cannot read the packed archive back";
        return false;
    }
    return true;
}

bool Build(const std::vector<ModelToWrite>& models, const BedSize& bed, std::string& bytes,
           std::string& why, ZEMRStlProgress* progress) {
    why = UnwritableWhy(models);
    if (!why.empty()) {
        return false;
    }
    std::uint64_t total = 0;
    for (const ModelToWrite& model : models) {
        total += model.facets->size();
    }
    if (progress != nullptr) {
        progress->Written(0, total);
    }
    std::uint64_t shown = 0;
    const auto written = [&](std::uint64_t done) {
        // The total is told once the file is written.
        const std::uint64_t value = std::min(done, total - 1);
        if (progress != nullptr && value > shown) {
            shown = value;
            progress->Written(value, total);
        }
    };
    try {
        std::string model;
        AppendModelPart(models, bed, model, written);
        return Pack(model, bytes, why);
    } catch (const std::bad_alloc&) {
        why = "too little memory to write the 3MF";
        return false;
    }
}

} // namespace

bool Build3mf(const std::vector<ModelToWrite>& models, const BedSize& bed, std::string& bytes,
              std::string& why) {
    return Build(models, bed, bytes, why, nullptr);
}

bool Write3mf(const std::string& path, const std::vector<ModelToWrite>& models, const BedSize& bed,
              std::string& why, ZEMRStlProgress* progress) {
    std::string bytes;
    if (!Build(models, bed, bytes, why, progress)) {
        return false;
    }
    const platform::FileResult result = platform::SafeReplace(path, bytes);
    if (!result.Ok()) {
        why = result.reason;
        return false;
    }
    if (progress != nullptr) {
        for (const std::string& note : result.notes) {
            progress->Noted(note);
        }
        std::uint64_t total = 0;
        for (const ModelToWrite& model : models) {
            total += model.facets->size();
        }
        progress->Written(total, total);
    }
    why.clear();
    return true;
}

} // namespace formats
