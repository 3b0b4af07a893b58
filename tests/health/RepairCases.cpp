#include "RepairCases.h"

#include <fileio/ZEMRPrintMode.h>
#include <health/MeshHealth.h>
#include <support/TorusMesh.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numeric>
#include <random>
#include <utility>

namespace repaircases {

namespace {

constexpr double kVolumeTolerance = 0.02;
// Corners are moved apart by this part of the model's diagonal: a few millionths, more than
// the default weld distance.
constexpr double kCornerShift = 3e-6;
constexpr std::size_t kTensOfFacets = 30;
constexpr std::size_t kHundredsOfFacets = 300;

ZEMRGePoint3d Centre(const Triangle& t) {
    return ZEMRGePoint3d((t.vertex[0].x + t.vertex[1].x + t.vertex[2].x) / 3,
                         (t.vertex[0].y + t.vertex[1].y + t.vertex[2].y) / 3,
                         (t.vertex[0].z + t.vertex[1].z + t.vertex[2].z) / 3);
}

double SquaredDistance(const ZEMRGePoint3d& a, const ZEMRGePoint3d& b) {
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z);
}

Triangle Facet(const ZEMRGePoint3d& a, const ZEMRGePoint3d& b, const ZEMRGePoint3d& c) {
    Triangle t;
    t.vertex[0] = a;
    t.vertex[1] = b;
    t.vertex[2] = c;
    const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    t.normal = length > 0 ? ZEMRGeVector3d(nx / length, ny / length, nz / length)
                          : ZEMRGeVector3d(0, 0, 1);
    return t;
}

double Volume(const std::vector<Triangle>& facets) {
    double sixfold = 0;
    for (const Triangle& t : facets) {
        const ZEMRGePoint3d &a = t.vertex[0], &b = t.vertex[1], &c = t.vertex[2];
        sixfold += a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) +
                   a.z * (b.x * c.y - b.y * c.x);
    }
    return sixfold / 6;
}

