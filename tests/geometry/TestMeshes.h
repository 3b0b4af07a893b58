/*
 * Builds vectors of facets in memory for tests that need geometry without reading a mesh: random
 * triangles, a subdivided box and an ellipsoid. The box and ellipsoid makers compute grid points
 * and hand them to Facet, which keeps corners and normal as given, so the two agree only because
 * the callers order their corners to suit. No state is kept between calls.
 */
#pragma once

// Small mesh makers shared by the geometry tests and benchmarks.

#include <geometry/ZEMRGeometry.h>

#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

namespace testmesh {

// The normal is neither derived from the corners nor normalised. The default +z fits a horizontal
// facet wound counter-clockwise seen from above.
inline Triangle Facet(const ZEMRGePoint3d& a, const ZEMRGePoint3d& b, const ZEMRGePoint3d& c,
                      const ZEMRGeVector3d& normal = ZEMRGeVector3d(0.0, 0.0, 1.0)) {
    Triangle t;
    t.vertex[0] = a;
    t.vertex[1] = b;
    t.vertex[2] = c;
    t.normal = normal;
    return t;
}

// Facets with vertices spread uniformly in the box [-size, size]^3 around centre.
inline std::vector<Triangle> RandomFacets(std::size_t count, unsigned seed, double size = 50.0,
                                          ZEMRGePoint3d centre = ZEMRGePoint3d()) {
    // A seed repeats its mesh within one build, but not necessarily across toolchains: the
    // distribution's algorithm and the evaluation order of the three arguments of Set are left to
    // the implementation.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> coordinate(-size, size);
    std::vector<Triangle> facets(count);
    for (Triangle& t : facets) {
        for (ZEMRGePoint3d& v : t.vertex) {
            v.Set(centre.x + coordinate(random), centre.y + coordinate(random),
                  centre.z + coordinate(random));
        }
        // Drawn independently of the corners, so it says nothing about the facet's plane or
        // winding.
        t.normal.Set(coordinate(random), coordinate(random), coordinate(random));
        t.normal.Normalize();
    }
    return facets;
}

// The surface of the box [0, sx] x [0, sy] x [0, sz], each face split into n x n squares of
// two facets, then turned by degrees about the vertical through the origin.
inline std::vector<Triangle> BoxFacets(double sx, double sy, double sz, int n,
                                       double degrees = 0.0) {
    std::vector<Triangle> facets;
    // u and v span the whole face, and u x v must point along normal, because both facets of a
    // square wind from u towards v. The top passes ex, ey for +z; the bottom swaps them for -z.
    auto face = [&](ZEMRGePoint3d origin, ZEMRGeVector3d u, ZEMRGeVector3d v,
                    ZEMRGeVector3d normal) {
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                const ZEMRGePoint3d p00 = origin + u * (double(i) / n) + v * (double(j) / n);
                const ZEMRGePoint3d p10 = origin + u * (double(i + 1) / n) + v * (double(j) / n);
                const ZEMRGePoint3d p11 =
                    origin + u * (double(i + 1) / n) + v * (double(j + 1) / n);
                const ZEMRGePoint3d p01 = origin + u * (double(i) / n) + v * (double(j + 1) / n);
                facets.push_back(Facet(p00, p10, p11, normal));
                facets.push_back(Facet(p00, p11, p01, normal));
            }
        }
    };
    const ZEMRGeVector3d ex(sx, 0.0, 0.0);
    const ZEMRGeVector3d ey(0.0, sy, 0.0);
    const ZEMRGeVector3d ez(0.0, 0.0, sz);
    face(ZEMRGePoint3d(0, 0, 0), ey, ex, ZEMRGeVector3d(0, 0, -1));
    face(ZEMRGePoint3d(0, 0, sz), ex, ey, ZEMRGeVector3d(0, 0, 1));
    face(ZEMRGePoint3d(0, 0, 0), ex, ez, ZEMRGeVector3d(0, -1, 0));
    face(ZEMRGePoint3d(0, sy, 0), ez, ex, ZEMRGeVector3d(0, 1, 0));
    face(ZEMRGePoint3d(0, 0, 0), ez, ey, ZEMRGeVector3d(-1, 0, 0));
    face(ZEMRGePoint3d(sx, 0, 0), ey, ez, ZEMRGeVector3d(1, 0, 0));
    // Skipped at 0, so that an unturned box keeps its unrounded corners.
    if (degrees != 0.0) {
        ZEMRGeMatrix3d turn;
        turn.Rotation(degrees, ZEMRGeVector3d(0, 0, 1), ZEMRGePoint3d());
        for (Triangle& t : facets) {
            for (ZEMRGePoint3d& p : t.vertex) {
                p.TransformBy(turn);
            }
            t.normal.TransformBy(turn);
        }
    }
    return facets;
}

// A closed ellipsoid with radii (rx, ry, rz) around centre, from a grid of rings x segments;
// 2 * rings * segments facets.
inline std::vector<Triangle> EllipsoidFacets(int rings, int segments, double rx, double ry,
                                             double rz, ZEMRGePoint3d centre = ZEMRGePoint3d()) {
    const double pi = 3.14159265358979323846;
    // Theta runs from 0 at the +z pole to pi at the other one, phi once round the axis; with rings
    // = 4, ring 2 is the equator.
    auto at = [&](int ring, int segment) {
        const double theta = pi * ring / rings;
        const double phi = 2.0 * pi * segment / segments;
        return ZEMRGePoint3d(centre.x + rx * std::sin(theta) * std::cos(phi),
                             centre.y + ry * std::sin(theta) * std::sin(phi),
                             centre.z + rz * std::cos(theta));
    };
    std::vector<Triangle> facets;
    facets.reserve(2 * static_cast<std::size_t>(rings) * static_cast<std::size_t>(segments));
    for (int i = 0; i < rings; ++i) {
        for (int j = 0; j < segments; ++j) {
            const ZEMRGePoint3d a = at(i, j);
            const ZEMRGePoint3d b = at(i + 1, j);
            const ZEMRGePoint3d c = at(i + 1, j + 1);
            const ZEMRGePoint3d d = at(i, j + 1);
            // Both facets share the direction from centre to a, an approximation of their true
            // normal. In the first ring a and d are the same pole, so the second facet has no area
            // there, yet it still counts towards the total.
            const ZEMRGeVector3d n(ZEMRGeVector3d(a - centre).Normalize());
            facets.push_back(Facet(a, b, c, n));
            facets.push_back(Facet(a, c, d, n));
        }
    }
    return facets;
}

} // namespace testmesh
