#include <cli/ModelHealth.h>

#include <cstdio>

namespace zemrcli {

Json HealthJson(const health::MeshHealth& health) {
    return {{"shells", health.shells},
            {"volume", health.volume},
            {"area", health.area},
            {"open_edges", health.openEdges},
            {"nonmanifold_edges", health.nonmanifoldEdges},
            {"degenerate_facets", health.degenerateFacets},
            {"inconsistent_edges", health.inconsistentEdges},
            {"normals_disagreeing", health.normalsDisagreeing},
            {"watertight", health.IsWatertight()}};
}

void PrintHealthLines(const health::MeshHealth& health, int labelWidth) {
    const auto count = [&](const char* label, std::size_t value) {
        std::printf("  %-*s%zu\n", labelWidth, label, value);
    };
    count("shells", health.shells);
    std::printf("  %-*s%.3f mm^3\n", labelWidth, "volume", health.volume);
    std::printf("  %-*s%.3f mm^2\n", labelWidth, "area", health.area);
    count("open edges", health.openEdges);
    count("non-manifold edges", health.nonmanifoldEdges);
    count("degenerate facets", health.degenerateFacets);
    count("inconsistent edges", health.inconsistentEdges);
    count("normals disagreeing", health.normalsDisagreeing);
    std::printf("  %-*s%s\n", labelWidth, "watertight", health.IsWatertight() ? "yes" : "no");
}

} // namespace zemrcli
