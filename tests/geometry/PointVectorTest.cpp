/*
 * Table-driven tests that pin down the exact numeric behaviour of points and vectors: comparison,
 * arithmetic, moving, turning, scaling, matrix transforms and angles. In most tests the operation
 * runs on a local object, and both that object and the returned value are checked, because Move,
 * RotateBy and TransformBy change their object as well as returning the result, while Scale only
 * returns it. A tolerance of 0 marks results that must match exactly; small tolerances are kept
 * for results that go through square roots or trigonometry.
 */
#include "ExpectNear.h"

#include <geometry/ZEMRGeometry.h>

#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>
#include <utility>

namespace {

struct OrderCase {
    ZEMRGePoint3d a;
    ZEMRGePoint3d b;
    bool greater;
};

// The tolerance of 1e-6 is exclusive. With y of 5e-7 against -5e-7 the gap is exactly 1e-6, so y
// already decides and the result is true; had it counted as equal, z would have compared 0 with 9
// and given false.
TEST(Point, GreaterIsLexicographicWithToleranceOnXAndYOnly) {
    const OrderCase cases[] = {
        {{1, 2, 3}, {1 + 5e-7, 1, 100}, true},              // x within tolerance, y decides
        {{1, 2, 3}, {1, 2, 3}, false},                      // equal
        {{1, 2, 3}, {1, 2 + 5e-7, 2}, true},                // x and y within tolerance, z decides
        {{1, 2, 3}, {1, 2, 3 - 1e-12}, true},               // z compared exactly
        {{1, 2, 3 - 1e-12}, {1, 2, 3}, false},              // z compared exactly
        {{1, 0, 0}, {1 - 2e-6, 5, 5}, true},                // x differs by more than tolerance
        {{1 - 2e-6, 5, 5}, {1, 0, 0}, false},               // x differs by more than tolerance
        {{1, 5e-7, 0}, {1, -5e-7, 9}, true},                // y differs by exactly 1e-6
        {{1, 2 - 4e-7, 0}, {1 + 4e-7, 2 + 4e-7, -1}, true}, // both within, z decides
    };
    for (const OrderCase& c : cases) {
        ZEMRGePoint3d a = c.a;
        EXPECT_EQ(a > c.b, c.greater) << a.x << " " << a.y << " " << a.z;
    }
}

TEST(Point, ArithmeticIsComponentWise) {
    const ZEMRGePoint3d p(1, 2, 3);
    const ZEMRGePoint3d q(4, -5, 6.5);
    // Inputs are small integers and halves, which doubles represent exactly, so sums, differences
    // and products can be held to a tolerance of 0.
    ExpectNear(p + q, {5, -3, 9.5}, 0);
    ExpectNear(p + ZEMRGeVector3d(1, 1, 1), {2, 3, 4}, 0);
    ExpectNear(p - q, {-3, 7, -3.5}, 0);
    ExpectNear(p * 2.0, {2, 4, 6}, 0);
    ZEMRGePoint3d r = p;
    r += q;
    ExpectNear(r, {5, -3, 9.5}, 0);
    r -= q;
    ExpectNear(r, p, 0);
    // The square root of 9 + 16 + 144 is 13.
    EXPECT_DOUBLE_EQ(ZEMRGePoint3d(0, 0, 0).DistanceTo(ZEMRGePoint3d(3, 4, 12)), 13.0);
}

// Each move starts from (1, 2, 3), so expected is that point plus distance times the direction
// reduced to unit length.
struct MoveCase {
    ZEMRGeVector3d direction;
    double distance;
    ZEMRGePoint3d expected;
};

TEST(Point, MoveGoesDistanceAlongTheUnitDirection) {
    // Direction (3, 4, 0) has length 5, so a distance of 10 adds (6, 8, 0) and gives (7, 10, 3). A
    // zero direction has no unit form and must leave the point where it is.
    const MoveCase cases[] = {
        {{0, 0, 5}, 2, {1, 2, 5}},
        {{0, 0, 0}, 2, {1, 2, 3}},
        {{3, 4, 0}, 10, {7, 10, 3}},
        {{0, -2, 0}, 1.5, {1, 0.5, 3}},
    };
    for (const MoveCase& c : cases) {
        ZEMRGePoint3d p(1, 2, 3);
        const ZEMRGePoint3d returned = p.Move(c.direction, c.distance);
        ExpectNear(p, c.expected, 1e-12);
        ExpectNear(returned, p, 0);
    }
}

// Angles are in degrees, and the axis need not have unit length: one case uses (1, 1, 1).
struct RotateCase {
    double angle;
    ZEMRGeVector3d axis;
    ZEMRGePoint3d centre;
    ZEMRGePoint3d from;
    ZEMRGePoint3d to;
};

TEST(Point, RotateByTurnsRightHandedAboutTheAxisThroughTheCentre) {
    // In the last case the offset from the centre is (1, 0) in x and y; turning it by -90 gives
    // (0, -1), hence (1, 0, 3). The centre's z of 7 has no effect because the axis runs along z.
    const RotateCase cases[] = {
        {90, {0, 0, 1}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
        {90, {0, 0, -1}, {0, 0, 0}, {1, 0, 0}, {0, -1, 0}},
        {180, {0, 0, 1}, {10, 0, 0}, {0, 0, 0}, {20, 0, 0}},
        {90, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {90, {0, 1, 0}, {0, 0, 0}, {0, 0, 1}, {1, 0, 0}},
        {120, {1, 1, 1}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
        {-90, {0, 0, 1}, {1, 1, 7}, {2, 1, 3}, {1, 0, 3}},
    };
    for (const RotateCase& c : cases) {
        ZEMRGePoint3d p = c.from;
        const ZEMRGePoint3d returned = p.RotateBy(c.angle, c.axis, c.centre);
        ExpectNear(p, c.to, 1e-12);
        ExpectNear(returned, p, 0);
    }
}

TEST(Point, ScaleReturnsTheProductAndLeavesThePoint) {
    const ZEMRGePoint3d p(1, 2, 3);
    // Called on a const point, so Scale cannot be turned into an in-place operation like Move
    // without breaking this test.
    const ZEMRGePoint3d scaled = p.Scale(2);
    ExpectNear(scaled, {2, 4, 6}, 0);
    ExpectNear(p, {1, 2, 3}, 0);
}

TEST(PointAndVector, TranslationMovesPointsAndLeavesVectors) {
    // Only the translation row is filled in; the expected values rely on a default-constructed
    // matrix being the identity.
    ZEMRGeMatrix3d m;
    m(3, 0) = 10;
    m(3, 1) = 20;
    m(3, 2) = 30;
    ZEMRGePoint3d p(1, 2, 3);
    ZEMRGeVector3d v(1, 2, 3);
    const ZEMRGePoint3d movedPoint = p.TransformBy(m);
    const ZEMRGeVector3d movedVector = v.TransformBy(m);
    ExpectNear(p, {11, 22, 33}, 0);
    ExpectNear(movedPoint, p, 0);
    ExpectNear(v, {1, 2, 3}, 0);
    ExpectNear(movedVector, v, 0);
}

TEST(PointAndVector, TransformUsesRowVectorTimesMatrix) {
    // The values are laid out row by row, with the translation in the last row. The 90 to 93 in
    // column 3 are large enough to spoil the result if a transform ever used them, for instance to
    // divide by a fourth coordinate.
    const double values[16] = {1, 2, 3, 90, 4, 5, 6, 91, 7, 8, 10, 92, -1, -2, -3, 93};
    const ZEMRGeMatrix3d m(values);
    ZEMRGePoint3d p(1, 1, 2);
    p.TransformBy(m);
    // (1, 1, 2, 1) times the rows; column 3 is never read.
    ExpectNear(p, {1 + 4 + 14 - 1, 2 + 5 + 16 - 2, 3 + 6 + 20 - 3}, 0);
    // The vector takes no part of the translation row, so x is 19 here where the point gets 18.
    ZEMRGeVector3d v(1, 1, 2);
    v.TransformBy(m);
    ExpectNear(v, {1 + 4 + 14, 2 + 5 + 16, 3 + 6 + 20}, 0);
}

TEST(Vector, ArithmeticAndProducts) {
    const ZEMRGeVector3d a(1, 2, 3);
    const ZEMRGeVector3d b(-2, 0.5, 4);
    ExpectNear(a + b, {-1, 2.5, 7}, 0);
    ExpectNear(a - b, {3, 1.5, -1}, 0);
    ExpectNear(a * 3, {3, 6, 9}, 0);
    ExpectNear(a / 2, {0.5, 1, 1.5}, 0);
    // Adding b and then subtracting a must leave exactly b, which checks both compound operators
    // at once.
    ZEMRGeVector3d c = a;
    c += b;
    c -= a;
    ExpectNear(c, b, 0);
    c *= 2;
    ExpectNear(c, {-4, 1, 8}, 0);
    c /= 4;
    ExpectNear(c, {-1, 0.25, 2}, 0);
    EXPECT_DOUBLE_EQ(a.DotProduct(b), -2 + 1 + 12);
    // The cross product works out as (6.5, -10, 4.5); swapping the operands would flip every sign.
    ExpectNear(a.CrossProduct(b), {2 * 4 - 3 * 0.5, 3 * -2 - 1 * 4, 1 * 0.5 - 2 * -2}, 0);
    EXPECT_DOUBLE_EQ(a.LengthSquare(), 14);
    ExpectNear(ZEMRGeVector3d(ZEMRGePoint3d(7, 8, 9)), {7, 8, 9}, 0);
}

TEST(Vector, AssignmentReturnsAValueSoChainingCopiesTheSource) {
    ZEMRGeVector3d a(1, 1, 1);
    ZEMRGeVector3d b(2, 2, 2);
    const ZEMRGeVector3d c(3, 4, 5);
    // Evaluated from the right: b takes c, and a is then set from the temporary that the inner
    // assignment yields.
    a = b = c;
    ExpectNear(a, c, 0);
    ExpectNear(b, c, 0);
    // The result is a value, not a reference to the assigned vector.
    static_assert(!std::is_reference_v<decltype(std::declval<ZEMRGeVector3d&>() =
                                                    std::declval<const ZEMRGeVector3d&>())>);
}

struct NormalizeCase {
    ZEMRGeVector3d v;
    ZEMRGeVector3d expected;
};

// A zero vector has no length to divide by, so it must come back as zero rather than NaN.
TEST(Vector, NormalizeDividesByLengthAndLeavesZero) {
    const NormalizeCase cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{3, 0, 4}, {0.6, 0, 0.8}},
        {{0, -5, 0}, {0, -1, 0}},
    };
    for (const NormalizeCase& c : cases) {
        ZEMRGeVector3d v = c.v;
        v.Normalize();
        ExpectNear(v, c.expected, 1e-15);
    }
}

TEST(Vector, MoveAddsFactorTimesDeltaWithoutNormalising) {
    ZEMRGeVector3d v(1, 2, 3);
    ZEMRGeVector3d delta(0, 0, 5);
    // Unlike the point's Move, the second argument is a plain factor: 3 + 2 * 5 = 13, where a unit
    // direction would give 5.
    const ZEMRGeVector3d returned = v.Move(delta, 2);
    ExpectNear(v, {1, 2, 13}, 0);
    ExpectNear(returned, v, 0);
    // Guards against Move altering the delta passed to it.
    ExpectNear(delta, {0, 0, 5}, 0);
}

// A vector has no position. If the centre were applied as for a point, (1, 0, 0) would end up at
// (43, -56, 0) instead of (0, 1, 0).
TEST(Vector, RotateByIgnoresTheCentre) {
    ZEMRGeVector3d v(1, 0, 0);
    const ZEMRGeVector3d returned =
        v.RotateBy(90, ZEMRGeVector3d(0, 0, 1), ZEMRGePoint3d(50, -7, 3));
    ExpectNear(v, {0, 1, 0}, 1e-12);
    ExpectNear(returned, v, 0);
}

TEST(Vector, ScaleReturnsTheProductAndLeavesTheVector) {
    const ZEMRGeVector3d v(1, -2, 3);
    ExpectNear(v.Scale(-2), {-2, 4, -6}, 0);
    ExpectNear(v, {1, -2, 3}, 0);
}

struct AngleCase {
    ZEMRGeVector3d a;
    ZEMRGeVector3d b;
    double degrees;
    double tolerance; // 0: the result must be exact
};

// Opposite directions snap the cosine to -1: acos(-1) in degrees by the pi literal, a little
// above 180.
const double kOppositeDegrees = std::acos(-1.0) * 180.0 / 3.14159265358979;

TEST(Vector, AngleToIsUnsignedAndSnapsNearlyParallelDirections) {
    const AngleCase cases[] = {
        {{1, 0, 0}, {0, 1, 0}, 90, 1e-12},
        {{1, 0, 0}, {0, 0, 0}, 90, 1e-12},
        {{0, 0, 0}, {0, 0, 0}, 90, 1e-12},
        {{1, 0, 0}, {1, 0.000001, 0}, 0, 0},
        {{1, 0, 0}, {-2, 0, 0}, kOppositeDegrees, 0},
        {{-1, 0, 0}, {1, 0.000001, 0}, kOppositeDegrees, 0},
        {{0, 3, 0}, {0.000001, -1, 0}, kOppositeDegrees, 0},
        {{1, 0, 0}, {-1, 0.01, 0}, 180 - 0.5729386976834859, 1e-9}, // not snapped
        {{1, 0, 0}, {1, 1, 0}, 45, 1e-9},
        {{1, 0, 0}, {-1, 1, 0}, 135, 1e-9},
        {{1, 0, 0}, {1, 0.01, 0}, 0.5729386976834859, 1e-9}, // not snapped: 0.57 degrees apart
    };
    for (const AngleCase& c : cases) {
        EXPECT_NEAR(c.a.AngleTo(c.b), c.degrees, c.tolerance)
            << c.b.x << " " << c.b.y << " " << c.b.z;
    }
}

TEST(Vector, AngleToUsesThePiLiteralForDegrees) {
    // acos(-1) converted with 3.14159265358979 is a little above 180.
    const double degrees = ZEMRGeVector3d(1, 0, 0).AngleTo(ZEMRGeVector3d(-1, 0, 0));
    // The literal falls short of pi by about 3e-15, which lifts the result by about 2e-13: inside
    // this tolerance yet still above 180. Code using AngleTo must therefore not assume an upper
    // limit of exactly 180.
    EXPECT_NEAR(degrees, 180.0, 1e-12);
    EXPECT_GT(degrees, 180.0);
}

TEST(Vector, OppositeDirectionsAboutAReferenceGiveTheTurnTheOtherWay) {
    // No cross product matches the reference, so the result is 360 less the snapped angle.
    const ZEMRGeVector3d references[] = {{0, 0, 1}, {0, 0, -1}, {1, 2, 3}};
    for (const ZEMRGeVector3d& reference : references) {
        EXPECT_EQ(ZEMRGeVector3d(1, 0, 0).AngleTo(ZEMRGeVector3d(-3, 0, 0), reference),
                  360.0 - kOppositeDegrees)
            << reference.x << " " << reference.y << " " << reference.z;
    }
}

struct ReferenceAngleCase {
    ZEMRGeVector3d a;
    ZEMRGeVector3d b;
    ZEMRGeVector3d reference;
    double degrees;
};

// The unsigned angle is kept when the cross product points along the reference, and otherwise
// taken from 360. From (1, 0, 0) to (-1, -1, 0) it is 135, but the cross product points down -z,
// so about +z the turn is 225. For the same reason equal directions give 360, not 0.
TEST(Vector, AngleToAboutReferenceMeasuresTheTurnCounterClockwise) {
    const ReferenceAngleCase cases[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 90},    {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}, 270},
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 7}, 90},   // reference normalised
        {{1, 0, 0}, {2, 0, 0}, {0, 0, 1}, 360},  // same direction: no cross product
        {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, 180}, // opposite
        {{1, 0, 0}, {-1, -1, 0}, {0, 0, 1}, 225},
    };
    for (const ReferenceAngleCase& c : cases) {
        EXPECT_NEAR(c.a.AngleTo(c.b, c.reference), c.degrees, 1e-9)
            << c.b.x << " " << c.b.y << " ref " << c.reference.z;
    }
}

} // namespace
