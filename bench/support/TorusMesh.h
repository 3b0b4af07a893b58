// A closed torus, by default of 1,000,000 facets: 1000 steps around the ring, 500 around the
// tube. The last step of each turn meets the first at the same vertex, so every edge is shared
// exactly.
#pragma once

#include <geometry/ZEMRGePrint.h>
#include <geometry/ZEMRGeTolerance.h>

#include <cmath>
#include <cstddef>
#include <vector>

namespace ZEMRBench {

inline std::vector<Triangle> TorusMesh(int ringSteps = 1000, int tubeSteps = 500,
                                       double ringRadius = 50.0, double tubeRadius = 12.5) {
    auto point = [=](int i, int j) {
        const double u = 2 * kPi * (i % ringSteps) / ringSteps;
        const double v = 2 * kPi * (j % tubeSteps) / tubeSteps;
        const double r = ringRadius + tubeRadius * std::cos(v);
        return ZEMRGePoint3d(r * std::cos(u), r * std::sin(u), tubeRadius * std::sin(v));
    };
    auto normal = [=](int i, int j) {
        const double u = 2 * kPi * (i + 0.5) / ringSteps;
        const double v = 2 * kPi * (j + 0.5) / tubeSteps;
        return ZEMRGeVector3d(std::cos(v) * std::cos(u), std::cos(v) * std::sin(u), std::sin(v));
    };
    std::vector<Triangle> triangles;
    triangles.reserve(2 * static_cast<std::size_t>(ringSteps) *
                      static_cast<std::size_t>(tubeSteps));
    for (int i = 0; i < ringSteps; ++i) {
        for (int j = 0; j < tubeSteps; ++j) {
            Triangle a;
            a.vertex[0] = point(i, j);
            a.vertex[1] = point(i + 1, j);
            a.vertex[2] = point(i + 1, j + 1);
            a.normal = normal(i, j);
            Triangle b;
            b.vertex[0] = point(i, j);
            b.vertex[1] = point(i + 1, j + 1);
            b.vertex[2] = point(i, j + 1);
            b.normal = a.normal;
            triangles.push_back(a);
            triangles.push_back(b);
        }
    }
    return triangles;
}

} // namespace ZEMRBench
