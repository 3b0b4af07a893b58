#pragma once

#include <string>
#include <vector>

namespace zemrcli {

struct PlanePoint {
    double x = 0;
    double y = 0;
};

// The convex hull of the points, counter-clockwise, without repeated or collinear points.
std::vector<PlanePoint> ConvexHull(std::vector<PlanePoint> points);

// One model as seen from above.
struct Footprint {
    int id = 0;
    std::string name;
    std::vector<PlanePoint> outline; // convex hull of the projected mesh
    bool inPlatform = true;
};

// A top view of the platform (centred on the origin) and the models on it, as an SVG document.
std::string TopViewSvg(double platformWidth, double platformDepth,
                       const std::vector<Footprint>& footprints);

// The text with the five XML special characters escaped.
std::string XmlEscape(const std::string& text);

} // namespace zemrcli
