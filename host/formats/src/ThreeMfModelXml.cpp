#include "ThreeMfModelXml.h"

#include <geometry/ZEMRGeFloat.h>
#include <platform/Utf8.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>

namespace formats {

namespace {

// Facets written between two calls of the progress listener.
constexpr std::uint64_t kFacetsPerChunk = 64 * 1024;
constexpr std::uint32_t kNoVertex = 0xFFFFFFFFU;
constexpr const char* kReplacement = "\xEF\xBF\xBD";

void AppendNumber(float value, std::string& out) {
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    out.append(text, static_cast<std::size_t>(end - text));
}

void AppendNumber(double value, std::string& out) {
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    out.append(text, static_cast<std::size_t>(end - text));
}

void AppendNumber(std::uint32_t value, std::string& out) {
    char text[16];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    out.append(text, static_cast<std::size_t>(end - text));
}

std::uint32_t Bits(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The distinct vertices of a mesh, by the bits of their three floats, in order of first use.
class VertexTable {
public:
    explicit VertexTable(std::size_t corners) {
        std::size_t capacity = 16;
        while (capacity < 2 * corners) {
            capacity *= 2;
        }
        m_slots.assign(capacity, kNoVertex);
        m_vertices.reserve(corners * 3);
    }

    // The index of the vertex, added when it is new.
    std::uint32_t Index(const ZEMRGePoint3d& point) {
        const float xyz[3] = {static_cast<float>(point.x), static_cast<float>(point.y),
                              static_cast<float>(point.z)};
        const std::uint32_t bits[3] = {Bits(xyz[0]), Bits(xyz[1]), Bits(xyz[2])};
        std::uint64_t hash = bits[0] * 0x9E3779B97F4A7C15ULL;
        hash = (hash ^ bits[1]) * 0xC2B2AE3D27D4EB4FULL;
        hash = (hash ^ bits[2]) * 0x165667B19E3779F9ULL;
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t slot = (hash >> 20) & mask;; slot = (slot + 1) & mask) {
            const std::uint32_t index = m_slots[slot];
            if (index == kNoVertex) {
                m_slots[slot] = static_cast<std::uint32_t>(m_vertices.size() / 3);
                m_vertices.insert(m_vertices.end(), xyz, xyz + 3);
                return m_slots[slot];
            }
            const float* known = &m_vertices[std::size_t{index} * 3];
            if (Bits(known[0]) == bits[0] && Bits(known[1]) == bits[1] &&
                Bits(known[2]) == bits[2]) {
                return index;
            }
        }
    }

    const std::vector<float>& Vertices() const { return m_vertices; }

private:
    std::vector<std::uint32_t> m_slots;
    std::vector<float> m_vertices;
};

// The length of the UTF-8 sequence at text (1 to 4), or 0 when it is not valid UTF-8 or is a
// character XML does not allow.
std::size_t Utf8Length(std::string_view text) {
    char32_t code = 0;
    const std::size_t length = platform::DecodeUtf8(text.data(), text.size(), code);
    const bool allowed = code >= 0x20 ? code != 0xFFFE && code != 0xFFFF
                                      : code == '\t' || code == '\n' || code == '\r';
    return allowed ? length : 0;
}

} // namespace

void AppendEscaped(std::string_view text, std::string& out) {
    while (!text.empty()) {
        const std::size_t length = Utf8Length(text);
        if (length == 0) {
            out += kReplacement;
            text.remove_prefix(1);
            continue;
        }
        switch (text[0]) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\t':
            out += "&#9;";
            break;
        case '\n':
            out += "&#10;";
            break;
        case '\r':
            out += "&#13;";
            break;
        default:
            out.append(text.substr(0, length));
            break;
        }
        text.remove_prefix(length);
    }
}

std::string UnwritableWhy(const std::vector<ModelToWrite>& models) {
    if (models.empty()) {
        return "there is no model to write";
    }
    for (std::size_t m = 0; m < models.size(); ++m) {
        const std::string model = "model " + std::to_string(m + 1) + " (" + models[m].name + ")";
        if (models[m].facets == nullptr || models[m].facets->empty()) {
            return model + " has no facets";
        }
        for (const Triangle& facet : *models[m].facets) {
            for (const ZEMRGePoint3d& v : facet.vertex) {
                if (!ZEMRCAD::FitsFloat(v.x) || !ZEMRCAD::FitsFloat(v.y) ||
                    !ZEMRCAD::FitsFloat(v.z)) {
                    return model + " has a coordinate that is not finite or lies beyond the " +
                           "range of a 32-bit float";
                }
            }
        }
        if (models[m].facets->size() > kNoVertex / 3) {
            return model + " has too many facets for one 3MF object";
        }
    }
    return {};
}

void AppendModelPart(const std::vector<ModelToWrite>& models, const BedSize& bed, std::string& xml,
                     const std::function<void(std::uint64_t)>& facets) {
    xml += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<model unit=\"millimeter\" xml:lang=\"en-US\" "
           "xmlns=\"http://schemas.microsoft.com/3dmanufacturing/core/2015/02\">\n"
           " <resources>\n";
    std::uint64_t done = 0;
    for (std::size_t m = 0; m < models.size(); ++m) {
        const std::vector<Triangle>& mesh = *models[m].facets;
        VertexTable table(mesh.size() * 3);
        std::vector<std::uint32_t> corners(mesh.size() * 3);
        for (std::size_t i = 0; i < mesh.size(); ++i) {
            for (int k = 0; k < 3; ++k) {
                corners[i * 3 + k] = table.Index(mesh[i].vertex[k]);
            }
        }
        xml += "  <object id=\"";
        AppendNumber(static_cast<std::uint32_t>(m + 1), xml);
        xml += "\" name=\"";
        AppendEscaped(models[m].name, xml);
        xml += "\" type=\"model\">\n   <mesh>\n    <vertices>\n";
        const std::vector<float>& vertices = table.Vertices();
        for (std::size_t v = 0; v < vertices.size(); v += 3) {
            xml += "     <vertex x=\"";
            AppendNumber(vertices[v], xml);
            xml += "\" y=\"";
            AppendNumber(vertices[v + 1], xml);
            xml += "\" z=\"";
            AppendNumber(vertices[v + 2], xml);
            xml += "\"/>\n";
        }
        xml += "    </vertices>\n    <triangles>\n";
        for (std::size_t t = 0; t < corners.size(); t += 3) {
            xml += "     <triangle v1=\"";
            AppendNumber(corners[t], xml);
            xml += "\" v2=\"";
            AppendNumber(corners[t + 1], xml);
            xml += "\" v3=\"";
            AppendNumber(corners[t + 2], xml);
            xml += "\"/>\n";
            if (++done % kFacetsPerChunk == 0) {
                facets(done);
            }
        }
        xml += "    </triangles>\n   </mesh>\n  </object>\n";
    }
    xml += " </resources>\n <build>\n";
    // The move from the platform's centre to the bed's corner stands in each item.
    std::string move;
    AppendNumber(bed.width / 2, move);
    move += ' ';
    AppendNumber(bed.depth / 2, move);
    for (std::size_t m = 0; m < models.size(); ++m) {
        xml += "  <item objectid=\"";
        AppendNumber(static_cast<std::uint32_t>(m + 1), xml);
        xml += "\" transform=\"1 0 0 0 1 0 0 0 1 " + move + " 0\"/>\n";
    }
    xml += " </build>\n</model>\n";
    facets(done);
}

} // namespace formats
