#include "ThreeMfModelPart.h"

#include "Numbers.h"
#include "PartPath.h"
#include "XmlStream.h"

#include <formats/ReadLimits.h>

#include <charconv>
#include <cmath>
#include <cstring>

namespace formats {

namespace {

constexpr std::string_view kCore = "http://schemas.microsoft.com/3dmanufacturing/core/2015/02";
constexpr std::string_view kMaterial =
    "http://schemas.microsoft.com/3dmanufacturing/material/2015/02";
constexpr std::string_view kProductionPath =
    "http://schemas.microsoft.com/3dmanufacturing/production/2015/06 path";

// The local name of a core element ("vertex"), or empty for an element of another namespace.
std::string_view CoreName(std::string_view name) {
    const std::size_t space = name.find(' ');
    if (space == std::string_view::npos) {
        return name; // no namespace: taken as the core's
    }
    return name.substr(0, space) == kCore ? name.substr(space + 1) : std::string_view();
}

std::string_view MaterialName(std::string_view name) {
    const std::size_t space = name.find(' ');
    if (space == std::string_view::npos || name.substr(0, space) != kMaterial) {
        return {};
    }
    return name.substr(space + 1);
}

// A number; a value out of the type's range reads as not finite.
template <typename Number>
bool ParseNumber(std::string_view text, Number& value) {
    return ParseDecimal(TrimBlanks(text), value) == NumberRead::Ok;
}

bool ParseIndex(std::string_view text, std::uint32_t& value) {
    text = TrimBlanks(text);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// The element kinds the handler keeps track of.
enum class Element {
    Model,
    Resources,
    Object,
    Mesh,
    Vertices,
    Triangles,
    Components,
    Build,
    Other
};

class ModelPartHandler : public XmlElementHandler {
public:
    ModelPartHandler(ModelPart& part, IgnoredContent& ignored)
        : m_part(part)
        , m_ignored(ignored) {}

    void Attach(XmlStream& stream) { m_stream = &stream; }

    void Start(std::string_view name, const char** attributes) override {
        if (m_skip > 0) {
            ++m_skip;
            return;
        }
        const std::string_view core = CoreName(name);
        if (m_stack.empty()) {
            if (core != "model") {
                Fail(ReadProblem::MalformedXml, "its root element is not a 3MF model");
                return;
            }
            StartModel(attributes);
            m_stack.push_back(Element::Model);
            return;
        }
        switch (m_stack.back()) {
        case Element::Model:
            if (core == "resources") {
                m_stack.push_back(Element::Resources);
                return;
            }
            if (core == "build") {
                m_stack.push_back(Element::Build);
                return;
            }
            Skip(core == "metadata" ? m_ignored.metadata : m_ignored.other);
            return;
        case Element::Resources:
            if (core == "object") {
                StartObject(attributes);
                m_stack.push_back(Element::Object);
                return;
            }
            SkipResource(core, MaterialName(name));
            return;
        case Element::Object:
            if (core == "mesh") {
                m_stack.push_back(Element::Mesh);
                return;
            }
            if (core == "components") {
                m_stack.push_back(Element::Components);
                return;
            }
            Skip(core == "metadatagroup" ? m_ignored.metadata : m_ignored.other);
            return;
        case Element::Mesh:
            if (core == "vertices") {
                m_stack.push_back(Element::Vertices);
                return;
            }
            if (core == "triangles") {
                m_stack.push_back(Element::Triangles);
                return;
            }
            Skip(m_ignored.other);
            return;
        case Element::Vertices:
            if (core == "vertex") {
                Vertex(attributes);
            }
            break;
        case Element::Triangles:
            if (core == "triangle") {
                TriangleElement(attributes);
            }
            break;
        case Element::Components:
            if (core == "component") {
                Reference(attributes, "component", CurrentObject().components);
            }
            break;
        case Element::Build:
            if (core == "item") {
                Reference(attributes, "build item", m_part.items);
            }
            break;
        case Element::Other:
            break;
        }
        // Elements inside a vertex, a triangle, a component or an item are of no use here.
        m_stack.push_back(Element::Other);
    }

    void End(std::string_view /*name*/) override {
        if (m_skip > 0) {
            --m_skip;
            return;
        }
        if (m_stack.back() == Element::Mesh) {
            CheckTriangles();
        }
        m_stack.pop_back();
    }

private:
    void Fail(ReadProblem problem, const std::string& why) { m_stream->Fail(problem, why); }

    std::string AtLine() const { return " (line " + std::to_string(m_stream->Line()) + ")"; }

    // Skips the element's subtree, counting it once.
    void Skip(std::size_t& counter) {
        ++counter;
        m_skip = 1;
    }

    void SkipResource(std::string_view core, std::string_view material) {
        if (core == "basematerials" || material == "compositematerials" ||
            material == "multiproperties") {
            Skip(m_ignored.materials);
        } else if (material == "colorgroup") {
            Skip(m_ignored.colours);
        } else if (material == "texture2d" || material == "texture2dgroup") {
            Skip(m_ignored.textures);
        } else {
            Skip(m_ignored.other);
        }
    }

    void StartModel(const char** attributes) {
        for (const char** a = attributes; *a != nullptr; a += 2) {
            if (std::strcmp(a[0], "unit") == 0 && !UnitScale(TrimBlanks(a[1]), m_part.unitScale)) {
                Fail(ReadProblem::UnknownUnit, std::string("its unit \"") + a[1] +
                                                   "\" is none of micron, millimeter, "
                                                   "centimeter, inch, foot and meter");
                return;
            }
        }
    }

    void StartObject(const char** attributes) {
        ModelObject object;
        object.line = m_stream->Line();
        bool hasId = false;
        for (const char** a = attributes; *a != nullptr; a += 2) {
            if (std::strcmp(a[0], "id") == 0) {
                hasId = ParseIndex(a[1], object.id) && object.id > 0;
                if (!hasId) {
                    Fail(ReadProblem::MalformedValue, std::string("an object's id \"") + a[1] +
                                                          "\" is no positive number" + AtLine());
                    return;
                }
            } else if (std::strcmp(a[0], "name") == 0) {
                object.name = a[1];
            }
        }
        if (!hasId) {
            Fail(ReadProblem::MalformedValue, "an object has no id" + AtLine());
            return;
        }
        if (!m_part.objectIndex.emplace(object.id, m_part.objects.size()).second) {
            Fail(ReadProblem::MalformedValue,
                 "two objects have the id " + std::to_string(object.id) + AtLine());
            return;
        }
        m_part.objects.push_back(std::move(object));
    }

    ModelObject& CurrentObject() { return m_part.objects.back(); }

    void Vertex(const char** attributes) {
        float xyz[3];
        int seen = 0;
        for (const char** a = attributes; *a != nullptr; a += 2) {
            const char* name = a[0];
            if (name[0] < 'x' || name[0] > 'z' || name[1] != '\0') {
                continue;
            }
            const int axis = name[0] - 'x';
            const NumberRead read = ParseDecimal(TrimBlanks(a[1]), xyz[axis]);
            if (read == NumberRead::NotANumber) {
                BadNumber(a[0], a[1]);
                return;
            }
            if (read == NumberRead::NotFinite || !(std::abs(xyz[axis]) <= kMaxFileCoordinate)) {
                Fail(ReadProblem::BadCoordinate,
                     "vertex " + std::to_string(CurrentObject().mesh.VertexCount()) +
                         " of object " + std::to_string(CurrentObject().id) + " has " + a[0] +
                         " = " + a[1] + ", not finite or beyond the limit of " + Limit() +
                         AtLine());
                return;
            }
            seen |= 1 << axis;
        }
        if (seen != 7) {
            Fail(ReadProblem::MalformedValue, "a vertex lacks a coordinate" + AtLine());
            return;
        }
        std::vector<float>& vertices = CurrentObject().mesh.vertices;
        vertices.insert(vertices.end(), xyz, xyz + 3);
    }

    static std::string Limit() {
        char text[32];
        std::snprintf(text, sizeof text, "%g", kMaxFileCoordinate);
        return text;
    }

    void BadNumber(const char* attribute, const char* value) {
        Fail(ReadProblem::MalformedValue, std::string("the value \"") + value + "\" of " +
                                              attribute + " is no number" + AtLine());
    }

    void TriangleElement(const char** attributes) {
        std::uint32_t corners[3];
        int seen = 0;
        for (const char** a = attributes; *a != nullptr; a += 2) {
            const char* name = a[0];
            if (name[0] != 'v' || name[1] < '1' || name[1] > '3' || name[2] != '\0') {
                continue;
            }
            const int corner = name[1] - '1';
            if (!ParseIndex(a[1], corners[corner])) {
                BadNumber(a[0], a[1]);
                return;
            }
            seen |= 1 << corner;
        }
        if (seen != 7) {
            Fail(ReadProblem::MalformedValue, "a triangle lacks a vertex index" + AtLine());
            return;
        }
        std::vector<std::uint32_t>& triangles = CurrentObject().mesh.triangles;
        if (triangles.size() / 3 >= kMaxFacets) {
            Fail(ReadProblem::TooManyFacets, "object " + std::to_string(CurrentObject().id) +
                                                 " has more than " + std::to_string(kMaxFacets) +
                                                 " triangles");
            return;
        }
        triangles.insert(triangles.end(), corners, corners + 3);
    }

    void CheckTriangles() {
        const ModelObject& object = CurrentObject();
        const std::size_t vertices = object.mesh.VertexCount();
        const std::vector<std::uint32_t>& corners = object.mesh.triangles;
        for (std::size_t i = 0; i < corners.size(); ++i) {
            if (corners[i] >= vertices) {
                Fail(ReadProblem::VertexOutOfRange,
                     "triangle " + std::to_string(i / 3) + " of object " +
                         std::to_string(object.id) + " names vertex " + std::to_string(corners[i]) +
                         ", but the object has " + std::to_string(vertices) + " vertices");
                return;
            }
        }
    }

    void Reference(const char** attributes, const char* what,
                   std::vector<ObjectReference>& references) {
        ObjectReference reference;
        reference.line = m_stream->Line();
        reference.part = m_part.entry;
        bool hasObject = false;
        for (const char** a = attributes; *a != nullptr; a += 2) {
            if (std::strcmp(a[0], "objectid") == 0) {
                hasObject = ParseIndex(a[1], reference.objectId);
                if (!hasObject) {
                    BadNumber(a[0], a[1]);
                    return;
                }
            } else if (std::strcmp(a[0], "transform") == 0) {
                if (!ParseTransform(a[1], reference.transform)) {
                    return;
                }
            } else if (a[0] == kProductionPath && !ParsePath(a[1], reference.part)) {
                return;
            }
        }
        if (!hasObject) {
            Fail(ReadProblem::MalformedValue,
                 std::string("a ") + what + " has no objectid" + AtLine());
            return;
        }
        references.push_back(std::move(reference));
    }

    bool ParsePath(const char* path, std::string& entry) {
        switch (NormalizePartPath(path, entry)) {
        case PartPathResult::Ok:
            return true;
        case PartPathResult::LeavesArchive:
            Fail(ReadProblem::PathLeavesArchive,
                 std::string("the path ") + path + " leads out of the archive" + AtLine());
            return false;
        case PartPathResult::Empty:
        case PartPathResult::Malformed:
            break;
        }
        Fail(ReadProblem::MalformedValue,
             std::string("the path \"") + path + "\" names no part" + AtLine());
        return false;
    }

    bool ParseTransform(std::string_view text, Affine& transform) {
        double values[12];
        int count = 0;
        std::size_t at = 0;
        while (at < text.size()) {
            const std::size_t start = text.find_first_not_of(" \t\r\n", at);
            if (start == std::string_view::npos) {
                break;
            }
            std::size_t end = text.find_first_of(" \t\r\n", start);
            end = end == std::string_view::npos ? text.size() : end;
            if (count == 12 || !ParseNumber(text.substr(start, end - start), values[count])) {
                break;
            }
            ++count;
            at = end;
        }
        if (count != 12 || text.find_first_not_of(" \t\r\n", at) != std::string_view::npos) {
            Fail(ReadProblem::BadTransform,
                 "the transform \"" + std::string(text) + "\" is not 12 numbers" + AtLine());
            return false;
        }
        for (int i = 0; i < 12; ++i) {
            transform.m[i / 3][i % 3] = values[i];
        }
        if (!transform.IsFinite()) {
            Fail(ReadProblem::BadTransform,
                 "the transform \"" + std::string(text) + "\" is not finite" + AtLine());
            return false;
        }
        return true;
    }

    ModelPart& m_part;
    IgnoredContent& m_ignored;
    XmlStream* m_stream = nullptr;
    std::vector<Element> m_stack;
    int m_skip = 0;
};

} // namespace

bool UnitScale(std::string_view unit, double& millimetres) {
    static constexpr struct {
        std::string_view name;
        double millimetres;
    } kUnits[] = {{"micron", 0.001}, {"millimeter", 1.0}, {"centimeter", 10.0},
                  {"inch", 25.4},    {"foot", 304.8},     {"meter", 1000.0}};
    for (const auto& known : kUnits) {
        if (unit == known.name) {
            millimetres = known.millimetres;
            return true;
        }
    }
    return false;
}

bool ReadModelPart(const ZipArchive& archive, std::int64_t index, ModelPart& part,
                   IgnoredContent& ignored, const std::function<void(std::uint64_t)>& bytes,
                   Failure& failure) {
    part.entry = archive.Names()[static_cast<std::size_t>(index)];
    ModelPartHandler handler(part, ignored);
    XmlStream stream(handler, part.entry, failure);
    handler.Attach(stream);
    const auto feed = [&](std::string_view chunk) {
        bytes(chunk.size());
        return stream.Feed(chunk, false);
    };
    return archive.Read(index, kMaxPartBytes, feed, failure) && stream.Feed({}, true);
}

} // namespace formats
