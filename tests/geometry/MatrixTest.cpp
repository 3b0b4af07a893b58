/*
 * Checks a 4 x 4 matrix: storage, products, rotation, scaling, translation, inverse and transpose.
 * Points act as row vectors, so the translation sits in row 3 and a * b applies a first. Rotation
 * and the scaling calls overwrite the whole matrix, while Move replaces just the translation, so a
 * frame with both needs the rotation first. Expected values are literals, a second calculation, or
 * properties such as orthonormal rows. Tests often fill the matrix with something else beforehand,
 * to show what a call clears or keeps.
 */
#include "ExpectNear.h"

#include <geometry/ZEMRGeometry.h>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <type_traits>

namespace {

// Equal to its own transpose, so a comparison with it cannot reveal swapped rows and columns; the
// row-major test does that.
const double kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// expected must point to 16 values stored row by row: element (2, 1) is compared with expected[9].
void ExpectElements(const ZEMRGeMatrix3d& m, const double* expected, double tolerance) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(m(r, c), expected[4 * r + c], tolerance) << "(" << r << ", " << c << ")";
        }
    }
}

// Reads a through its element operator and b through GetMatrix, with no tolerance, so this suits
// values that were copied or computed in the same way.
void ExpectSame(const ZEMRGeMatrix3d& a, const ZEMRGeMatrix3d& b) {
    double values[16];
    b.GetMatrix(values);
    ExpectElements(a, values, 0.0);
}

// An affine matrix: column 3 is (0, 0, 0, 1).
ZEMRGeMatrix3d RandomMatrix(std::mt19937& random) {
    std::uniform_real_distribution<double> element(-2.0, 2.0);
    double values[16];
    for (int i = 0; i < 16; ++i) {
        // Indices 3, 7, 11 and 15 form column 3. Keeping it at (0, 0, 0, 1) leaves a transformed
        // point's fourth coordinate at 1, so two steps can be compared with one product.
        values[i] = i % 4 == 3 ? (i == 15 ? 1.0 : 0.0) : element(random);
    }
    return ZEMRGeMatrix3d(values);
}

TEST(Matrix, DefaultAndResetGiveTheIdentity) {
    ZEMRGeMatrix3d m;
    double out[16];
    m.GetMatrix(out);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(out[i], kIdentity[i]);
    }
    // Gives Reset something to clear in both the rotation part and the translation row.
    m.Rotation(30, ZEMRGeVector3d(1, 2, 3), ZEMRGePoint3d(4, 5, 6));
    m.Reset();
    ExpectElements(m, kIdentity, 0.0);
    m.GetMatrix(nullptr); // does nothing
}

TEST(Matrix, ElementsAreRowMajorThroughEveryAccessor) {
    double values[16];
    for (int i = 0; i < 16; ++i) {
        // Each value tells its own index: (2, 1) is element 4 * 2 + 1 = 9 and reads 9.5, where
        // column order would give 6.5.
        values[i] = i + 0.5;
    }
    const ZEMRGeMatrix3d fromPointer(values);
    EXPECT_EQ(fromPointer(0, 3), 3.5);
    EXPECT_EQ(fromPointer(3, 0), 12.5);
    EXPECT_EQ(fromPointer(2, 1), 9.5);
    // Host code initialises a matrix from its 16 values by copy-initialisation.
    static_assert(std::is_convertible_v<const double*, ZEMRGeMatrix3d>);
    const ZEMRGeMatrix3d copyInitialised = values;
    ExpectSame(copyInitialised, fromPointer);
    // Each target below starts as the identity, so a setter that did nothing would fail the
    // comparison.
    ZEMRGeMatrix3d set;
    set.SetValue(values);
    ExpectSame(set, fromPointer);
    ZEMRGeMatrix3d copied(fromPointer);
    ExpectSame(copied, fromPointer);
    ZEMRGeMatrix3d assigned;
    assigned = fromPointer;
    ExpectSame(assigned, fromPointer);
    ZEMRGeMatrix3d byReference;
    byReference.SetValue(fromPointer);
    ExpectSame(byReference, fromPointer);
    ZEMRGeMatrix3d byPointer;
    byPointer.SetValue(&fromPointer);
    ExpectSame(byPointer, fromPointer);
    set(1, 2) = -7;
    EXPECT_EQ(set(1, 2), -7);
    EXPECT_EQ(fromPointer(1, 2), 6.5); // copies are independent
}

