#include "ThreeMfReader.h"

#include "NoCase.h"
#include "ReadProgress.h"
#include "ThreeMfModelPart.h"
#include "ThreeMfRelationships.h"

#include <formats/ReadLimits.h>

#include <cctype>
#include <cmath>
#include <memory>
#include <unordered_map>

namespace formats {

namespace {

// Counts the parts that are skipped: images and slicer metadata.
void CountSkippedParts(const std::vector<std::string>& names, IgnoredContent& ignored) {
    for (const std::string& name : names) {
        const std::string lower = Lower(name);
        if (lower.empty() || lower.back() == '/') {
            continue;
        }
        const bool image = EndsWithNoCase(lower, ".png") || EndsWithNoCase(lower, ".jpg") ||
                           EndsWithNoCase(lower, ".jpeg");
        if (image) {
            ++(lower.find("texture") != std::string::npos ? ignored.textures : ignored.thumbnails);
        } else if (lower.rfind("metadata/", 0) == 0) {
            ++ignored.metadata;
        }
    }
}

std::uint64_t ModelPartBytes(const ZipArchive& archive) {
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < archive.Names().size(); ++i) {
        if (EndsWithNoCase(archive.Names()[i], ".model")) {
            total += std::min(archive.StatedSize(static_cast<std::int64_t>(i)), kMaxPartBytes);
        }
    }
    return total;
}

// The model parts of an archive, read as references lead to them, and what their objects
// expand to.
class ThreeMfAssembly {
public:
    ThreeMfAssembly(const ZipArchive& archive, Failure& failure, IgnoredContent& ignored,
                    ReadProgress& progress)
        : m_archive(archive)
        , m_failure(failure)
        , m_ignored(ignored)
        , m_progress(progress) {}

    // Reads the start part and every part its references lead to.
    bool ReadParts(const std::string& start) {
        if (!ReadPart(start)) {
            return false;
        }
        for (std::size_t p = 0; p < m_parts.size(); ++p) {
            for (const ModelObject& object : m_parts[p]->objects) {
                for (const ObjectReference& component : object.components) {
                    if (!ReadPart(component.part)) {
                        return false;
                    }
                }
            }
            for (std::size_t i = 0; i < m_parts[p]->items.size(); ++i) {
                if (!ReadPart(m_parts[p]->items[i].part)) {
                    return false;
                }
            }
        }
        return true;
    }

    const ModelPart& Start() const { return *m_parts.front(); }

    // The facets the object gives with all its components; false on a missing object, a
    // cycle, nesting too deep or a bad transform.
    bool Count(const ObjectReference& reference, int depth, std::uint64_t& facets) {
        const ModelObject* object = Find(reference);
        if (object == nullptr || !CheckTransform(reference)) {
            return false;
        }
        if (depth > kMaxComponentDepth) {
            m_failure.Set(ReadProblem::ComponentsTooDeep,
                          "its components lie within each other deeper than " +
                              std::to_string(kMaxComponentDepth));
            return false;
        }
        State& state = m_states[object];
        if (state.visiting) {
            m_failure.Set(ReadProblem::ComponentCycle,
                          "object " + std::to_string(object->id) + " of " + reference.part +
                              " is made of itself through its components");
            return false;
        }
        if (!state.counted) {
            state.visiting = true;
            std::uint64_t sum = object->mesh.TriangleCount();
            for (const ObjectReference& component : object->components) {
                std::uint64_t inner = 0;
                if (!Count(component, depth + 1, inner)) {
                    return false;
                }
                if (inner > 0) {
                    state.filled.push_back(&component);
                }
                sum = std::min(sum + inner, kMaxFacets + 1);
            }
            state.visiting = false;
            state.counted = true;
            state.facets = sum;
        }
        facets = state.facets;
        return true;
    }

    // Appends the object's facets, moved by transform after its own components' transforms.
    // Components that give no facets are passed over: repeated, they would cost time for
    // nothing.
    bool Expand(const ObjectReference& reference, const Affine& transform,
                std::vector<Triangle>& out) {
        const ModelObject* object = Find(reference);
        if (!transform.IsFinite() || std::abs(transform.Determinant()) < kMinTransformDeterminant) {
            m_failure.Set(ReadProblem::BadTransform,
                          "the transforms leading to object " + std::to_string(object->id) +
                              " of " + reference.part + " are singular or not finite together");
            return false;
        }
        std::size_t bad = 0;
        if (!AppendTransformed(object->mesh, transform, kMaxCoordinate, out, bad)) {
            char limit[32];
            std::snprintf(limit, sizeof limit, "%g", kMaxCoordinate);
            m_failure.Set(ReadProblem::BadCoordinate,
                          "vertex " + std::to_string(bad) + " of object " +
                              std::to_string(object->id) + " lies beyond the limit of " + limit +
                              " mm from the platform, or is not finite");
            return false;
        }
        for (const ObjectReference* component : m_states[object].filled) {
            if (!Expand(*component, component->transform.Then(transform), out)) {
                return false;
            }
        }
        return true;
    }

