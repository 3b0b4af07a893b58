#pragma once

#include <cstdint>
#include <string>

namespace clitest {

// A binary STL file of as many equal facets as given, several of the loader's chunks long
// for a large count.
inline std::string LargeModel(std::uint32_t facets) {
    std::string bytes(80, ' ');
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<char>((facets >> (8 * i)) & 0xFF));
    }
    const float values[12] = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0};
    std::string facet(reinterpret_cast<const char*>(values), sizeof values);
    facet.append(2, '\0');
    bytes.reserve(bytes.size() + facet.size() * facets);
    for (std::uint32_t i = 0; i < facets; ++i) {
        bytes += facet;
    }
    return bytes;
}

// An ASCII facet with the words given for its normal and its nine coordinates.
inline std::string AsciiFacet(const std::string& normal, const std::string& vertices) {
    std::string text = "facet normal " + normal + "\nouter loop\n";
    std::size_t start = 0;
    for (int v = 0; v < 3; ++v) {
        std::size_t end = start;
        for (int word = 0; word < 3; ++word) {
            end = vertices.find(' ', end + 1);
        }
        text += "vertex " + vertices.substr(start, end - start) + "\n";
        start = end + 1;
    }
    return text + "endloop\nendfacet\n";
}

} // namespace clitest