TEST(Matrix, ProductAppliesTheLeftTransformationFirst) {
    std::mt19937 random(3);
    std::uniform_real_distribution<double> coordinate(-10.0, 10.0);
    for (int trial = 0; trial < 20; ++trial) {
        const ZEMRGeMatrix3d a = RandomMatrix(random);
        const ZEMRGeMatrix3d b = RandomMatrix(random);
        const ZEMRGePoint3d start(coordinate(random), coordinate(random), coordinate(random));
        // TransformBy changes the point in place, so both routes need their own copy of the start.
        ZEMRGePoint3d stepwise = start;
        stepwise.TransformBy(a);
        stepwise.TransformBy(b);
        ZEMRGePoint3d combined = start;
        combined.TransformBy(a * b);
        ExpectNear(combined, stepwise, 1e-9);
        ZEMRGeMatrix3d inPlace = a;
        inPlace *= b;
        // No tolerance here: the in-place product must give the same values as the operator.
        ExpectSame(inPlace, a * b);
    }
}

TEST(Matrix, ProductFollowsTheRowByColumnRule) {
    double av[16];
    double bv[16];
    for (int i = 0; i < 16; ++i) {
        av[i] = i + 1;
        // Small whole numbers keep the sums exact, which allows EXPECT_EQ below. Column 3 is not
        // (0, 0, 0, 1) here, so the full product is tested: element (0, 0) is 1 * -2 + 2 * 2 + 3 *
        // 1 + 4 * 0 = 5.
        bv[i] = (i % 5) - 2;
    }
    const ZEMRGeMatrix3d product = ZEMRGeMatrix3d(av) * ZEMRGeMatrix3d(bv);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) {
                sum += av[4 * i + k] * bv[4 * k + j];
            }
            EXPECT_EQ(product(i, j), sum);
        }
    }
}

TEST(Matrix, RotationQuarterTurnAboutZUsesThePiLiteral) {
    ZEMRGeMatrix3d m;
    const ZEMRGeMatrix3d returned = m.Rotation(90, ZEMRGeVector3d(0, 0, 1), ZEMRGePoint3d());
    // Row 0 is where the x axis goes, here (0, 1, 0). The sine is flat at a quarter turn, so the
    // short pi still gives exactly 1.
    EXPECT_EQ(m(0, 1), 1.0);
    EXPECT_EQ(m(1, 0), -1.0);
    // cos of a quarter turn with 3.14159265358979 is about 2e-15: not 0, and not the 6e-17
    // the full-precision pi would give.
    EXPECT_NEAR(m(0, 0), 0.0, 1e-14);
    EXPECT_GT(std::fabs(m(0, 0)), 1e-15);
    EXPECT_NEAR(m(1, 1), 0.0, 1e-14);
    ExpectSame(returned, m);
    ZEMRGePoint3d p(1, 0, 0);
    ExpectNear(p.TransformBy(m), {0, 1, 0}, 1e-14);
}

TEST(Matrix, RotationOverwritesAndIgnoresAxisLength) {
    ZEMRGeMatrix3d unit;
    unit.Rotation(37, ZEMRGeVector3d(0, 0, 1), ZEMRGePoint3d(1, 2, 3));
    ZEMRGeMatrix3d longer;
    // Leaves a translation behind that Rotation has to overwrite. The axis (0, 0, 2) normalises to
    // (0, 0, 1) without rounding, hence the exact comparison.
    longer.Move(ZEMRGePoint3d(9, 9, 9));
    longer.Rotation(37, ZEMRGeVector3d(0, 0, 2), ZEMRGePoint3d(1, 2, 3));
    ExpectSame(longer, unit);
}

