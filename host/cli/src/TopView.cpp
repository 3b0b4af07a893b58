#include <cli/TopView.h>

#include <cli/OffPlatformText.h>
#include <cli/Text.h>

#include <geometry/ZEMRGeTolerance.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace zemrcli {

namespace {

constexpr const char* kOnColour = "#2a6fb0";
constexpr const char* kOffColour = "#c0392b";
// The width of a label the view draws, in em: the view reserves this much for each
// character.
constexpr double kLabelCharacterWidth = 0.65;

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

// A rectangle of the drawing, in platform coordinates (y up).
struct Rect {
    double x0, y0, x1, y1;
    bool Overlaps(const Rect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

// SVG coordinates: y points down.
std::string X(double x) {
    return Format(x);
}
std::string Y(double y) {
    return Format(-y);
}

std::string Size(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", std::isfinite(value) ? value : 0.0);
    return buffer;
}

std::string SizeText(const TopViewModel& m) {
    return Size(m.width) + " x " + Size(m.depth) + " x " + Size(m.height) + " mm";
}

// Where the model stands; with brief, the ways without their numbers.
std::string PlaceText(const TopViewModel& m, bool brief = false) {
    if (m.offPlatform.empty()) {
        return "on the platform";
    }
    return "off the platform: " + OffPlatformText(m.offPlatform, brief);
}

// Where each label goes: at its anchor, or the nearest free place around it inside the
// drawing, searched ring by ring; boxes are kept apart by a small gap.
class LabelPlacer {
public:
    LabelPlacer(const Rect& area, double gap)
        : m_area(area)
        , m_gap(gap) {}

    // The centre of a free box of w x h near the anchor, clear of `avoid` when given; false
    // when the drawing is full.
    bool Place(double ax, double ay, double w, double h, double& cx, double& cy,
               const Rect* avoid = nullptr) {
        const double step = h * 0.75;
        const double reach = std::max(m_area.x1 - m_area.x0, m_area.y1 - m_area.y0);
        const int rings = static_cast<int>(reach / step) + 1;
        for (int ring = 0; ring <= rings; ++ring) {
            const int count = ring == 0 ? 1 : 8 * ring;
            for (int k = 0; k < count; ++k) {
                const double angle = 2.0 * kPi * k / count;
                double x = ax + ring * step * std::cos(angle);
                double y = ay + ring * step * std::sin(angle);
                x = std::clamp(x, m_area.x0 + w / 2, m_area.x1 - w / 2);
                y = std::clamp(y, m_area.y0 + h / 2, m_area.y1 - h / 2);
                const Rect box{x - w / 2 - m_gap, y - h / 2 - m_gap, x + w / 2 + m_gap,
                               y + h / 2 + m_gap};
                const bool free = (avoid == nullptr || !avoid->Overlaps(box)) &&
                                  std::none_of(m_boxes.begin(), m_boxes.end(),
                                               [&box](const Rect& r) { return r.Overlaps(box); });
                if (free) {
                    m_boxes.push_back(box);
                    cx = x;
                    cy = y;
                    return true;
                }
            }
        }
        return false;
    }

    // Reserves a box that labels keep clear of.
    void Reserve(const Rect& box) { m_boxes.push_back(box); }

private:
    Rect m_area;
    double m_gap;
    std::vector<Rect> m_boxes;
};

// The text with the five XML special characters escaped, every byte that starts no
// UTF-8 character made U+FFFD and every control character but the tab made a blank.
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

} // namespace

std::string TopViewSvg(double platformWidth, double platformDepth,
                       const std::vector<TopViewModel>& models) {
    const double w = std::isfinite(platformWidth) && platformWidth > 0 ? platformWidth : 200.0;
    const double d = std::isfinite(platformDepth) && platformDepth > 0 ? platformDepth : 200.0;
    const double side = std::max(w, d);
    const double margin = std::max(10.0, side * 0.05);
    const double font = std::clamp(side / 45.0, 2.5, 10.0);
    // The drawing: the platform and its margin; nothing outside it stretches it.
    const Rect drawing{-w / 2 - margin, -d / 2 - margin, w / 2 + margin, d / 2 + margin};
    const double heading = 2.5 * font;
    const double footer = 3.5 * font;
    const double row = 1.6 * font;
    const double keyX = drawing.x1 + 2 * font;

    std::size_t off = 0;
    std::size_t keyChars = 0;
    for (const TopViewModel& m : models) {
        off += m.offPlatform.empty() ? 0 : 1;
        const std::string line = std::to_string(m.number) + "  " + m.name + "  " + SizeText(m) +
                                 "  " + PlaceText(m, true);
        keyChars = std::max(keyChars, line.size());
    }
    // The key in columns, each at most one and a half times the drawing's height.
    const double columnWidth = 3 * font + static_cast<double>(keyChars) * 0.6 * font;
    const auto perColumn = static_cast<std::size_t>(
        std::max(1.0, std::floor(1.5 * (drawing.y1 - drawing.y0) / row) - 1.0));
    const std::size_t columns =
        std::max<std::size_t>(1, (models.size() + perColumn - 1) / perColumn);
    const double keyWidth = static_cast<double>(columns) * columnWidth;
    const double keyHeight = static_cast<double>(std::min(models.size(), perColumn) + 1) * row;
    const double top = drawing.y1 + heading; // platform y of the picture's top edge
    const double bottom = std::min(drawing.y0 - footer, top - keyHeight - font);
    const double right = keyX + keyWidth;

    const std::string title = "Top view: " + std::to_string(models.size()) +
                              (models.size() == 1 ? " model, " : " models, ") +
                              std::to_string(off) + " off the platform";
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" + X(drawing.x0) + " " + Y(top) +
           " " + Format(right - drawing.x0) + " " + Format(top - bottom) +
           "\" font-family=\"DejaVu Sans, Verdana, sans-serif\">\n";
    svg += "<title>" + title + "</title>\n";
    svg += "<defs><clipPath id=\"drawing\"><rect x=\"" + X(drawing.x0) + "\" y=\"" + Y(drawing.y1) +
           "\" width=\"" + Format(drawing.x1 - drawing.x0) + "\" height=\"" +
           Format(drawing.y1 - drawing.y0) +
           "\"/></clipPath>"
           "<marker id=\"arrow\" viewBox=\"0 0 10 10\" refX=\"10\" refY=\"5\" "
           "markerWidth=\"5\" markerHeight=\"5\" orient=\"auto\"><path d=\"M0,0 L10,5 L0,10 "
           "z\" fill=\"#444444\"/></marker></defs>\n";
    svg += "<rect class=\"background\" x=\"" + X(drawing.x0) + "\" y=\"" + Y(top) + "\" width=\"" +
           Format(right - drawing.x0) + "\" height=\"" + Format(top - bottom) +
           "\" fill=\"#ffffff\"/>\n";
    svg += "<text class=\"heading\" x=\"" + X(drawing.x0) + "\" y=\"" + Y(top - 1.6 * font) +
           "\" font-size=\"" + Format(font * 1.2) + "\">" + title + "</text>\n";

    // The platform, its 10 mm grid, its front edge and the axes.
    svg += "<rect class=\"platform\" x=\"" + X(-w / 2) + "\" y=\"" + Y(d / 2) + "\" width=\"" +
           Format(w) + "\" height=\"" + Format(d) +
           "\" fill=\"#f4f4f4\" stroke=\"#333333\" stroke-width=\"0.5\"/>\n";
    svg += "<g class=\"grid\" stroke=\"#d8d8d8\" stroke-width=\"0.2\">\n";
    for (double x = -std::floor(w / 20.0) * 10.0; x <= w / 2; x += 10.0) {
        svg += "<line x1=\"" + X(x) + "\" y1=\"" + Y(-d / 2) + "\" x2=\"" + X(x) + "\" y2=\"" +
               Y(d / 2) + "\"/>\n";
    }
    for (double y = -std::floor(d / 20.0) * 10.0; y <= d / 2; y += 10.0) {
        svg += "<line x1=\"" + X(-w / 2) + "\" y1=\"" + Y(y) + "\" x2=\"" + X(w / 2) + "\" y2=\"" +
               Y(y) + "\"/>\n";
    }
    svg += "</g>\n";
    svg += "<line class=\"front\" x1=\"" + X(-w / 2) + "\" y1=\"" + Y(-d / 2) + "\" x2=\"" +
           X(w / 2) + "\" y2=\"" + Y(-d / 2) + "\" stroke=\"#333333\" stroke-width=\"1.5\"/>\n";
    svg += "<text class=\"front\" x=\"0\" y=\"" + Y(-d / 2 - 1.2 * font) + "\" font-size=\"" +
           Format(font) + "\" text-anchor=\"middle\" fill=\"#333333\">front</text>\n";
    const double axis = std::min(20.0, side / 8.0);
    svg += "<g class=\"axes\" stroke=\"#444444\" stroke-width=\"0.4\">"
           "<line x1=\"0\" y1=\"0\" x2=\"" +
           X(axis) +
           "\" y2=\"0\" marker-end=\"url(#arrow)\"/><line x1=\"0\" y1=\"0\" x2=\"0\" y2=\"" +
           Y(axis) + "\" marker-end=\"url(#arrow)\"/></g>\n";
    svg += "<text class=\"axis\" x=\"" + X(axis + 0.5 * font) + "\" y=\"" + Y(-0.35 * font) +
           "\" font-size=\"" + Format(font) + "\" fill=\"#444444\">X</text>\n";
    svg += "<text class=\"axis\" x=\"" + X(0.4 * font) + "\" y=\"" + Y(axis + 0.2 * font) +
           "\" font-size=\"" + Format(font) + "\" fill=\"#444444\">Y</text>\n";

    // The scale bar under the drawing.
    const double bar = side >= 100 ? 50.0 : 10.0;
    const double barY = drawing.y0 - 1.5 * font;
    svg += "<g class=\"scale\" stroke=\"#333333\" stroke-width=\"0.6\"><line x1=\"" +
           X(drawing.x0 + font) + "\" y1=\"" + Y(barY) + "\" x2=\"" + X(drawing.x0 + font + bar) +
           "\" y2=\"" + Y(barY) + "\"/>";
    for (double tick : {0.0, bar / 2, bar}) {
        svg += "<line x1=\"" + X(drawing.x0 + font + tick) + "\" y1=\"" + Y(barY - font * 0.4) +
               "\" x2=\"" + X(drawing.x0 + font + tick) + "\" y2=\"" + Y(barY + font * 0.4) +
               "\"/>";
    }
    svg += "</g>\n<text class=\"scale\" x=\"" + X(drawing.x0 + 2 * font + bar) + "\" y=\"" +
           Y(barY - 0.35 * font) + "\" font-size=\"" + Format(font) + "\">" + Format(bar) +
           " mm</text>\n";

    // The models, cut at the drawing's edge.
    LabelPlacer labels(drawing, font * 0.15);
    // The axis letters.
    labels.Reserve({axis + 0.5 * font, -0.35 * font, axis + 1.3 * font, 0.75 * font});
    labels.Reserve({0.4 * font, axis + 0.2 * font, 1.2 * font, axis + 1.3 * font});
    // The word "front".
    labels.Reserve({-1.8 * font, -d / 2 - 1.5 * font, 1.8 * font, -d / 2 - 0.3 * font});
    std::string marks;
    std::string texts;
    for (const TopViewModel& m : models) {
        const char* colour = m.offPlatform.empty() ? kOnColour : kOffColour;
        const std::string name = XmlEscape(m.name);
        svg += "<g class=\"model\" id=\"model-" + std::to_string(m.number) + "\">\n";
        svg += "<title>" + std::to_string(m.number) + " " + name + ": " + SizeText(m) + ", " +
               XmlEscape(PlaceText(m)) + "</title>\n";
        svg += "<polygon class=\"footprint\" points=\"";
        double cx = 0.0;
        double cy = 0.0;
        std::size_t finite = 0;
        for (std::size_t i = 0; i < m.outline.size(); ++i) {
            svg += (i ? " " : "") + X(m.outline[i].x) + "," + Y(m.outline[i].y);
            if (std::isfinite(m.outline[i].x) && std::isfinite(m.outline[i].y)) {
                cx += m.outline[i].x;
                cy += m.outline[i].y;
                ++finite;
            }
        }
        if (finite > 0) {
            cx /= static_cast<double>(finite);
            cy /= static_cast<double>(finite);
        }
        svg += "\" fill=\"";
        svg += colour;
        svg += "\" fill-opacity=\"0.3\" stroke=\"";
        svg += colour;
        svg += "\" stroke-width=\"0.5\" clip-path=\"url(#drawing)\"/>\n</g>\n";

        // Outside the drawing: a mark at its edge, pointing towards the model.
        const double inset = 1.5 * font;
        const double hx = drawing.x1 - inset;
        const double hy = drawing.y1 - inset;
        double ax = cx;
        double ay = cy;
        // The number of a model outside the drawing goes in the margin, by its mark.
        const Rect platformArea{-w / 2, -d / 2, w / 2, d / 2};
        const Rect* avoid = nullptr;
        if (std::abs(cx) > hx || std::abs(cy) > hy) {
            avoid = &platformArea;
            const double length = std::hypot(cx, cy);
            const double ux = cx / length;
            const double uy = cy / length;
            const double t = std::min(std::abs(ux) > 0 ? hx / std::abs(ux) : 1e300,
                                      std::abs(uy) > 0 ? hy / std::abs(uy) : 1e300);
            const double px = ux * t;
            const double py = uy * t;
            const double size = 0.8 * font;
            marks += "<polygon class=\"off-mark\" points=\"" + X(px + ux * size) + "," +
                     Y(py + uy * size) + " " + X(px - uy * size * 0.6) + "," +
                     Y(py + ux * size * 0.6) + " " + X(px + uy * size * 0.6) + "," +
                     Y(py - ux * size * 0.6) + "\" fill=\"" + kOffColour + "\"><title>" +
                     std::to_string(m.number) + " " + name +
                     " lies outside the drawing</title></polygon>\n";
            ax = px - ux * font;
            ay = py - uy * font;
        }
        const std::string number = std::to_string(m.number);
        const double boxW =
            (static_cast<double>(number.size()) * kLabelCharacterWidth + 0.4) * font;
        const double boxH = 1.2 * font;
        double lx = ax;
        double ly = ay;
        if (!labels.Place(ax, ay, boxW, boxH, lx, ly, avoid) &&
            !labels.Place(ax, ay, boxW, boxH, lx, ly)) {
            continue; // the key still lists it
        }
        if (avoid == nullptr && std::hypot(lx - ax, ly - ay) > boxH) {
            texts += "<line class=\"leader\" x1=\"" + X(ax) + "\" y1=\"" + Y(ay) + "\" x2=\"" +
                     X(lx) + "\" y2=\"" + Y(ly) + "\" stroke=\"" + colour +
                     "\" stroke-width=\"0.25\"/>\n";
        }
        texts += "<rect class=\"label-box\" x=\"" + X(lx - boxW / 2) + "\" y=\"" +
                 Y(ly + boxH / 2) + "\" width=\"" + Format(boxW) + "\" height=\"" + Format(boxH) +
                 "\" rx=\"" + Format(font * 0.2) +
                 "\" fill=\"#ffffff\" fill-opacity=\"0.85\" stroke=\"" + colour +
                 "\" stroke-width=\"0.2\"/>\n";
        texts += "<text class=\"label\" x=\"" + X(lx) + "\" y=\"" + Y(ly) + "\" font-size=\"" +
                 Format(font) + "\" text-anchor=\"middle\" dominant-baseline=\"central\" fill=\"" +
                 colour + "\">" + number + "</text>\n";
    }
    svg += marks + texts;

    // The key beside the drawing.
    svg += "<g class=\"key\">\n<text class=\"key-heading\" x=\"" + X(keyX) + "\" y=\"" +
           Y(drawing.y1 - row) + "\" font-size=\"" + Format(font) +
           "\" font-weight=\"bold\">No.  file  W x D x H  place</text>\n";
    for (std::size_t i = 0; i < models.size(); ++i) {
        const TopViewModel& m = models[i];
        const double y = drawing.y1 - row * static_cast<double>(i % perColumn + 2);
        const std::size_t column = i / perColumn;
        const double columnX = keyX + static_cast<double>(column) * columnWidth;
        const char* colour = m.offPlatform.empty() ? kOnColour : kOffColour;
        svg += "<rect x=\"" + X(columnX) + "\" y=\"" + Y(y + 0.8 * font) + "\" width=\"" +
               Format(0.9 * font) + "\" height=\"" + Format(0.9 * font) + "\" fill=\"" + colour +
               "\" fill-opacity=\"0.5\"/>";
        svg += "<text class=\"key-row\" x=\"" + X(columnX + 1.5 * font) + "\" y=\"" + Y(y) +
               "\" font-size=\"" + Format(font) + "\" fill=\"" + colour + "\">" +
               std::to_string(m.number) + "  " + XmlEscape(m.name) + "  " + SizeText(m) + "  " +
               XmlEscape(PlaceText(m, true)) + "</text>\n";
    }
    svg += "</g>\n</svg>\n";
    return svg;
}

} // namespace zemrcli
