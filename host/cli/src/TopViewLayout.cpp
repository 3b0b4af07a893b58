#include <cli/TopViewLayout.h>
#include <fileio/ZEMRPrintSettings.h>

#include <cli/LabelPlacer.h>
#include <cli/OffPlatformText.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zemrcli {

namespace {

constexpr const char* kOnColour = "#2a6fb0";
constexpr const char* kOffColour = "#c0392b";
// The width of a label the view draws, in em: the view reserves this much for each
// character.
constexpr double kLabelCharacterWidth = 0.65;
// The width of a character of the key, in em.
constexpr double kKeyCharacterWidth = 0.6;
constexpr double kGridStep = 10.0;
constexpr double kDefaultPlatformSide = ZEMRPrintSettings::kDefaultPlatformSide;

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

const char* ColourOf(const TopViewModel& m) {
    return m.offPlatform.empty() ? kOnColour : kOffColour;
}

// The mean of the finite points of the outline; the origin when there are none.
ZEMRGePoint2d CentreOf(const std::vector<ZEMRGePoint2d>& outline) {
    double cx = 0.0;
    double cy = 0.0;
    std::size_t finite = 0;
    for (const ZEMRGePoint2d& p : outline) {
        if (std::isfinite(p.x) && std::isfinite(p.y)) {
            cx += p.x;
            cy += p.y;
            ++finite;
        }
    }
    if (finite > 0) {
        cx /= static_cast<double>(finite);
        cy /= static_cast<double>(finite);
    }
    return {cx, cy};
}

TopViewRect RectOf(const LabelBox& box) {
    return {box.x0, box.y1, box.x1 - box.x0, box.y1 - box.y0};
}

// The title and the key, which depend on the models only.
void LayOutKey(const std::vector<TopViewModel>& models, const LabelBox& drawing, double font,
               TopViewLayout& layout) {
    const double row = 1.6 * font;
    const double keyX = drawing.x1 + 2 * font;
    std::size_t keyChars = 0;
    for (const TopViewModel& m : models) {
        const std::string line = std::to_string(m.number) + "  " + m.name + "  " + SizeText(m) +
                                 "  " + PlaceText(m, true);
        keyChars = std::max(keyChars, line.size());
    }
    TopViewKey& key = layout.key;
    key.columnWidth = 3 * font + static_cast<double>(keyChars) * kKeyCharacterWidth * font;
    key.rowsPerColumn = static_cast<std::size_t>(
        std::max(1.0, std::floor(1.5 * (drawing.y1 - drawing.y0) / row) - 1.0));
    key.columns =
        std::max<std::size_t>(1, (models.size() + key.rowsPerColumn - 1) / key.rowsPerColumn);
    key.heading = {"No.  file  W x D x H  place", {keyX, drawing.y1 - row}, font};
    for (std::size_t i = 0; i < models.size(); ++i) {
        const TopViewModel& m = models[i];
        TopViewKeyRow line;
        line.column = i / key.rowsPerColumn;
        line.row = i % key.rowsPerColumn;
        const double y = drawing.y1 - row * static_cast<double>(line.row + 2);
        const double columnX = keyX + static_cast<double>(line.column) * key.columnWidth;
        line.swatch = {columnX, y + 0.8 * font, 0.9 * font, 0.9 * font};
        line.text = {std::to_string(m.number) + "  " + m.name + "  " + SizeText(m) + "  " +
                         PlaceText(m, true),
                     {columnX + 1.5 * font, y},
                     font};
        line.colour = ColourOf(m);
        key.rows.push_back(std::move(line));
    }
}

} // namespace