TEST(Matrix, RotationKeepsTheAxisLineFixedAndIsOrthonormal) {
    const ZEMRGeVector3d axis(1, -2, 0.5);
    const ZEMRGePoint3d centre(3, 1, -4);
    ZEMRGeMatrix3d m;
    m.Rotation(71, axis, centre);
    ZEMRGePoint3d onAxis = centre + axis * 2.5;
    // Saved first, because TransformBy overwrites onAxis before the comparison.
    const ZEMRGePoint3d before = onAxis;
    ExpectNear(onAxis.TransformBy(m), before, 1e-12);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // The dot product of rows i and j: 1 for a row with itself, 0 for two different rows.
            const double dot = m(i, 0) * m(j, 0) + m(i, 1) * m(j, 1) + m(i, 2) * m(j, 2);
            EXPECT_NEAR(dot, i == j ? 1.0 : 0.0, 1e-14);
        }
    }
    // Right-handed: seen from the axis tip the turn is counter-clockwise.
    ZEMRGeVector3d u = ZEMRGeVector3d(0, 0, 1).CrossProduct(axis);
    // u is (2, 1, 0), perpendicular to the axis. Its cross product with the turned vector points
    // along the axis for a right-handed turn of 71 degrees, and against it for the opposite turn.
    ZEMRGeVector3d turned = u;
    turned.TransformBy(m);
    EXPECT_GT(u.CrossProduct(turned).DotProduct(axis), 0.0);
}

TEST(Matrix, RotationAboutZeroAxisIsTheIdentity) {
    ZEMRGeMatrix3d m;
    // Shows that a zero axis resets the matrix instead of keeping its earlier contents.
    m.Scaling(3, ZEMRGePoint3d(1, 1, 1));
    const ZEMRGeMatrix3d returned = m.Rotation(45, ZEMRGeVector3d(0, 0, 0), ZEMRGePoint3d(5, 6, 7));
    ExpectElements(m, kIdentity, 0.0);
    ExpectElements(returned, kIdentity, 0.0);
}

TEST(Matrix, RotationByAHugeFiniteAngleStaysFinite) {
    // 1e308 degrees overflows angle * pi; the rotation is still a rotation.
    for (double angle : {1e308, -1.7e308}) {
        ZEMRGeMatrix3d m;
        m.Rotation(angle, ZEMRGeVector3d(0, 0, 1), ZEMRGePoint3d(0, 0, 0));
        ZEMRGePoint3d p(1, 0, 0);
        p.TransformBy(m);
        // An infinite angle would make sine and cosine NaN, and x and y with them.
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << angle;
        EXPECT_NEAR(p.x * p.x + p.y * p.y, 1.0, 1e-12) << angle;
        EXPECT_EQ(p.z, 0.0);
    }
}

// direction is an int so that the table can also hold 7, a value for which no axis is scaled.
struct ScaleCase {
    double factor;
    int direction;
    ZEMRGePoint3d centre;
    ZEMRGePoint3d from;
    ZEMRGePoint3d to;
};

TEST(Matrix, ScalingOnAxisScalesChosenAxesAboutTheCentre) {
    const ScaleCase cases[] = {
        {3, ScaleZ, {0, 0, 5}, {1, 1, 6}, {1, 1, 8}},
        {2, ScaleX, {1, 0, 0}, {3, 4, 5}, {5, 4, 5}},
        {2, ScaleY, {0, 1, 0}, {3, 4, 5}, {3, 7, 5}},
        {2, ScaleAll, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}},
        {2, 7, {1, 1, 1}, {2, 3, 4}, {2, 3, 4}},
        {-1, ScaleAll, {0, 0, 0}, {2, 3, 4}, {-2, -3, -4}},
    };
    for (const ScaleCase& c : cases) {
        ZEMRGeMatrix3d m;
        m.Rotation(30, ZEMRGeVector3d(1, 0, 0), ZEMRGePoint3d()); // overwritten
        // A scaled coordinate becomes centre + factor * (value - centre): in the first case z goes
        // from 6 to 5 + 3 * (6 - 5) = 8.
        m.ScalingOnAxis(c.factor, static_cast<Axis_ScaleDirection>(c.direction), c.centre);
        ZEMRGePoint3d p = c.from;
        ExpectNear(p.TransformBy(m), c.to, 1e-12);
        ZEMRGePoint3d fixed = c.centre;
        ExpectNear(fixed.TransformBy(m), c.centre, 1e-12);
    }
}

