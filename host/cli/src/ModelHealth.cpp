#include <cli/ModelHealth.h>

#include <cstdint>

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
            {"weld_distance", health.weldDistance},
            {"welded_vertices", health.weldedVertices},
            {"closed_shells", health.closedShells},
            {"inside_out_shells", health.insideOutShells},
            {"reversed_facets", health.reversedFacets},
            {"watertight", health.IsWatertight()},
            {"inside_out", health.IsInsideOut()}};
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
    std::printf("  %-*s%zu within %g mm of another\n", labelWidth, "vertices welded",
                health.weldedVertices, health.weldDistance);
    std::printf("  %-*s%s\n", labelWidth, "watertight", health.IsWatertight() ? "yes" : "no");
    const std::string insideOut = health::DescribeInsideOut(health);
    std::printf("  %-*s%s\n", labelWidth, "inside out",
                insideOut.empty() ? "no" : ("yes: " + insideOut).c_str());
}

Json RepairJson(const health::RepairReport& report) {
    Json repair = Json::object();
    repair["summary"] = health::SummarizeRepair(report);
    for (const health::RepairFigure& f : health::RepairFigures(report)) {
        if (f.count) {
            repair[f.key] = static_cast<std::uint64_t>(f.value);
        } else {
            repair[f.key] = f.value;
        }
    }
    repair["changed"] = report.Changed();
    repair["complete"] = report.Complete();
    repair["unrepaired"] = health::DescribeUnrepaired(report);
    return repair;
}

std::string RepairOutcome(const health::RepairReport& report) {
    return report.Complete() ? "watertight, oriented, outward"
                             : "not repaired: " + health::DescribeUnrepaired(report);
}

void PrintRepairLines(std::FILE* out, const health::RepairReport& report, int labelWidth) {
    const int w = labelWidth;
    std::fprintf(out, "  %-*s%s\n", w, "repair", health::SummarizeRepair(report).c_str());
    for (const health::RepairFigure& f : health::RepairFigures(report)) {
        if (f.count) {
            std::fprintf(out, "  %-*s%llu\n", w, f.label, static_cast<unsigned long long>(f.value));
        } else if (std::string(f.key).rfind("volume", 0) == 0) {
            std::fprintf(out, "  %-*s%.3f\n", w, f.label, f.value);
        } else {
            std::fprintf(out, "  %-*s%g\n", w, f.label, f.value);
        }
    }
    std::fprintf(out, "  %-*s%s\n", w, "result", RepairOutcome(report).c_str());
}

} // namespace zemrcli
