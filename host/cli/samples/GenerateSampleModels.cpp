// Writes the small sample models of examples/: a few solids, some as ASCII
// and some as binary STL. The output is byte for byte the same on every run
// and platform, so the committed files can be checked against a fresh run.
// With --sets, writes instead sets of mixed models for the arrangement, one
// folder per set, as binary STL: cubes, long bars, cylinders, and large
// irregular shapes among small parts.
//
//   zemr-samples OUTDIR
//   zemr-samples --sets OUTDIR
#include <platform/File.h>

#include <CLI/CLI.hpp>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979;

struct Vertex {
    float x = 0, y = 0, z = 0;
};

struct Facet {
    Vertex normal;
    std::array<Vertex, 3> corner;
};

struct Point2 {
    double x = 0, y = 0;
};

Vertex MakeVertex(double x, double y, double z) {
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

// A facet whose normal follows the corner order (counter-clockwise seen from outside).
Facet MakeFacet(const Vertex& a, const Vertex& b, const Vertex& c) {
    const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (length > 0) {
        nx /= length;
        ny /= length;
        nz /= length;
    }
    return {MakeVertex(nx, ny, nz), {a, b, c}};
}

// A prism: the polygon (counter-clockwise, seen from above) from z0 to z1.
// The caps use the given triangles of polygon indices.
std::vector<Facet> Extrude(const std::vector<Point2>& polygon,
                           const std::vector<std::array<int, 3>>& capTriangles, double z0,
                           double z1) {
    std::vector<Facet> facets;
    auto bottom = [&](int i) { return MakeVertex(polygon[i].x, polygon[i].y, z0); };
    auto top = [&](int i) { return MakeVertex(polygon[i].x, polygon[i].y, z1); };
    for (const auto& t : capTriangles) {
        facets.push_back(MakeFacet(top(t[0]), top(t[1]), top(t[2])));
        facets.push_back(MakeFacet(bottom(t[0]), bottom(t[2]), bottom(t[1])));
    }
    const int n = static_cast<int>(polygon.size());
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        facets.push_back(MakeFacet(bottom(i), bottom(j), top(j)));
        facets.push_back(MakeFacet(bottom(i), top(j), top(i)));
    }
    return facets;
}

std::vector<std::array<int, 3>> FanTriangles(int count) {
    std::vector<std::array<int, 3>> triangles;
    for (int i = 1; i + 1 < count; ++i) {
        triangles.push_back({0, i, i + 1});
    }
    return triangles;
}

// A rectangle of the given size, centred on (cx, cy) and turned by angle degrees.
std::vector<Point2> Rectangle(double cx, double cy, double width, double depth, double angle) {
    const double c = std::cos(angle * kPi / 180.0), s = std::sin(angle * kPi / 180.0);
    std::vector<Point2> points;
    for (auto [u, v] : std::array<std::array<double, 2>, 4>{
             {{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}}}) {
        const double x = u * width, y = v * depth;
        points.push_back({cx + x * c - y * s, cy + x * s + y * c});
    }
    return points;
}

std::vector<Point2> Circle(double cx, double cy, double radius, int segments) {
    std::vector<Point2> points;
    for (int i = 0; i < segments; ++i) {
        const double a = 2.0 * kPi * i / segments;
        points.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a)});
    }
    return points;
}

// Shortest text that reads back as the same float, the same on every platform.
std::string FormatNumber(float value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// The model as an ASCII STL file.
std::string AsciiBytes(const std::string& name, const std::vector<Facet>& facets) {
    std::ostringstream out;
    out << "solid " << name << "\n";
    auto triple = [](const Vertex& v) {
        return FormatNumber(v.x) + " " + FormatNumber(v.y) + " " + FormatNumber(v.z);
    };
    for (const Facet& f : facets) {
        out << "  facet normal " << triple(f.normal) << "\n    outer loop\n";
        for (const Vertex& v : f.corner) {
            out << "      vertex " << triple(v) << "\n";
        }
        out << "    endloop\n  endfacet\n";
    }
    out << "endsolid " << name << "\n";
    return out.str();
}

void PutFloat(std::string& bytes, float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
    }
}