TEST(Matrix, ScalingIsUniformAboutTheCentre) {
    ZEMRGeMatrix3d m;
    const ZEMRGeMatrix3d returned = m.Scaling(2, ZEMRGePoint3d(1, 1, 1));
    ZEMRGePoint3d p(2, 2, 2);
    ExpectNear(p.TransformBy(m), {3, 3, 3}, 0);
    ZEMRGePoint3d centre(1, 1, 1);
    ExpectNear(centre.TransformBy(m), {1, 1, 1}, 0);
    ExpectSame(returned, m);
}

TEST(Matrix, MoveSetsTheTranslationRowOnly) {
    ZEMRGeMatrix3d m;
    m.Rotation(30, ZEMRGeVector3d(0, 1, 1), ZEMRGePoint3d(4, 4, 4));
    double before[16];
    m.GetMatrix(before);
    const ZEMRGeMatrix3d returned = m.Move(ZEMRGePoint3d(1, 2, 3));
    // The first 12 elements are rows 0 to 2, which must keep the rotation.
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(m(i / 4, i % 4), before[i]);
    }
    EXPECT_EQ(m(3, 0), 1);
    EXPECT_EQ(m(3, 1), 2);
    EXPECT_EQ(m(3, 2), 3);
    EXPECT_EQ(m(3, 3), before[15]);
    ExpectSame(returned, m);
    // With two points the translation is the second minus the first, (3, 4, 5). It replaces the
    // earlier (1, 2, 3) and is not added to it.
    m.Move(ZEMRGePoint3d(1, 1, 1), ZEMRGePoint3d(4, 5, 6));
    EXPECT_EQ(m(3, 0), 3);
    EXPECT_EQ(m(3, 1), 4);
    EXPECT_EQ(m(3, 2), 5);
}

struct InverseCase {
    const char* name;
    double values[16];
    double inverse[16];
};

TEST(Matrix, InverseOfKnownMatrices) {
    // The last two cases have zeros on the diagonal, so elimination that took its pivots there
    // without exchanging rows or columns would divide by zero. In the last, 3 at (1, 2) comes back
    // as 1/3 at (2, 1).
    const InverseCase cases[] = {
        {"diagonal",
         {2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0, 0, 0, 0, 1},
         {0.5, 0, 0, 0, 0, 0.25, 0, 0, 0, 0, 0.125, 0, 0, 0, 0, 1}},
        {"translation",
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1},
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, -2, -3, 1}},
        {"permutation with zero diagonal",
         {0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1},
         {0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1}},
        {"largest pivot off the diagonal",
         {1, 0, 0, 0, 0, 0, 3, 0, 0, 2, 0, 0, 0, 0, 0, 1},
         {1, 0, 0, 0, 0, 0, 0.5, 0, 0, 1.0 / 3.0, 0, 0, 0, 0, 0, 1}},
    };
    for (const InverseCase& c : cases) {
        SCOPED_TRACE(c.name);
        ZEMRGeMatrix3d m(c.values);
        ZEMRGeMatrix3d& returned = m.Inverse();
        EXPECT_EQ(&returned, &m);
        ExpectElements(m, c.inverse, 1e-15);
    }
}

