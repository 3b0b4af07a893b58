/*
 * Pins down how lines and planes are built, measured, intersected and transformed, with results
 * that can be worked out by hand. A line is two points but counts as unbounded when projected on
 * or intersected; a plane is checked through its four coefficients. Tables of cases run through
 * one loop, and output arguments start with marker values, which shows that a call returning false
 * leaves them alone. Moving or rotating a line changes it in place and also returns it, whereas
 * the same calls on a plane keep its coefficients.
 */
#include "ExpectNear.h"

#include <geometry/ZEMRGeometry.h>

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

namespace {

// A point lies on the plane when a * x + b * y + c * z + d is 0. Coefficients are compared as
// stored, so (0, 0, 2, -2) and (0, 0, 1, -1) count as different although both describe z = 1.
void ExpectCoefficients(const ZEMRGePlane& plane, double a, double b, double c, double d) {
    double pa = 0;
    double pb = 0;
    double pc = 0;
    double pd = 0;
    plane.Get(pa, pb, pc, pd);
    EXPECT_NEAR(pa, a, 1e-15);
    EXPECT_NEAR(pb, b, 1e-15);
    EXPECT_NEAR(pc, c, 1e-15);
    EXPECT_NEAR(pd, d, 1e-15);
}

TEST(Line, ConstructionAndAccessors) {
    // The vector is an offset from the start, not a second point: (1, 2, 3) + (1, 1, 1) gives the
    // end (2, 3, 4).
    const ZEMRGeLine fromVector(ZEMRGePoint3d(1, 2, 3), ZEMRGeVector3d(1, 1, 1));
    ExpectNear(fromVector.StartPoint(), {1, 2, 3}, 0);
    ExpectNear(fromVector.EndPoint(), {2, 3, 4}, 0);
    ZEMRGeLine line;
    ExpectNear(line.StartPoint(), {0, 0, 0}, 0);
    ExpectNear(line.EndPoint(), {0, 0, 0}, 0);
    line.Set(ZEMRGePoint3d(1, 0, 0), ZEMRGePoint3d(4, 4, 0));
    const ZEMRGeVector3d direction = line.Normal();
    EXPECT_EQ(direction.x, 3); // end - start, not normalised
    EXPECT_EQ(direction.y, 4);
    line.Set(ZEMRGePoint3d(0, 0, 1), ZEMRGeVector3d(0, 2, 0));
    ExpectNear(line.EndPoint(), {0, 2, 1}, 0);
}

// foot is the expected projection of point on line. A line of no length has no direction to
// project on, so there the point is its own foot and the distance is 0.
struct ProjectCase {
    ZEMRGeLine line;
    ZEMRGePoint3d point;
    ZEMRGePoint3d foot;
    double distance;
};

TEST(Line, ProjectionAndDistanceUseTheUnboundedLine) {
    const ZEMRGeLine xAxis(ZEMRGePoint3d(0, 0, 0), ZEMRGePoint3d(10, 0, 0));
    const ZEMRGeLine degenerate(ZEMRGePoint3d(1, 1, 1), ZEMRGePoint3d(1, 1, 1));
    // Direction (1, 1, 0) and point (2, 0, 0) give the parameter 2 / 2 = 1, hence the foot (1, 1,
    // 0) and a distance of sqrt(2).
    const ZEMRGeLine diagonal(ZEMRGePoint3d(0, 0, 0), ZEMRGePoint3d(1, 1, 0));
    const ProjectCase cases[] = {
        {xAxis, {5, 3, 4}, {5, 0, 0}, 5},
        {xAxis, {-5, 2, 0}, {-5, 0, 0}, 2}, // outside the segment
        {degenerate, {4, 5, 6}, {4, 5, 6}, 0},
        {diagonal, {2, 0, 0}, {1, 1, 0}, std::sqrt(2.0)},
    };
    for (const ProjectCase& c : cases) {
        // No expected foot has a coordinate of 99, so a projection that wrote nothing would show.
        ZEMRGePoint3d foot(99, 99, 99);
        c.line.OrthoProject(c.point, foot);
        ExpectNear(foot, c.foot, 1e-12);
        ExpectNear(c.point.OrthoProject(c.line), c.foot, 1e-12);
        EXPECT_NEAR(c.line.DistanceTo(c.point), c.distance, 1e-12);
        EXPECT_NEAR(c.point.DistanceTo(c.line), c.distance, 1e-12);
    }
}

struct IntersectCase {
    const char* name;
    ZEMRGeLine other;
    bool meets;
    ZEMRGePoint3d point; // for a miss: the output must keep its value
};

// The result lies on the line the method is called on. In the skew case the other line passes at
// (2, 0, 5), yet the answer is (2, 0, 0) on the x axis.
TEST(Line, IntersectWithGivesPointNearestOtherLineOrFalseWhenParallel) {
    const ZEMRGeLine a(ZEMRGePoint3d(0, 0, 0), ZEMRGePoint3d(1, 0, 0));
    const IntersectCase cases[] = {
        {"crossing", ZEMRGeLine(ZEMRGePoint3d(2, -1, 0), ZEMRGePoint3d(2, 1, 0)), true, {2, 0, 0}},
        {"skew", ZEMRGeLine(ZEMRGePoint3d(2, -1, 5), ZEMRGePoint3d(2, 1, 5)), true, {2, 0, 0}},
        {"parallel", ZEMRGeLine(ZEMRGePoint3d(0, 1, 0), ZEMRGePoint3d(3, 1, 0)), false, {7, 7, 7}},
        {"degenerate",
         ZEMRGeLine(ZEMRGePoint3d(3, 3, 3), ZEMRGePoint3d(3, 3, 3)),
         false,
         {7, 7, 7}},
        {"oblique", ZEMRGeLine(ZEMRGePoint3d(-1, -2, 0), ZEMRGePoint3d(1, 2, 0)), true, {0, 0, 0}},
    };
    for (const IntersectCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Set afresh for each case, so that a point from the case before cannot pass for a kept
        // value.
        ZEMRGePoint3d out(7, 7, 7);
        EXPECT_EQ(a.IntersectWith(c.other, out), c.meets);
        ExpectNear(out, c.point, 1e-12);
    }
    // The table has the line of no length as the argument; here it is the caller.
    const ZEMRGeLine degenerate(ZEMRGePoint3d(1, 1, 1), ZEMRGePoint3d(1, 1, 1));
    ZEMRGePoint3d out(7, 7, 7);
    EXPECT_FALSE(degenerate.IntersectWith(a, out));
}

TEST(Line, MoveRotateTransformChangeBothPointsAndReturnTheNewLine) {
    ZEMRGeLine line(ZEMRGePoint3d(1, 0, 0), ZEMRGePoint3d(2, 0, 0));
    // The vector gives the direction and the number the distance: (0, 0, 3) with 2 moves by 2
    // along z, not by 6.
    ZEMRGeLine returned = line.Move(ZEMRGeVector3d(0, 0, 3), 2);
    ExpectNear(line.StartPoint(), {1, 0, 2}, 1e-15);
    ExpectNear(line.EndPoint(), {2, 0, 2}, 1e-15);
    ExpectNear(returned.EndPoint(), line.EndPoint(), 0);

    // Continues from the moved line. The angle is in degrees and counter-clockwise about z, so (1,
    // 0, 2) goes to (0, 1, 2).
    returned = line.RotateBy(90, ZEMRGeVector3d(0, 0, 1), ZEMRGePoint3d(0, 0, 0));
    ExpectNear(line.StartPoint(), {0, 1, 2}, 1e-12);
    ExpectNear(line.EndPoint(), {0, 2, 2}, 1e-12);
    ExpectNear(returned.StartPoint(), line.StartPoint(), 0);

    ZEMRGeMatrix3d shift;
    shift.Move(ZEMRGePoint3d(1, 1, 1));
    returned = line.TransformBy(shift);
    ExpectNear(line.StartPoint(), {1, 2, 3}, 1e-12);
    ExpectNear(returned.EndPoint(), {1, 3, 3}, 1e-12);
}

TEST(Line, ScaleStretchesTheEndPointAboutTheStart) {
    ZEMRGeLine line(ZEMRGePoint3d(1, 1, 1), ZEMRGePoint3d(2, 3, 1));
    // End minus start is (1, 2, 0); three times that added to the start (1, 1, 1) gives (4, 7, 1).
    const ZEMRGeLine returned = line.Scale(3);
    ExpectNear(line.StartPoint(), {1, 1, 1}, 0);
    ExpectNear(line.EndPoint(), {4, 7, 1}, 0);
    ExpectNear(returned.EndPoint(), line.EndPoint(), 0);
}

TEST(Plane, FromPointAndNormal) {
    const ZEMRGePlane plane(ZEMRGePoint3d(0, 0, 1), ZEMRGeVector3d(0, 0, 2));
    // The normal keeps its length in the coefficients, and d is minus its dot product with the
    // point: -(2 * 1) = -2.
    ExpectCoefficients(plane, 0, 0, 2, -2);
    const ZEMRGeVector3d n = plane.Normal();
    // Normal() has unit length although c is 2. Distances are in true units as well: (2 * 4 - 2) /
    // 2 = 3.
    EXPECT_EQ(n.z, 1);
    EXPECT_DOUBLE_EQ(plane.DistanceTo(ZEMRGePoint3d(5, 5, 4)), 3);
    EXPECT_DOUBLE_EQ(ZEMRGePoint3d(5, 5, 4).DistanceTo(plane), 3);
    ZEMRGePoint3d foot;
    plane.OrthoProject(ZEMRGePoint3d(5, 5, 4), foot);
    ExpectNear(foot, {5, 5, 1}, 1e-15);
    ExpectNear(ZEMRGePoint3d(5, 5, -4).OrthoProject(plane), {5, 5, 1}, 1e-15);
}

TEST(Plane, FromThreePointsThroughTheirCentroid) {
    const ZEMRGePoint3d p1(1, 0, 0);
    const ZEMRGePoint3d p2(0, 1, 0);
    const ZEMRGePoint3d p3(0, 0, 1);
    // The normal is (p2 - p1) x (p3 - p1) = (-1, 1, 0) x (-1, 0, 1) = (1, 1, 1), so the order of
    // the points decides its sign.
    const ZEMRGePlane plane(p1, p2, p3);
    ExpectCoefficients(plane, 1, 1, 1, -1);
    for (const ZEMRGePoint3d& p : {p1, p2, p3}) {
        EXPECT_NEAR(plane.DistanceTo(p), 0, 1e-15);
    }
    ZEMRGePlane fromPoint(ZEMRGePoint3d(), ZEMRGeVector3d(1, 1, 1));
    fromPoint.Set(p1, p2, p3);
    ExpectCoefficients(fromPoint, 1, 1, 1, -1);
}

TEST(Plane, OtherConstructorsAndSetters) {
    ExpectCoefficients(ZEMRGePlane(), 0, 0, 0, 0);
    ExpectCoefficients(ZEMRGePlane(1, 2, 3, 4), 1, 2, 3, 4);
    ZEMRGePlane plane;
    // Two directions in the plane: their cross product (0, 0, 1) is the normal, and the point at z
    // = 3 gives d = -3.
    plane.Set(ZEMRGePoint3d(0, 0, 3), ZEMRGeVector3d(1, 0, 0), ZEMRGeVector3d(0, 1, 0));
    ExpectCoefficients(plane, 0, 0, 1, -3);
    plane.Set(ZEMRGePoint3d(2, 0, 0), ZEMRGeVector3d(4, 0, 0));
    ExpectCoefficients(plane, 4, 0, 0, -8);
    plane.Set(0, 1, 0, -1);
    ExpectCoefficients(plane, 0, 1, 0, -1);
    ZEMRGeVector3d n = ZEMRGePlane(0, 0, 0, 5).Normal();
    EXPECT_EQ(n.LengthSquare(), 0); // zero normal stays zero
}

struct ParallelCase {
    ZEMRGePlane other;
    bool parallel;
};

TEST(Plane, IsParallelToSnapsNearlyParallelNormals) {
    const ZEMRGePlane base(0, 0, 1, 0);
    // With a z coefficient of 1, the tangent as x coefficient leans the normal by exactly that
    // angle. The cases put the limit between 0.05 and about 0.57 degrees; opposite normals count
    // as parallel and d plays no part.
    const double tilt = std::tan(0.05 * 3.14159265358979 / 180.0); // 0.05 degrees
    const ParallelCase cases[] = {
        {ZEMRGePlane(0, 0, 3, 5), true},
        {ZEMRGePlane(0, 0, -1, 2), true},
        {ZEMRGePlane(tilt, 0, 1, 0), true},
        {ZEMRGePlane(0.01, 0, 1, 0), false}, // about 0.57 degrees
        {ZEMRGePlane(1, 0, 0, 0), false},
    };
    for (const ParallelCase& c : cases) {
        EXPECT_EQ(base.isParallelTo(c.other), c.parallel);
    }
}

TEST(Plane, IntersectWithLine) {
    const ZEMRGePlane ground(0, 0, 1, 0);
    ZEMRGePoint3d out(7, 7, 7);
    EXPECT_TRUE(
        ground.IntersectWith(ZEMRGeLine(ZEMRGePoint3d(0, 0, 5), ZEMRGePoint3d(0, 0, 4)), out));
    ExpectNear(out, {0, 0, 0}, 1e-15);
    // The direction is (1, 2, -1), so z reaches 0 at twice the segment's length: (1, 1, 2) + 2 *
    // (1, 2, -1) = (3, 5, 0), beyond the end point.
    EXPECT_TRUE(
        ground.IntersectWith(ZEMRGeLine(ZEMRGePoint3d(1, 1, 2), ZEMRGePoint3d(2, 3, 1)), out));
    ExpectNear(out, {3, 5, 0}, 1e-15);
    ZEMRGePoint3d kept(7, 7, 7);
    EXPECT_FALSE(
        ground.IntersectWith(ZEMRGeLine(ZEMRGePoint3d(0, 0, 5), ZEMRGePoint3d(1, 0, 5)), kept));
    ExpectNear(kept, {7, 7, 7}, 0);
}

TEST(Plane, IntersectWithPlaneStartsNearestTheAuxiliaryPoint) {
    const ZEMRGePlane ground(0, 0, 1, 0);
    const ZEMRGePlane wall(1, 0, 0, 0);
    ZEMRGeLine out;
    // The planes meet in the y axis. Its point nearest to (-1, 1, 0) is (0, 1, 0), and the end
    // follows one unit along (0, 0, 1) x (1, 0, 0) = (0, 1, 0).
    EXPECT_TRUE(ground.IntersectWith(wall, out));
    ExpectNear(out.StartPoint(), {0, 1, 0}, 1e-12);
    ExpectNear(out.EndPoint(), {0, 2, 0}, 1e-12);

    // Two oblique planes: the line lies on both, has length 1, and starts at its point
    // nearest to (-1, 1, 0).
    const ZEMRGePlane p(ZEMRGePoint3d(1, 2, 3), ZEMRGeVector3d(1, 2, -1));
    const ZEMRGePlane q(ZEMRGePoint3d(-2, 0, 1), ZEMRGeVector3d(0, 1, 3));
    ASSERT_TRUE(p.IntersectWith(q, out));
    for (const ZEMRGePoint3d& point : {out.StartPoint(), out.EndPoint()}) {
        EXPECT_NEAR(p.DistanceTo(point), 0, 1e-12);
        EXPECT_NEAR(q.DistanceTo(point), 0, 1e-12);
    }
    EXPECT_NEAR(out.Normal().LengthSquare(), 1, 1e-12);
    const ZEMRGeVector3d toAuxiliary(ZEMRGePoint3d(-1, 1, 0) - out.StartPoint());
    // The start is the nearest point exactly when the way from it to the auxiliary point is
    // perpendicular to the line.
    EXPECT_NEAR(toAuxiliary.DotProduct(out.Normal()), 0, 1e-12);
    // The line runs along the cross product of the two normals, in calling order.
    EXPECT_GT(out.Normal().DotProduct(p.Normal().CrossProduct(q.Normal())), 0);
}

TEST(Plane, IntersectWithParallelPlaneIsFalseAndKeepsTheLine) {
    const ZEMRGePlane ground(0, 0, 1, 0);
    const double tilt = std::tan(0.05 * 3.14159265358979 / 180.0);
    // The tilted plane does cross the ground in the y axis, but it leans by less than the parallel
    // limit and so counts as a miss.
    for (const ZEMRGePlane& other : {ZEMRGePlane(0, 0, 1, -5), ZEMRGePlane(tilt, 0, 1, 0)}) {
        ZEMRGeLine out(ZEMRGePoint3d(1, 2, 3), ZEMRGePoint3d(4, 5, 6));
        EXPECT_FALSE(ground.IntersectWith(other, out));
        ExpectNear(out.StartPoint(), {1, 2, 3}, 0);
        ExpectNear(out.EndPoint(), {4, 5, 6}, 0);
    }
}

TEST(Plane, MoveRotateTransformLeaveTheCoefficients) {
    const ZEMRGePlane original(ZEMRGePoint3d(0, 0, 1), ZEMRGeVector3d(0, 0, 2));
    const ZEMRGePoint3d probe(3, -2, 9);
    ZEMRGeMatrix3d shift;
    shift.Move(ZEMRGePoint3d(0, 0, 4));

    ZEMRGePlane moved = original;
    ZEMRGeVector3d up(0, 0, 1);
    // Code that needs a displaced plane cannot get it from Move, RotateBy or TransformBy; it has
    // to set new coefficients.
    const ZEMRGePlane movedCopy = moved.Move(up, 5);
    ZEMRGePlane rotated = original;
    rotated.RotateBy(90, ZEMRGeVector3d(1, 0, 0), ZEMRGePoint3d());
    ZEMRGePlane transformed = original;
    transformed.TransformBy(shift);
    // The element type is spelled out because the pointers differ in constness, which would defeat
    // deduction.
    for (const ZEMRGePlane* plane :
         std::initializer_list<const ZEMRGePlane*>{&moved, &movedCopy, &rotated, &transformed}) {
        ExpectCoefficients(*plane, 0, 0, 2, -2);
        EXPECT_DOUBLE_EQ(plane->DistanceTo(probe), original.DistanceTo(probe));
    }
}

TEST(Plane, ScaleReturnsAnUnchangedCopy) {
    const ZEMRGePlane plane(ZEMRGePoint3d(1, 2, 3), ZEMRGeVector3d(1, 1, 0));
    const ZEMRGePlane scaled = plane.Scale(10);
    // The factor 10 leaves no trace: d is still -(1 * 1 + 1 * 2) = -3.
    ExpectCoefficients(scaled, 1, 1, 0, -3);
    const ZEMRGePoint3d probe(4, 4, 4);
    EXPECT_EQ(scaled.DistanceTo(probe), plane.DistanceTo(probe));
}

} // namespace
