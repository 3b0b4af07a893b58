#include "TopView.h"

#include "Text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace zemrcli {

namespace {

// Space around the platform in the picture, in model units.
constexpr double kViewMargin = 10.0;

double Cross(const PlanePoint& o, const PlanePoint& a, const PlanePoint& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

std::string Format(double value) {
    // SVG numbers are finite: a view spanning more than the doubles is cut at the largest.
    if (std::isnan(value)) {
        value = 0.0;
    }
    value =
        std::clamp(value, -std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
    // Two decimals are plenty for a picture and keep the file small; a value
    // too large for the rounding has no decimals to lose.
    const double scaled = value * 100.0;
    const double rounded = std::isfinite(scaled) ? std::round(scaled) / 100.0 : value;
    char buffer[32];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, rounded == 0.0 ? 0.0 : rounded);
    return std::string(buffer, result.ptr);
}

} // namespace

std::vector<PlanePoint> ConvexHull(std::vector<PlanePoint> points) {
    points.erase(std::remove_if(points.begin(), points.end(),
                                [](const PlanePoint& p) {
                                    return !std::isfinite(p.x) || !std::isfinite(p.y);
                                }),
                 points.end());
    std::sort(points.begin(), points.end(), [](const PlanePoint& a, const PlanePoint& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    points.erase(std::unique(points.begin(), points.end(),
                             [](const PlanePoint& a, const PlanePoint& b) {
                                 return a.x == b.x && a.y == b.y;
                             }),
                 points.end());
    if (points.size() < 3) {
        return points;
    }
    std::vector<PlanePoint> hull(2 * points.size());
    std::size_t k = 0;
    for (const PlanePoint& p : points) {
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], p) <= 0) {
            --k;
        }
        hull[k++] = p;
    }
    const std::size_t lower = k + 1;
    for (auto it = points.rbegin() + 1; it != points.rend(); ++it) {
        while (k >= lower && Cross(hull[k - 2], hull[k - 1], *it) <= 0) {
            --k;
        }
        hull[k++] = *it;
    }
    hull.resize(k - 1);
    return hull;
}

std::string XmlEscape(const std::string& text) {
    std::string out;
    // The document is UTF-8.
    for (char c : ValidUtf8(text)) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            // Control characters are not allowed in XML 1.0 text.
            out += (static_cast<unsigned char>(c) < 0x20 && c != '\t') ? ' ' : c;
        }
    }
    return out;
}

std::string TopViewSvg(double platformWidth, double platformDepth,
                       const std::vector<Footprint>& footprints) {
    // The view covers the platform and every footprint, whichever is larger.
    double minX = -platformWidth / 2, maxX = platformWidth / 2;
    double minY = -platformDepth / 2, maxY = platformDepth / 2;
    for (const Footprint& f : footprints) {
        for (const PlanePoint& p : f.outline) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
    }
    minX -= kViewMargin;
    minY -= kViewMargin;
    maxX += kViewMargin;
    maxY += kViewMargin;
    const double width = maxX - minX, height = maxY - minY;
    // Platform y points up, SVG y points down: y is drawn as -y.
    auto point = [](const PlanePoint& p) { return Format(p.x) + "," + Format(-p.y); };

    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" + Format(minX) + " " +
           Format(-maxY) + " " + Format(width) + " " + Format(height) + "\" width=\"" +
           Format(width * 4) + "\" height=\"" + Format(height * 4) + "\">\n";
    svg += "<title>Top view of the platform</title>\n";
    svg += "<rect class=\"platform\" x=\"" + Format(-platformWidth / 2) + "\" y=\"" +
           Format(-platformDepth / 2) + "\" width=\"" + Format(platformWidth) + "\" height=\"" +
           Format(platformDepth) +
           "\" fill=\"#f4f4f4\" stroke=\"#333333\" stroke-width=\"0.5\"/>\n";
    svg += "<line x1=\"-5\" y1=\"0\" x2=\"5\" y2=\"0\" stroke=\"#999999\" stroke-width=\"0.3\"/>\n";
    svg += "<line x1=\"0\" y1=\"-5\" x2=\"0\" y2=\"5\" stroke=\"#999999\" stroke-width=\"0.3\"/>\n";
    for (const Footprint& f : footprints) {
        const std::string colour = f.inPlatform ? "#2a7ab0" : "#c0392b";
        const std::string label = XmlEscape(std::to_string(f.id) + " " + f.name);
        svg += "<g class=\"model\" id=\"model-" + std::to_string(f.id) + "\">\n";
        svg += "<title>" + label + "</title>\n";
        svg += "<polygon class=\"footprint\" points=\"";
        for (std::size_t i = 0; i < f.outline.size(); ++i) {
            svg += (i ? " " : "") + point(f.outline[i]);
        }
        svg += "\" fill=\"";
        svg += colour;
        svg += "\" fill-opacity=\"0.3\" stroke=\"";
        svg += colour;
        svg += "\" stroke-width=\"0.5\"/>\n";
        PlanePoint centre;
        for (const PlanePoint& p : f.outline) {
            centre.x += p.x / static_cast<double>(f.outline.size());
            centre.y += p.y / static_cast<double>(f.outline.size());
        }
        svg += "<text x=\"" + Format(centre.x) + "\" y=\"" + Format(-centre.y) +
               "\" font-size=\"4\" text-anchor=\"middle\" font-family=\"sans-serif\">" + label +
               "</text>\n";
        svg += "</g>\n";
    }
    svg += "</svg>\n";
    return svg;
}

} // namespace zemrcli
