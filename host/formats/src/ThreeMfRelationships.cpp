#include "ThreeMfRelationships.h"

#include "PartPath.h"
#include "XmlStream.h"

#include <formats/ReadLimits.h>

#include <cstring>

namespace formats {

namespace {

constexpr const char* kRelationshipsPart = "_rels/.rels";
constexpr std::string_view kRelationshipElement =
    "http://schemas.openxmlformats.org/package/2006/relationships Relationship";
constexpr std::string_view kModelRelationship =
    "http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel";

// Keeps the target of the first 3D model relationship.
class RelationshipsHandler : public XmlElementHandler {
public:
    void Start(std::string_view name, const char** attributes) override {
        if (name != kRelationshipElement || found) {
            return;
        }
        const char* type = nullptr;
        const char* where = nullptr;
        for (const char** a = attributes; *a != nullptr; a += 2) {
            if (std::strcmp(a[0], "Type") == 0) {
                type = a[1];
            } else if (std::strcmp(a[0], "Target") == 0) {
                where = a[1];
            }
        }
        if (type != nullptr && where != nullptr && type == kModelRelationship) {
            target = where;
            found = true;
        }
    }
    void End(std::string_view /*name*/) override {}

    bool found = false;
    std::string target;
};

} // namespace

bool FindStartPart(const ZipArchive& archive, std::string& entry, Failure& failure) {
    const std::int64_t index = archive.Find(kRelationshipsPart);
    if (index < 0) {
        failure.Set(ReadProblem::MissingStartPart,
                    "it has no start part: the archive holds no _rels/.rels");
        return false;
    }
    RelationshipsHandler handler;
    XmlStream stream(handler, kRelationshipsPart, failure);
    const auto feed = [&stream](std::string_view bytes) { return stream.Feed(bytes, false); };
    if (!archive.Read(index, kMaxRelationshipsBytes, feed, failure) || !stream.Feed({}, true)) {
        return false;
    }
    if (!handler.found) {
        failure.Set(ReadProblem::MissingStartPart,
                    "it has no start part: _rels/.rels names no 3D model");
        return false;
    }
    switch (NormalizePartPath(handler.target, entry)) {
    case PartPathResult::Ok:
        break;
    case PartPathResult::LeavesArchive:
        failure.Set(ReadProblem::PathLeavesArchive,
                    "its start part " + handler.target + " lies outside the archive");
        return false;
    case PartPathResult::Empty:
    case PartPathResult::Malformed:
        failure.Set(ReadProblem::MissingStartPart,
                    "it has no start part: _rels/.rels names \"" + handler.target + "\"");
        return false;
    }
    if (archive.Find(entry) < 0) {
        failure.Set(ReadProblem::MissingStartPart,
                    "its start part " + entry + " is not in the archive");
        return false;
    }
    return true;
}

} // namespace formats