TEST(Matrix, InverseTimesMatrixIsTheIdentity) {
    std::mt19937 random(17);
    for (int trial = 0; trial < 50; ++trial) {
        ZEMRGeMatrix3d a = RandomMatrix(random);
        for (int i = 0; i < 4; ++i) {
            // Lifts the diagonal to at least 3 while the other elements stay within 2; a nearly
            // singular matrix would magnify rounding beyond the tolerance.
            a(i, i) += 5.0; // well conditioned
        }
        ZEMRGeMatrix3d inverse = a;
        inverse.Inverse();
        ExpectElements(a * inverse, kIdentity, 1e-12);
        ExpectElements(inverse * a, kIdentity, 1e-12);
    }
    ZEMRGeMatrix3d rotation;
    rotation.Rotation(33, ZEMRGeVector3d(1, 2, 3), ZEMRGePoint3d(-1, 5, 2));
    ZEMRGeMatrix3d inverse = rotation;
    inverse.Inverse();
    ExpectElements(rotation * inverse, kIdentity, 1e-12);
}

struct SingularCase {
    const char* name;
    double values[16];
};

// Singular is decided with a tolerance: a last pivot of 1e-9 has an inverse on paper but is
// refused. That pivot comes up after the other rows are done, so partial results must not reach
// the matrix.
TEST(Matrix, InverseOfSingularMatrixLeavesItExactlyAsItWas) {
    const SingularCase cases[] = {
        {"all zero", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"two equal rows", {1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 9, 1, 2, 3}},
        {"rank one", {1, 2, 3, 4, 2, 4, 6, 8, 3, 6, 9, 12, 4, 8, 12, 16}},
        {"last pivot tiny", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1e-9}},
        {"projection", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 5, 6, 7, 1}},
    };
    for (const SingularCase& c : cases) {
        SCOPED_TRACE(c.name);
        ZEMRGeMatrix3d m(c.values);
        // Inverse hands back the matrix and no status, so unchanged elements are the sole sign of
        // failure here.
        m.Inverse();
        ExpectElements(m, c.values, 0.0);
    }
}

TEST(Matrix, InvertTransposesEvenWhenThatIsNoInverse) {
    double values[16];
    for (int i = 0; i < 16; ++i) {
        values[i] = i;
    }
    ZEMRGeMatrix3d m(values);
    // invert and Inverse are different operations: this one swaps rows and columns, so (0, 1)
    // changes from 1 to 4.
    ZEMRGeMatrix3d& returned = m.invert();
    EXPECT_EQ(&returned, &m);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(m(r, c), values[4 * c + r]);
        }
    }
    // A transpose undoes a pure rotation. For a translation it moves the 1, 2, 3 from row 3 into
    // column 3, where they no longer shift the point back.
    ZEMRGeMatrix3d translation;
    translation.Move(ZEMRGePoint3d(1, 2, 3));
    ZEMRGeMatrix3d transposed = translation;
    transposed.invert();
    ZEMRGePoint3d p(0, 0, 0);
    p.TransformBy(translation);
    p.TransformBy(transposed);
    EXPECT_NE(p.x, 0.0); // the transpose does not undo a translation
}

TEST(Matrix, GetCoordSystemReportsTranslationAndAxisRows) {
    ZEMRGeMatrix3d m;
    m.Rotation(90, ZEMRGeVector3d(0, 0, 1), ZEMRGePoint3d());
    // Must follow Rotation, which would clear the translation again.
    m.Move(ZEMRGePoint3d(7, 8, 9));
    ZEMRGePoint3d origin;
    ZEMRGeVector3d x;
    ZEMRGeVector3d y;
    ZEMRGeVector3d z;
    m.GetCoordSystem(origin, x, y, z);
    ExpectNear(origin, {7, 8, 9}, 0);
    EXPECT_EQ(x.x, m(0, 0));
    EXPECT_EQ(x.y, m(0, 1));
    EXPECT_EQ(x.z, m(0, 2));
    EXPECT_EQ(y.x, m(1, 0));
    EXPECT_EQ(y.y, m(1, 1));
    EXPECT_EQ(y.z, m(1, 2));
    EXPECT_EQ(z.x, m(2, 0));
    EXPECT_EQ(z.y, m(2, 1));
    EXPECT_EQ(z.z, m(2, 2));
    // The x axis of this frame is the world's y axis.
    EXPECT_NEAR(x.y, 1.0, 1e-15);
}

} // namespace
