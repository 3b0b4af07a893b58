#include "MeshAssembly.h"

#include <platform/Memory.h>

#include <cmath>

namespace formats {

Affine Affine::Then(const Affine& next) const {
    Affine result;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 3; ++col) {
            double sum = row == 3 ? next.m[3][col] : 0.0;
            for (int k = 0; k < 3; ++k) {
                sum += m[row][k] * next.m[k][col];
            }
            result.m[row][col] = sum;
        }
    }
    return result;
}

double Affine::Determinant() const {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

bool Affine::IsFinite() const {
    for (const auto& row : m) {
        for (const double value : row) {
            if (!std::isfinite(value)) {
                return false;
            }
        }
    }
    return true;
}

bool Affine::IsIdentity() const {
    const Affine identity;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 3; ++col) {
            if (m[row][col] != identity.m[row][col]) {
                return false;
            }
        }
    }
    return true;
}

Affine Affine::Scaling(double factor) {
    Affine result;
    for (int k = 0; k < 3; ++k) {
        result.m[k][k] = factor;
    }
    return result;
}

Affine Affine::Translation(double x, double y, double z) {
    Affine result;
    result.m[3][0] = x;
    result.m[3][1] = y;
    result.m[3][2] = z;
    return result;
}

bool AppendTransformed(const IndexedMesh& mesh, const Affine& transform, double limit,
                       std::vector<Triangle>& out, std::size_t& badVertex) {
    const bool identity = transform.IsIdentity();
    const auto& m = transform.m;
    // Corners, not vertices, are placed: an object repeated many times costs its facets each
    // time, however many vertices it holds that no triangle uses.
    const auto place = [&](std::uint32_t index, ZEMRGePoint3d& p) {
        const float* v = &mesh.vertices[std::size_t{index} * 3];
        const double x = v[0], y = v[1], z = v[2];
        if (identity) {
            p.x = x;
            p.y = y;
            p.z = z;
        } else {
            p.x = x * m[0][0] + y * m[1][0] + z * m[2][0] + m[3][0];
            p.y = x * m[0][1] + y * m[1][1] + z * m[2][1] + m[3][1];
            p.z = x * m[0][2] + y * m[1][2] + z * m[2][2] + m[3][2];
        }
        // The negated test also refuses NaN.
        return std::abs(p.x) <= limit && std::abs(p.y) <= limit && std::abs(p.z) <= limit;
    };
    const bool mirrored = transform.Determinant() < 0;
    const std::size_t triangles = mesh.TriangleCount();
    const std::size_t first = out.size();
    if (out.capacity() < first + triangles) {
        out.reserve(first + triangles);
    }
    if (first == 0) {
        platform::AdviseLargeFill(out.data(), out.capacity() * sizeof(Triangle));
    }
    out.resize(first + triangles);
    const std::uint32_t* t = mesh.triangles.data();
    for (std::size_t i = 0; i < triangles; ++i, t += 3) {
        Triangle& facet = out[first + i];
        ZEMRGePoint3d* corners[3] = {&facet.vertex[0], &facet.vertex[mirrored ? 2 : 1],
                                     &facet.vertex[mirrored ? 1 : 2]};
        for (int k = 0; k < 3; ++k) {
            if (!place(t[k], *corners[k])) {
                badVertex = t[k];
                return false;
            }
        }
        facet.normal = WindingNormal(facet);
    }
    return true;
}

} // namespace formats