    // The object the reference names; null with the failure set when there is none.
    const ModelObject* Find(const ObjectReference& reference) {
        const auto part = m_partIndex.find(Lower(reference.part));
        if (part != m_partIndex.end()) {
            const ModelPart& model = *m_parts[part->second];
            const auto object = model.objectIndex.find(reference.objectId);
            if (object != model.objectIndex.end()) {
                return &model.objects[object->second];
            }
        }
        m_failure.Set(ReadProblem::UnknownObject,
                      "line " + std::to_string(reference.line) + " names object " +
                          std::to_string(reference.objectId) + ", which " + reference.part +
                          " does not hold");
        return nullptr;
    }

private:
    struct State {
        bool visiting = false;
        bool counted = false;
        std::uint64_t facets = 0;
        std::vector<const ObjectReference*> filled; // the components that give facets
    };

    bool ReadPart(const std::string& entry) {
        const std::string key = Lower(entry);
        if (m_partIndex.count(key) != 0) {
            return true;
        }
        const std::int64_t index = m_archive.Find(entry);
        if (index < 0) {
            m_failure.Set(ReadProblem::UnknownObject,
                          "its model part " + entry + " is not in the archive");
            return false;
        }
        m_partIndex.emplace(key, m_parts.size());
        m_parts.push_back(std::make_unique<ModelPart>());
        return ReadModelPart(
            m_archive, index, *m_parts.back(), m_ignored,
            [this](std::uint64_t bytes) { m_progress.Add(bytes); }, m_failure);
    }

    bool CheckTransform(const ObjectReference& reference) {
        if (std::abs(reference.transform.Determinant()) < kMinTransformDeterminant) {
            m_failure.Set(ReadProblem::BadTransform, "the transform at line " +
                                                         std::to_string(reference.line) +
                                                         " is singular");
            return false;
        }
        return true;
    }

    const ZipArchive& m_archive;
    Failure& m_failure;
    IgnoredContent& m_ignored;
    ReadProgress& m_progress;
    std::vector<std::unique_ptr<ModelPart>> m_parts;
    std::unordered_map<std::string, std::size_t> m_partIndex;
    std::unordered_map<const ModelObject*, State> m_states;
};

} // namespace

void ReadThreeMfArchive(const ZipArchive& archive, const std::string& name, const BedSize& bed,
                        ZEMRStlProgress* progress, ModelFileRead& result) {
    result.format = ModelFormat::ThreeMf;
    Failure failure;
    std::string start;
    if (!FindStartPart(archive, start, failure)) {
        failure.Report(result);
        return;
    }
    CountSkippedParts(archive.Names(), result.ignored);
    ReadProgress told(progress, ModelPartBytes(archive));
    ThreeMfAssembly assembly(archive, failure, result.ignored, told);
    std::vector<ReadModel> models;
    const auto assemble = [&]() {
        if (!assembly.ReadParts(start)) {
            return;
        }
        const ModelPart& part = assembly.Start();
        if (part.items.empty()) {
            failure.Set(ReadProblem::NoModel, "it has no build item");
            return;
        }
        std::vector<std::uint64_t> counts(part.items.size());
        std::uint64_t total = 0;
        for (std::size_t i = 0; i < part.items.size(); ++i) {
            if (!assembly.Count(part.items[i], 0, counts[i])) {
                return;
            }
            total = std::min(total + counts[i], kMaxFacets + 1);
        }
        if (total > kMaxFacets) {
            failure.Set(ReadProblem::TooManyFacets, "its build items come to more than " +
                                                        std::to_string(kMaxFacets) + " facets");
            return;
        }
        if (total == 0) {
            failure.Set(ReadProblem::NoModel, "its build items hold no facets");
            return;
        }
        const Affine onPlatform = Affine::Scaling(part.unitScale)
                                      .Then(Affine::Translation(-bed.width / 2, -bed.depth / 2, 0));
        models.resize(part.items.size());
        for (std::size_t i = 0; i < part.items.size(); ++i) {
            const ObjectReference& item = part.items[i];
            ReadModel& model = models[i];
            model.facets.reserve(static_cast<std::size_t>(counts[i]));
            if (!assembly.Expand(item, item.transform.Then(onPlatform), model.facets)) {
                return;
            }
        }
        for (std::size_t i = 0; i < part.items.size(); ++i) {
            // Every item's object was found when it was counted.
            const std::string& objectName = assembly.Find(part.items[i])->name;
            models[i].name = objectName.empty() ? name + "#" + std::to_string(i + 1) : objectName;
        }
    };
    try {
        assemble();
    } catch (const std::bad_alloc&) {
        failure.Set(ReadProblem::OutOfMemory, "too little memory for its facets");
    }
    if (failure.Failed()) {
        failure.Report(result);
        return;
    }
    result.models = std::move(models);
    told.Finish();
}

} // namespace formats