double Diagonal(const std::vector<Triangle>& facets) {
    ZEMRGePoint3d low = facets.front().vertex[0], high = low;
    for (const Triangle& t : facets) {
        for (const ZEMRGePoint3d& p : t.vertex) {
            low = ZEMRGePoint3d(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
            high =
                ZEMRGePoint3d(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
        }
    }
    return std::sqrt(SquaredDistance(low, high));
}

// The facets without those at the given places.
std::vector<Triangle> Without(const std::vector<Triangle>& facets, std::vector<std::size_t> gone) {
    std::sort(gone.begin(), gone.end());
    std::vector<Triangle> kept;
    for (std::size_t i = 0; i < facets.size(); ++i) {
        if (!std::binary_search(gone.begin(), gone.end(), i)) {
            kept.push_back(facets[i]);
        }
    }
    return kept;
}

// The count facets whose centres lie nearest the centre of facet around: a patch.
std::vector<std::size_t> Patch(const std::vector<Triangle>& facets, std::size_t around,
                               std::size_t count) {
    const ZEMRGePoint3d centre = Centre(facets[around]);
    std::vector<std::size_t> order(facets.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return SquaredDistance(Centre(facets[a]), centre) <
               SquaredDistance(Centre(facets[b]), centre);
    });
    order.resize(std::min(count, order.size()));
    return order;
}

std::vector<Triangle> FlipEveryTenth(std::vector<Triangle> facets) {
    for (std::size_t i = 3; i < facets.size(); i += 10) {
        facets[i] = Reversed(facets[i]);
    }
    return facets;
}

std::vector<Triangle> MoveCornersApart(std::vector<Triangle> facets) {
    const double shift = kCornerShift * Diagonal(facets);
    std::mt19937 random(11);
    const auto uniform = [&random] {
        return 2.0 * static_cast<double>(random()) / static_cast<double>(std::mt19937::max()) - 1.0;
    };
    for (Triangle& t : facets) {
        for (ZEMRGePoint3d& p : t.vertex) {
            double x = 0, y = 0, z = 0, length = 0;
            do {
                x = uniform();
                y = uniform();
                z = uniform();
                length = std::sqrt(x * x + y * y + z * z);
            } while (length > 1 || length < 0.1);
            p = ZEMRGePoint3d(p.x + shift * x / length, p.y + shift * y / length,
                              p.z + shift * z / length);
        }
    }
    return facets;
}

// Copies of every seventh facet, a facet with two equal corners and one of three corners in a
// line, the last two along edges of the model.
std::vector<Triangle> AddDuplicateAndDegenerateFacets(std::vector<Triangle> facets) {
    const std::size_t n = facets.size();
    for (std::size_t i = 0; i < n; i += 7) {
        facets.push_back(facets[i]);
    }
    const Triangle& a = facets[0];
    facets.push_back(Facet(a.vertex[0], a.vertex[0], a.vertex[1]));
    const Triangle& b = facets[1];
    const ZEMRGePoint3d middle((b.vertex[1].x + b.vertex[2].x) / 2,
                               (b.vertex[1].y + b.vertex[2].y) / 2,
                               (b.vertex[1].z + b.vertex[2].z) / 2);
    Triangle line = Facet(b.vertex[1], middle, b.vertex[2]);
    line.normal = b.normal;
    facets.push_back(line);
    return facets;
}

struct Defect {
    const char* name;
    bool needsMany;
    bool needsHundreds;
    // The broken facets and the clean volume, from the clean model.
    std::function<std::pair<std::vector<Triangle>, double>(const CleanModel&)> make;
};

std::vector<Defect> Defects() {
    const auto same = [](const CleanModel& m) { return Volume(m.facets); };
    const auto voidVolume = [](const CleanModel& m) { return std::pow(2 * m.room, 3); };
    return {
        {"OneFacetRemoved", false, false,
         [=](const CleanModel& m) {
             return std::pair{Without(m.facets, {m.facets.size() / 3}), same(m)};
         }},
        {"TwoHolesFarApart", false, false,
         [=](const CleanModel& m) {
             const std::size_t a = m.facets.size() / 5;
             std::size_t b = a;
             double farthest = -1;
             for (std::size_t i = 0; i < m.facets.size(); ++i) {
                 const double d = SquaredDistance(Centre(m.facets[i]), Centre(m.facets[a]));
                 if (d > farthest) {
                     farthest = d;
                     b = i;
                 }
             }
             return std::pair{Without(m.facets, {a, b}), same(m)};
         }},
        {"PatchOfTensRemoved", true, false,
         [=](const CleanModel& m) {
             return std::pair{
                 Without(m.facets, Patch(m.facets, m.facets.size() / 2, kTensOfFacets)), same(m)};
         }},
        {"PatchOfHundredsRemoved", true, true,
         [=](const CleanModel& m) {
             return std::pair{
                 Without(m.facets, Patch(m.facets, m.facets.size() / 2, kHundredsOfFacets)),
                 same(m)};
         }},
        {"TenthFlipped", false, false,
         [=](const CleanModel& m) {
             return std::pair{FlipEveryTenth(m.facets), same(m)};
         }},
        {"AllFlipped", false, false,
         [=](const CleanModel& m) {
             std::vector<Triangle> f = m.facets;
             std::transform(f.begin(), f.end(), f.begin(), Reversed);
             return std::pair{f, same(m)};
         }},
        {"DuplicateAndDegenerateFacetsAdded", false, false,
         [=](const CleanModel& m) {
             return std::pair{AddDuplicateAndDegenerateFacets(m.facets), same(m)};
         }},
        {"CornersMovedApart", false, false,
         [=](const CleanModel& m) {
             return std::pair{MoveCornersApart(m.facets), same(m)};
         }},
        {"VoidFacingIn", false, false,
         [=](const CleanModel& m) {
             std::vector<Triangle> f = m.facets;
             for (const Triangle& t : Cube(m.inside, m.room)) {
                 f.push_back(Reversed(t));
             }
             return std::pair{f, same(m) - voidVolume(m)};
         }},
        {"VoidFacingOut", false, false,
         [=](const CleanModel& m) {
             std::vector<Triangle> f = m.facets;
             const std::vector<Triangle> hollow = Cube(m.inside, m.room);
             f.insert(f.end(), hollow.begin(), hollow.end());
             return std::pair{f, same(m) - voidVolume(m)};
         }},
        {"SeveralAtOnce", false, false,
         [=](const CleanModel& m) {
             std::vector<Triangle> f = Without(m.facets, {m.facets.size() / 3});
             f = AddDuplicateAndDegenerateFacets(FlipEveryTenth(f));
             const std::vector<Triangle> hollow = Cube(m.inside, m.room);
             f.insert(f.end(), hollow.begin(), hollow.end());
             return std::pair{MoveCornersApart(f), same(m) - voidVolume(m)};
         }},
    };
}

} // namespace