// The model as a binary STL file.
std::string BinaryBytes(const std::string& name, const std::vector<Facet>& facets) {
    std::string bytes = "zemr sample model " + name;
    bytes.resize(80, '\0');
    const auto count = static_cast<std::uint32_t>(facets.size());
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<char>((count >> (8 * i)) & 0xFF));
    }
    for (const Facet& f : facets) {
        for (const Vertex* v : {&f.normal, &f.corner[0], &f.corner[1], &f.corner[2]}) {
            PutFloat(bytes, v->x);
            PutFloat(bytes, v->y);
            PutFloat(bytes, v->z);
        }
        bytes.append(2, '\0');
    }
    return bytes;
}

struct SampleModel {
    const char* name;
    bool ascii;
    std::vector<Facet> facets;
};

std::vector<SampleModel> SampleModels() {
    std::vector<SampleModel> models;
    // A 20 mm cube standing on the platform, off the centre.
    models.push_back({"cube", true, Extrude(Rectangle(25, 15, 20, 20, 0), FanTriangles(4), 0, 20)});
    // A bar lying turned by 30 degrees, raised 5 mm above the platform.
    models.push_back(
        {"bar", true, Extrude(Rectangle(-20, 30, 40, 10, 30), FanTriangles(4), 5, 13)});
    // A cylinder of radius 12 and height 15, 48 sides.
    models.push_back(
        {"cylinder", false, Extrude(Circle(-30, -25, 12, 48), FanTriangles(48), 0, 15)});
    // An L-shaped bracket, 40 by 30, 10 high.
    const std::vector<Point2> bracket = {{10, -40}, {50, -40}, {50, -35},
                                         {15, -35}, {15, -10}, {10, -10}};
    models.push_back(
        {"bracket", false, Extrude(bracket, {{0, 1, 2}, {0, 2, 3}, {0, 3, 5}, {3, 4, 5}}, 0, 10)});
    return models;
}

struct SampleSet {
    const char* name;
    std::vector<SampleModel> models;
};

SampleModel Block(const char* name, double width, double depth, double height) {
    return {name, false, Extrude(Rectangle(0, 0, width, depth, 0), FanTriangles(4), 0, height)};
}

SampleModel Cylinder(const char* name, double diameter, double height) {
    return {name, false, Extrude(Circle(0, 0, diameter / 2, 48), FanTriangles(48), 0, height)};
}

SampleModel Polygon(const char* name, const std::vector<Point2>& convex, double height) {
    return {name, false, Extrude(convex, FanTriangles(static_cast<int>(convex.size())), 0, height)};
}

