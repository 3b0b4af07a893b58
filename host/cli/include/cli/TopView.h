#pragma once

#include <entitydb/ZEMRPlatformBounds.h>
#include <geometry/ZEMRGeConvexHull.h>

#include <string>
#include <vector>

namespace zemrcli {

// One model as the top view shows it.
struct TopViewModel {
    int number = 0;                     // on the model and in the key
    std::string name;                   // its file name
    std::vector<ZEMRGePoint2d> outline; // convex hull seen from above, platform coordinates
    // The real outline seen from above, outer boundaries and holes, where it is not the
    // hull; empty: the hull is drawn.
    std::vector<std::vector<ZEMRGePoint2d>> rings;
    double width = 0, depth = 0, height = 0;
    std::vector<ZEMROffPlatform> offPlatform; // how it leaves the platform; empty when on it
    bool notWatertight = false;               // its mesh has open or flipped edges
    std::vector<int> overlaps;                // the numbers of the models its outline overlaps
};

// A top view of the platform (centred on the origin, front edge at -depth / 2) and the
// models, as an SVG document: the platform with a small margin, a 10 mm grid, the axes, a
// scale bar, each model numbered (labels never overlap), models off the platform cut at the
// drawing's edge with a mark pointing to them, and a key beside the drawing.
// With a plate above 0 the view is titled as that plate's.
std::string TopViewSvg(double platformWidth, double platformDepth,
                       const std::vector<TopViewModel>& models, int plate = 0);

} // namespace zemrcli
