#include "ObjReader.h"

#include "MeshAssembly.h"
#include "Numbers.h"
#include "ReadFailure.h"
#include "ReadProgress.h"

#include <formats/ReadLimits.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace formats {

namespace {

// Bytes read from the file at a time.
constexpr std::size_t kChunkBytes = 1 << 20;

// The numbers of a vertex line: x, y, z, then w or a colour.
constexpr int kColouredVertexNumbers = 6;

// Splits off the next blank-separated word of text.
std::string_view NextWord(std::string_view& text) {
    const std::size_t start = text.find_first_not_of(" \t\r\f\v");
    if (start == std::string_view::npos) {
        text = {};
        return {};
    }
    std::size_t end = text.find_first_of(" \t\r\f\v", start);
    end = end == std::string_view::npos ? text.size() : end;
    const std::string_view word = text.substr(start, end - start);
    text.remove_prefix(end);
    return word;
}

class ObjParser {
public:
    ObjParser(IgnoredContent& ignored, Failure& failure)
        : m_ignored(ignored)
        , m_failure(failure) {}

    // Handles one line (without its line end); false once the read has failed.
    bool Line(std::string_view line) {
        ++m_line;
        std::string_view rest = line;
        const std::string_view keyword = NextWord(rest);
        if (keyword.empty() || keyword.front() == '#') {
            return true;
        }
        if (keyword == "v") {
            return Vertex(rest);
        }
        if (keyword == "f") {
            return Face(rest);
        }
        if (keyword == "vt" || keyword == "vn" || keyword == "vp") {
            return true; // the faces' texture and normal indices are not used
        }
        if (keyword == "g" || keyword == "o" || keyword == "s") {
            ++m_ignored.groups;
        } else if (keyword == "usemtl" || keyword == "mtllib") {
            ++m_ignored.materials;
        } else {
            ++m_ignored.other;
        }
        return true;
    }

    // The line count so far, for reasons.
    std::uint64_t LineNumber() const { return m_line; }

    // Checks the faces against the vertices once all are read.
    bool Finish() {
        const std::size_t vertices = m_mesh.VertexCount();
        for (std::size_t i = 0; i < m_mesh.triangles.size(); ++i) {
            if (m_mesh.triangles[i] >= vertices) {
                Fail(ReadProblem::VertexOutOfRange,
                     "a face at line " + std::to_string(m_faceLines[i / 3]) + " names vertex " +
                         std::to_string(std::uint64_t{m_mesh.triangles[i]} + 1) +
                         ", but the file has " + std::to_string(vertices) + " vertices");
                return false;
            }
        }
        if (m_mesh.triangles.empty()) {
            Fail(ReadProblem::NoModel, "it holds no faces");
            return false;
        }
        m_faceLines.clear();
        m_faceLines.shrink_to_fit();
        return true;
    }

    const IndexedMesh& Mesh() const { return m_mesh; }

    void Fail(ReadProblem problem, const std::string& why) { m_failure.Set(problem, why); }

private:
    std::string AtLine() const { return " at line " + std::to_string(m_line); }

    bool Vertex(std::string_view rest) {
        float xyz[3];
        int count = 0;
        for (std::string_view word = NextWord(rest); !word.empty(); word = NextWord(rest)) {
            float value = 0;
            const NumberRead read = ParseDecimal(word, value);
            if (read == NumberRead::NotANumber) {
                Fail(ReadProblem::MalformedValue,
                     "\"" + std::string(word) + "\" is no number" + AtLine());
                return false;
            }
            if (count < 3) {
                if (read == NumberRead::NotFinite || !(std::abs(value) <= kMaxCoordinate)) {
                    Fail(ReadProblem::BadCoordinate, "the vertex" + AtLine() + " has " +
                                                         std::string(word) +
                                                         ", not finite or beyond the limit");
                    return false;
                }
                xyz[count] = value;
            }
            ++count;
        }
        if (count < 3) {
            Fail(ReadProblem::MalformedValue,
                 "the vertex" + AtLine() + " has fewer than 3 numbers");
            return false;
        }
        m_ignored.colours += count >= kColouredVertexNumbers ? 1 : 0;
        m_mesh.vertices.insert(m_mesh.vertices.end(), xyz, xyz + 3);
        return true;
    }