// Sets for a platform of 200 x 200 mm at the default spacing of 5 mm; every set fits.
std::vector<SampleSet> ArrangementSets() {
    std::vector<SampleSet> sets;
    SampleSet cubes{"cubes", {}};
    for (int i = 0; i < 8; ++i) {
        cubes.models.push_back(Block("cube", 25, 25, 25));
    }
    sets.push_back(cubes);

    SampleSet bars{"bars-and-cubes", {}};
    for (int i = 0; i < 5; ++i) {
        bars.models.push_back(Block("bar", 110 - 10 * i, 8, 6));
        bars.models.push_back(Block("cube", 18, 18, 18));
    }
    sets.push_back(bars);

    SampleSet round{"cylinders-and-blocks", {}};
    for (int i = 0; i < 6; ++i) {
        round.models.push_back(Cylinder("wheel", 36, 20));
        round.models.push_back(Cylinder("peg", 18, 30));
        round.models.push_back(Block("block", 30, 12, 10));
    }
    sets.push_back(round);

    SampleSet irregular{"large-irregular-among-small-parts", {}};
    irregular.models.push_back(
        Polygon("hull", {{0, 0}, {120, 10}, {135, 60}, {70, 110}, {10, 80}}, 40));
    for (int i = 0; i < 8; ++i) {
        irregular.models.push_back(Block("clip", 16, 10, 8));
        irregular.models.push_back(Cylinder("knob", 14, 12));
    }
    irregular.models.push_back(Block("strip", 60, 20, 5));
    sets.push_back(irregular);

    // Ordinary parts with one large irregular model and one rounded one.
    SampleSet plate{"ordinary-parts-with-two-large", {}};
    plate.models.push_back(
        Polygon("housing", {{0, 0}, {100, 0}, {115, 40}, {80, 85}, {15, 70}}, 30));
    plate.models.push_back(Cylinder("dome", 60, 25));
    for (int i = 0; i < 17; ++i) {
        const double size = 18 + (i * 7) % 15;
        switch (i % 3) {
        case 0:
            plate.models.push_back(Block("part", size, size * 0.7, 10));
            break;
        case 1:
            plate.models.push_back(Block("lever", size * 1.8, 8, 5));
            break;
        default:
            plate.models.push_back(Cylinder("spacer", size * 0.8, 12));
        }
    }
    sets.push_back(plate);
    return sets;
}

// Writes the model through the safe replace: a file already there is replaced whole.
bool WriteModel(const std::filesystem::path& path, const SampleModel& model) {
    const std::string bytes =
        model.ascii ? AsciiBytes(model.name, model.facets) : BinaryBytes(model.name, model.facets);
    const platform::FileResult written = platform::SafeReplace(path.string(), bytes);
    if (!written.Ok()) {
        std::fprintf(stderr, "zemr-samples: cannot write %s: %s\n", path.string().c_str(),
                     written.reason.c_str());
    }
    for (const std::string& note : written.notes) {
        std::fprintf(stderr, "zemr-samples: warning: %s: %s\n", path.string().c_str(),
                     note.c_str());
    }
    return written.Ok();
}

constexpr const char* kHelp = R"(usage: zemr-samples OUTDIR
       zemr-samples --sets OUTDIR

Writes zemr's sample models (cube.stl, bar.stl, cylinder.stl, bracket.stl)
into OUTDIR (made when missing); with --sets, the arrangement sets instead, one
folder of models per set.
Exit status: 0 done, 1 a file that cannot be written, 2 usage error.
)";

int Run(int argc, char** argv) {
    CLI::App app("", "zemr-samples");
    app.allow_windows_style_options(false);
    bool sets = false;
    std::string outdir;
    app.add_flag("--sets", sets);
    app.add_option("OUTDIR", outdir)->required();
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::fputs(kHelp, stdout);
        return 0;
    } catch (const CLI::ParseError& error) {
        std::fprintf(stderr, "zemr-samples: %s (see zemr-samples --help)\n", error.what());
        return 2;
    }
    if (outdir.empty()) {
        std::fprintf(stderr, "zemr-samples: empty folder name\n");
        return 2;
    }
    const std::filesystem::path folder = outdir;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (sets) {
        for (const SampleSet& set : ArrangementSets()) {
            const auto setFolder = folder / set.name;
            std::filesystem::create_directories(setFolder, error);
            for (std::size_t i = 0; i < set.models.size(); ++i) {
                char prefix[32];
                std::snprintf(prefix, sizeof prefix, "%02zu-", i + 1);
                const auto path = setFolder / (prefix + std::string(set.models[i].name) + ".stl");
                if (!WriteModel(path, set.models[i])) {
                    return 1;
                }
            }
        }
        return 0;
    }
    for (const SampleModel& model : SampleModels()) {
        if (!WriteModel(folder / (std::string(model.name) + ".stl"), model)) {
            return 1;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "zemr-samples: %s\n", error.what());
        return 1;
    }
}