Triangle Reversed(Triangle t) {
    std::swap(t.vertex[1], t.vertex[2]);
    t.normal = ZEMRGeVector3d(-t.normal.x, -t.normal.y, -t.normal.z);
    return t;
}

std::vector<Triangle> Cube(const ZEMRGePoint3d& centre, double half) {
    const auto p = [&](int i, int j, int k) {
        return ZEMRGePoint3d(centre.x + (2 * i - 1) * half, centre.y + (2 * j - 1) * half,
                             centre.z + (2 * k - 1) * half);
    };
    return {
        Facet(p(0, 0, 0), p(0, 1, 0), p(1, 1, 0)), Facet(p(0, 0, 0), p(1, 1, 0), p(1, 0, 0)),
        Facet(p(0, 0, 1), p(1, 0, 1), p(1, 1, 1)), Facet(p(0, 0, 1), p(1, 1, 1), p(0, 1, 1)),
        Facet(p(0, 0, 0), p(1, 0, 0), p(1, 0, 1)), Facet(p(0, 0, 0), p(1, 0, 1), p(0, 0, 1)),
        Facet(p(0, 1, 0), p(0, 1, 1), p(1, 1, 1)), Facet(p(0, 1, 0), p(1, 1, 1), p(1, 1, 0)),
        Facet(p(0, 0, 0), p(0, 0, 1), p(0, 1, 1)), Facet(p(0, 0, 0), p(0, 1, 1), p(0, 1, 0)),
        Facet(p(1, 0, 0), p(1, 1, 0), p(1, 1, 1)), Facet(p(1, 0, 0), p(1, 1, 1), p(1, 0, 1)),
    };
}

std::vector<CleanModel> CleanModels(const std::string& examplesFolder) {
    struct Sample {
        const char* file;
        const char* name;
        ZEMRGePoint3d inside;
        double room;
        bool many;
    };
    const Sample samples[] = {
        {"cube.stl", "Cube", ZEMRGePoint3d(25, 15, 10), 3, false},
        {"bar.stl", "Bar", ZEMRGePoint3d(-20, 30, 9), 2, false},
        {"cylinder.stl", "Cylinder", ZEMRGePoint3d(-30, -25, 7.5), 3, true},
        {"bracket.stl", "Bracket", ZEMRGePoint3d(12.5, -37.5, 5), 2, false},
    };
    std::vector<CleanModel> models;
    for (const Sample& s : samples) {
        ZEMRGePrint mesh;
        if (ZEMRPrintMode::GetLoadModeObject()->LoadStl(examplesFolder + "/" + s.file, mesh) != 1) {
            continue;
        }
        models.push_back({s.name, mesh.GetGePrint(), s.inside, s.room, s.many, false});
    }
    models.push_back(
        {"Torus", ZEMRBench::TorusMesh(96, 48, 20, 5), ZEMRGePoint3d(20, 0, 0), 2.8, true, true});
    return models;
}

std::vector<DefectCase> DefectCases(const std::string& examplesFolder) {
    std::vector<DefectCase> cases;
    const std::vector<Defect> defects = Defects();
    for (const CleanModel& model : CleanModels(examplesFolder)) {
        for (const Defect& defect : defects) {
            if ((defect.needsMany && !model.manyFacets) ||
                (defect.needsHundreds && !model.hundreds)) {
                continue;
            }
            auto [broken, volume] = defect.make(model);
            cases.push_back({model.name + defect.name, std::move(broken), volume});
        }
    }
    return cases;
}

bool IsRepaired(const std::vector<Triangle>& facets, double cleanVolume, std::string& why) {
    const health::MeshHealth h = health::CheckMeshHealth(facets, health::HealthOptions{0.0});
    why.clear();
    if (!h.error.empty()) {
        why = h.error;
    } else if (!h.IsWatertight()) {
        why = "not watertight: " + health::DescribeLeaks(h);
    } else if (h.IsInsideOut() || !(h.volume > 0)) {
        why = "inside out: " + health::DescribeInsideOut(h);
    } else if (h.closedShells != h.shells) {
        why = "a shell is not closed";
    } else if (h.degenerateFacets > 0) {
        why = std::to_string(h.degenerateFacets) + " degenerate facets";
    } else if (std::abs(h.volume - cleanVolume) > kVolumeTolerance * std::abs(cleanVolume)) {
        why = "volume " + std::to_string(h.volume) + " where the clean model has " +
              std::to_string(cleanVolume);
    }
    return why.empty();
}

} // namespace repaircases
