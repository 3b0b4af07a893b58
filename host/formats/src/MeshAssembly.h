#pragma once

#include <geometry/ZEMRGePrint.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace formats {

// An affine transformation as a 3MF writes it: rows 0 to 2 the linear part, row 3 the
// translation. Points are row vectors multiplied on the left, so a.Then(b) applies a first.
struct Affine {
    double m[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};

    // This transformation first, then next.
    Affine Then(const Affine& next) const;
    // The determinant of the linear part.
    double Determinant() const;
    // True when every element is a finite number.
    bool IsFinite() const;
    // True when the elements are exactly those of the identity.
    bool IsIdentity() const;
    // Scaling by factor along every axis.
    static Affine Scaling(double factor);
    // Translation by (x, y, z).
    static Affine Translation(double x, double y, double z);
};

// The indexed mesh of one object: three floats per vertex, three indices per triangle.
struct IndexedMesh {
    std::vector<float> vertices;
    std::vector<std::uint32_t> triangles;

    // The number of vertices.
    std::size_t VertexCount() const { return vertices.size() / 3; }
    // The number of triangles.
    std::size_t TriangleCount() const { return triangles.size() / 3; }
};

// Appends the mesh's triangles, transformed, to out, each with the normal of its winding; a
// transform that mirrors (negative determinant) has each winding turned back so that the
// facets still face outwards. The identity copies every coordinate bit for bit. The vertex
// indices must lie in range; vertices no triangle uses are not looked at. Returns false, with
// badVertex the first vertex concerned, when a transformed coordinate of a triangle's corner is
// not finite or lies beyond limit in magnitude; out may then hold part of the mesh.
bool AppendTransformed(const IndexedMesh& mesh, const Affine& transform, double limit,
                       std::vector<Triangle>& out, std::size_t& badVertex);

} // namespace formats