TopViewLayout LayOutTopView(double platformWidth, double platformDepth,
                            const std::vector<TopViewModel>& models) {
    // Every loop below is bounded by the platform's size: no printer's is larger.
    const auto usable = [](double side) {
        return side > 0 && side <= ZEMRPrintSettings::kMaxPlatformSide ? side
                                                                       : kDefaultPlatformSide;
    };
    const double w = usable(platformWidth);
    const double d = usable(platformDepth);
    const double side = std::max(w, d);
    const double margin = std::max(10.0, side * 0.05);
    const double font = std::clamp(side / 45.0, 2.5, 10.0);
    // The drawing: the platform and its margin; nothing outside it stretches it.
    const LabelBox drawing{-w / 2 - margin, -d / 2 - margin, w / 2 + margin, d / 2 + margin};
    const double heading = 2.5 * font;
    const double footer = 3.5 * font;
    const double row = 1.6 * font;
    const double keyX = drawing.x1 + 2 * font;

    TopViewLayout layout;
    LayOutKey(models, drawing, font, layout);
    const double keyWidth = static_cast<double>(layout.key.columns) * layout.key.columnWidth;
    const double keyHeight =
        static_cast<double>(std::min(models.size(), layout.key.rowsPerColumn) + 1) * row;
    const double top = drawing.y1 + heading; // the picture's back edge
    const double bottom = std::min(drawing.y0 - footer, top - keyHeight - font);
    const double right = keyX + keyWidth;
    layout.view = {drawing.x0, top, right - drawing.x0, top - bottom};
    layout.drawing = RectOf(drawing);

    const auto off = static_cast<std::size_t>(
        std::count_if(models.begin(), models.end(),
                      [](const TopViewModel& m) { return !m.offPlatform.empty(); }));
    layout.title = "Top view: " + std::to_string(models.size()) +
                   (models.size() == 1 ? " model, " : " models, ") + std::to_string(off) +
                   " off the platform";
    layout.heading = {layout.title, {drawing.x0, top - 1.6 * font}, font * 1.2};

    // The platform, its grid, its front edge and the axes.
    layout.platform = {-w / 2, d / 2, w, d};
    for (double x = -std::floor(w / (2 * kGridStep)) * kGridStep; x <= w / 2; x += kGridStep) {
        layout.gridLines.push_back({{x, -d / 2}, {x, d / 2}});
    }
    for (double y = -std::floor(d / (2 * kGridStep)) * kGridStep; y <= d / 2; y += kGridStep) {
        layout.gridLines.push_back({{-w / 2, y}, {w / 2, y}});
    }
    layout.frontEdge = {{-w / 2, -d / 2}, {w / 2, -d / 2}};
    layout.frontText = {"front", {0.0, -d / 2 - 1.2 * font}, font, TopViewAnchor::Middle};
    const double axis = std::min(20.0, side / 8.0);
    layout.xAxis = {{0.0, 0.0}, {axis, 0.0}};
    layout.yAxis = {{0.0, 0.0}, {0.0, axis}};
    layout.xAxisText = {"X", {axis + 0.5 * font, -0.35 * font}, font};
    layout.yAxisText = {"Y", {0.4 * font, axis + 0.2 * font}, font};

    // The scale bar under the drawing.
    const double bar = side >= 100 ? 50.0 : 10.0;
    const double barY = drawing.y0 - 1.5 * font;
    layout.scaleBar.bar = {{drawing.x0 + font, barY}, {drawing.x0 + font + bar, barY}};
    for (double tick : {0.0, bar / 2, bar}) {
        layout.scaleBar.ticks.push_back({{drawing.x0 + font + tick, barY - font * 0.4},
                                         {drawing.x0 + font + tick, barY + font * 0.4}});
    }
    layout.scaleBar.length = {std::to_string(static_cast<int>(bar)) + " mm",
                              {drawing.x0 + 2 * font + bar, barY - 0.35 * font},
                              font};

    // The models and their labels.
    LabelPlacer labels(drawing, font * 0.15);
    // The axis letters.
    labels.Reserve({axis + 0.5 * font, -0.35 * font, axis + 1.3 * font, 0.75 * font});
    labels.Reserve({0.4 * font, axis + 0.2 * font, 1.2 * font, axis + 1.3 * font});
    // The word "front".
    labels.Reserve({-1.8 * font, -d / 2 - 1.5 * font, 1.8 * font, -d / 2 - 0.3 * font});
    const LabelBox platformArea{-w / 2, -d / 2, w / 2, d / 2};
    for (const TopViewModel& m : models) {
        const char* colour = ColourOf(m);
        const std::string number = std::to_string(m.number);
        layout.footprints.push_back(
            {m.number, number + " " + m.name + ": " + SizeText(m) + ", " + PlaceText(m), m.outline,
             colour});

        // Outside the drawing: a mark at its edge, pointing towards the model, and the
        // number in the margin by the mark.
        const ZEMRGePoint2d centre = CentreOf(m.outline);
        const double inset = 1.5 * font;
        const double hx = drawing.x1 - inset;
        const double hy = drawing.y1 - inset;
        ZEMRGePoint2d anchor = centre;
        const LabelBox* avoid = nullptr;
        if (std::abs(centre.x) > hx || std::abs(centre.y) > hy) {
            avoid = &platformArea;
            const double length = std::hypot(centre.x, centre.y);
            const double ux = centre.x / length;
            const double uy = centre.y / length;
            const double t = std::min(std::abs(ux) > 0 ? hx / std::abs(ux) : 1e300,
                                      std::abs(uy) > 0 ? hy / std::abs(uy) : 1e300);
            const double px = ux * t;
            const double py = uy * t;
            const double size = 0.8 * font;
            layout.offMarks.push_back({{ZEMRGePoint2d{px + ux * size, py + uy * size},
                                        ZEMRGePoint2d{px - uy * size * 0.6, py + ux * size * 0.6},
                                        ZEMRGePoint2d{px + uy * size * 0.6, py - ux * size * 0.6}},
                                       number + " " + m.name + " lies outside the drawing",
                                       kOffColour});
            anchor = {px - ux * font, py - uy * font};
        }
        const double boxW =
            (static_cast<double>(number.size()) * kLabelCharacterWidth + 0.4) * font;
        const double boxH = 1.2 * font;
        std::optional<ZEMRGePoint2d> at = labels.Place(anchor, boxW, boxH, avoid);
        if (!at) {
            at = labels.Place(anchor, boxW, boxH);
        }
        if (!at) {
            continue; // the key still lists it
        }
        TopViewLabel label;
        if (avoid == nullptr && std::hypot(at->x - anchor.x, at->y - anchor.y) > boxH) {
            label.leader = TopViewLine{anchor, *at};
        }
        label.box = {at->x - boxW / 2, at->y + boxH / 2, boxW, boxH};
        label.cornerRadius = font * 0.2;
        label.number = {number, *at, font, TopViewAnchor::Centre};
        label.colour = colour;
        layout.labels.push_back(std::move(label));
    }
    return layout;
}

} // namespace zemrcli
