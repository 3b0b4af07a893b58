/*
 * Builds small facets from a single number and encodes them in memory as binary or ASCII STL,
 * using nothing but the standard library, so the expected bytes do not depend on the code under
 * test. The tests pass the encoded string to a reader and compare the facets that come back with
 * the ones they started from. A trip through ASCII keeps each double, but a trip through binary
 * keeps only 32-bit floats, so there the originals are narrowed before comparing.
 */
#pragma once

#include <geometry/ZEMRGePrint.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Builders of small STL files for the tests.
namespace stlfixture {

// Each coordinate changes from corner to corner, so corners in the wrong order compare unequal.
// Base 1 gives about (1, 2, 0.33), (2, 1, 0.58) and (3, 0, 0.83).
inline Triangle MakeTriangle(double base) {
    Triangle t{};
    t.normal.x = 0.0;
    t.normal.y = base;
    t.normal.z = 1.0;
    for (int v = 0; v < 3; ++v) {
        t.vertex[v].x = base + v;
        t.vertex[v].y = base * 2 - v;
        t.vertex[v].z = base / 3 + 0.25 * v;
    }
    return t;
}

inline void PutFloat(std::string& out, float value) {
    char bytes[4];
    std::memcpy(bytes, &value, 4);
    out.append(bytes, 4);
}

inline void PutInt32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        // Lowest byte first on any host: 0x80000000 is stored as 00 00 00 80.
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

// A binary file: header text padded to 80 bytes, the given count, then the facets.
inline std::string Binary(const std::vector<Triangle>& triangles, std::uint32_t count,
                          const std::string& header = "test header") {
    std::string out = header;
    // Also cuts a longer header, so the count starts at byte 80 in either case.
    out.resize(80, '\0');
    // Written as given even if it disagrees with the number of facets, which is how tests make
    // truncated files.
    PutInt32(out, count);
    for (const Triangle& t : triangles) {
        PutFloat(out, static_cast<float>(t.normal.x));
        PutFloat(out, static_cast<float>(t.normal.y));
        PutFloat(out, static_cast<float>(t.normal.z));
        for (int v = 0; v < 3; ++v) {
            PutFloat(out, static_cast<float>(t.vertex[v].x));
            PutFloat(out, static_cast<float>(t.vertex[v].y));
            PutFloat(out, static_cast<float>(t.vertex[v].z));
        }
        // Two zero bytes complete the facet: 12 * 4 + 2 = 50 bytes, so two facets make a file of
        // 84 + 100 = 184.
        out += std::string(2, '\0');
    }
    return out;
}

inline std::string Binary(const std::vector<Triangle>& triangles) {
    return Binary(triangles, static_cast<std::uint32_t>(triangles.size()));
}

inline std::string Number(double value) {
    char text[64];
    // 17 significant digits are enough for a double to read back unchanged.
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// Tests rely on this layout: seven lines per facet, and 14 characters before the space that
// precedes the first number.
inline std::string AsciiFacet(const Triangle& t) {
    std::string out = "  facet normal " + Number(t.normal.x) + " " + Number(t.normal.y) + " " +
                      Number(t.normal.z) + "\n    outer loop\n";
    for (int v = 0; v < 3; ++v) {
        out += "      vertex " + Number(t.vertex[v].x) + " " + Number(t.vertex[v].y) + " " +
               Number(t.vertex[v].z) + "\n";
    }
    out += "    endloop\n  endfacet\n";
    return out;
}

inline std::string Ascii(const std::vector<Triangle>& triangles, const std::string& name = "cube") {
    std::string out = "solid " + name + "\n";
    for (const Triangle& t : triangles) {
        out += AsciiFacet(t);
    }
    out += "endsolid " + name + "\n";
    return out;
}

// Each double as the nearest float, widened back.
inline Triangle Narrowed(Triangle t) {
    // Through a volatile float: g++ 12 at -O2 folds a vectorised double-float-double
    // round trip away.
    auto narrow = [](double& value) {
        volatile float nearest = static_cast<float>(value);
        value = static_cast<double>(nearest);
    };
    narrow(t.normal.x);
    narrow(t.normal.y);
    narrow(t.normal.z);
    for (auto& vertex : t.vertex) {
        narrow(vertex.x);
        narrow(vertex.y);
        narrow(vertex.z);
    }
    return t;
}

inline bool Same(const Triangle& a, const Triangle& b) {
    // Exact comparison without tolerance: 0 equals -0, and a NaN matches nothing.
    bool same = a.normal.x == b.normal.x && a.normal.y == b.normal.y && a.normal.z == b.normal.z;
    for (int v = 0; v < 3; ++v) {
        same = same && a.vertex[v].x == b.vertex[v].x && a.vertex[v].y == b.vertex[v].y &&
               a.vertex[v].z == b.vertex[v].z;
    }
    return same;
}

inline bool Same(const std::vector<Triangle>& a, const std::vector<Triangle>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!Same(a[i], b[i])) {
            return false;
        }
    }
    return true;
}

} // namespace stlfixture