    bool Face(std::string_view rest) {
        const std::size_t first = m_mesh.triangles.size();
        std::uint32_t start = 0;
        std::uint32_t previous = 0;
        int corners = 0;
        for (std::string_view word = NextWord(rest); !word.empty(); word = NextWord(rest)) {
            const std::string_view index = word.substr(0, word.find('/'));
            long long value = 0;
            const auto [end, error] =
                std::from_chars(index.data(), index.data() + index.size(), value);
            if (error != std::errc() || end != index.data() + index.size() || index.empty()) {
                Fail(ReadProblem::MalformedValue,
                     "the face" + AtLine() + " has \"" + std::string(word) + "\", no vertex index");
                return false;
            }
            // Negative indices count back from the last vertex so far.
            const long long absolute =
                value < 0 ? static_cast<long long>(m_mesh.VertexCount()) + value : value - 1;
            if (value == 0 || absolute < 0 ||
                absolute >= static_cast<long long>(std::numeric_limits<std::uint32_t>::max())) {
                Fail(ReadProblem::VertexOutOfRange, "the face" + AtLine() + " names vertex " +
                                                        std::string(index) +
                                                        ", which does not exist");
                return false;
            }
            const auto corner = static_cast<std::uint32_t>(absolute);
            if (corners == 0) {
                start = corner;
            } else if (corners >= 2) {
                // A polygon is fanned out from its first corner.
                const std::uint32_t triangle[3] = {start, previous, corner};
                m_mesh.triangles.insert(m_mesh.triangles.end(), triangle, triangle + 3);
                m_faceLines.push_back(m_line);
            }
            previous = corner;
            ++corners;
        }
        if (corners < 3) {
            m_mesh.triangles.resize(first);
            Fail(ReadProblem::FaceTooShort,
                 "the face" + AtLine() + " has " + std::to_string(corners) +
                     (corners == 1 ? " vertex" : " vertices") + ", fewer than 3");
            return false;
        }
        if (m_mesh.TriangleCount() > kMaxFacets) {
            Fail(ReadProblem::TooManyFacets,
                 "it has more than " + std::to_string(kMaxFacets) + " facets");
            return false;
        }
        return true;
    }

    IgnoredContent& m_ignored;
    Failure& m_failure;
    IndexedMesh m_mesh;
    std::vector<std::uint64_t> m_faceLines; // the line of each triangle, for reasons
    std::uint64_t m_line = 0;
};

} // namespace

void ReadObjStream(const std::function<std::ptrdiff_t(char*, std::size_t)>& read,
                   std::uint64_t size, const std::string& name, ZEMRStlProgress* progress,
                   ModelFileRead& result) {
    result.format = ModelFormat::Obj;
    result.fileSize = size;
    Failure failure;
    ObjParser parser(result.ignored, failure);
    ReadProgress told(progress, size);
    std::vector<Triangle> facets;
    try {
        std::unique_ptr<char[]> buffer = std::make_unique<char[]>(kChunkBytes);
        std::string carry; // the start of a line that goes on in the next chunk
        bool more = true;
        while (more && !failure.Failed()) {
            const std::ptrdiff_t got = read(buffer.get(), kChunkBytes);
            if (got < 0) {
                failure.Set(ReadProblem::Unreadable, "it cannot be read");
                break;
            }
            more = got > 0;
            told.Add(static_cast<std::uint64_t>(got));
            std::string_view bytes(buffer.get(), static_cast<std::size_t>(got));
            while (!failure.Failed()) {
                const std::size_t end = bytes.find('\n');
                if (end == std::string_view::npos) {
                    if (more) {
                        carry.append(bytes);
                    } else if (!carry.empty()) {
                        parser.Line(carry);
                    }
                    break;
                }
                if (carry.empty()) {
                    parser.Line(bytes.substr(0, end));
                } else {
                    carry.append(bytes.substr(0, end));
                    parser.Line(carry);
                    carry.clear();
                }
                bytes.remove_prefix(end + 1);
            }
            if (carry.size() > kMaxObjLineBytes) {
                parser.Fail(ReadProblem::MalformedValue,
                            "line " + std::to_string(parser.LineNumber() + 1) + " is longer than " +
                                std::to_string(kMaxObjLineBytes) + " bytes");
            }
        }
        if (!failure.Failed() && parser.Finish()) {
            std::size_t bad = 0;
            AppendTransformed(parser.Mesh(), Affine(), kMaxCoordinate, facets, bad);
        }
    } catch (const std::bad_alloc&) {
        failure.Set(ReadProblem::OutOfMemory, "too little memory for its facets");
    }
    if (failure.Failed()) {
        failure.Report(result);
        return;
    }
    result.models.resize(1);
    result.models[0].name = name;
    result.models[0].facets = std::move(facets);
    told.Finish();
}

} // namespace formats
