#include <cli/TopViewLayout.h>
#include <fileio/ZEMRPrintSettings.h>

#include <cli/LabelPlacer.h>
#include <cli/OffPlatformText.h>
#include <cli/Text.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>

namespace zemrcli {

namespace {

constexpr const char* kOnColour = "#2a6fb0";
constexpr const char* kOffColour = "#c0392b";
// The width of a label the view draws, in em: the view reserves this much for each
// character.
constexpr double kLabelCharacterWidth = 0.65;
// The width of a character of the key, in em.
constexpr double kKeyCharacterWidth = 0.6;
// A column of the key is at most this many times the drawing's height.
constexpr double kKeyHeightShare = 1.4;
constexpr double kGridStep = 10.0;
constexpr double kDefaultPlatformSide = ZEMRPrintSettings::kDefaultPlatformSide;

std::string Size(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", std::isfinite(value) ? value : 0.0);
    return buffer;
}

// "20.0 x 20.0 x 10.0", the unit left to the heading.
std::string SizeCell(const TopViewModel& m) {
    return Size(m.width) + " x " + Size(m.depth) + " x " + Size(m.height);
}

std::string SizeText(const TopViewModel& m) {
    return SizeCell(m) + " mm";
}

std::string OverlapText(const TopViewModel& m) {
    std::string text = "overlaps ";
    for (std::size_t i = 0; i < m.overlaps.size(); ++i) {
        text += (i == 0 ? "" : ", ") + std::to_string(m.overlaps[i]);
    }
    return text;
}

// Where the model stands and what is wrong with it; with brief, the ways without their
// numbers.
std::string PlaceText(const TopViewModel& m, bool brief = false) {
    std::string text = m.offPlatform.empty()
                           ? "on the platform"
                           : "off the platform: " + OffPlatformText(m.offPlatform, brief);
    if (m.notWatertight) {
        text += "; not watertight";
    }
    if (!m.overlaps.empty()) {
        text += "; " + OverlapText(m);
    }
    return text;
}

// The place as the key's cell gives it: with brief, one word for each fact.
std::string PlaceCell(const TopViewModel& m, bool brief) {
    if (!brief) {
        std::string text =
            m.offPlatform.empty() ? "on" : "off: " + OffPlatformText(m.offPlatform, true);
        if (m.notWatertight) {
            text += "; not watertight";
        }
        if (!m.overlaps.empty()) {
            text += "; " + OverlapText(m);
        }
        return text;
    }
    std::string text = m.offPlatform.empty() ? "on" : "off:";
    for (std::size_t i = 0; i < m.offPlatform.size(); ++i) {
        static const char* const kWays[] = {"X", "Y", "too tall", "below 0", "not a number"};
        text += std::string(i == 0 ? " " : ", ") +
                kWays[static_cast<std::size_t>(m.offPlatform[i].way)];
    }
    if (m.notWatertight) {
        text += ", leaks";
    }
    if (!m.overlaps.empty()) {
        text += ", overlaps";
    }
    return text;
}

const char* ColourOf(const TopViewModel& m) {
    return m.offPlatform.empty() ? kOnColour : kOffColour;
}

// The text in at most columns characters: its end, after an ellipsis, when it is longer
// (a file's name ends in what tells it apart).
std::string CutToColumns(const std::string& text, std::size_t columns) {
    const std::size_t have = Columns(text);
    if (have <= columns) {
        return text;
    }
    std::size_t skip = have - (columns > 0 ? columns - 1 : 0);
    std::size_t at = 0;
    while (at < text.size() && skip > 0) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) {
            ++at;
        }
        --skip;
    }
    return "\u2026" + text.substr(at);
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

// How the key shows its rows: which cells, how long a name may be, at what font size.
struct KeyForm {
    double font = 0.0;
    bool size = true;        // the size cell
    bool briefPlace = false; // the place in a word or so
    bool place = true;       // the place cell
    std::size_t nameColumns = 0;
    std::size_t rowsPerColumn = 1;
    std::size_t columns = 1;
};

// The key's cells in each row, and the heading's, for the form.
std::vector<std::string> KeyCells(const TopViewModel& m, const KeyForm& form) {
    std::vector<std::string> cells = {std::to_string(m.number),
                                      CutToColumns(m.name, form.nameColumns)};
    if (form.size) {
        cells.push_back(SizeCell(m));
    }
    if (form.place) {
        cells.push_back(PlaceCell(m, form.briefPlace));
    }
    return cells;
}

std::vector<std::string> KeyHeadings(const KeyForm& form) {
    std::vector<std::string> cells = {"No.", "file"};
    if (form.size) {
        cells.emplace_back("W x D x H mm");
    }
    if (form.place) {
        cells.emplace_back("platform");
    }
    return cells;
}

// Each cell's width in characters: the widest of its column, heading included.
std::vector<std::size_t> CellWidths(const std::vector<TopViewModel>& models, const KeyForm& form) {
    std::vector<std::size_t> widths;
    for (const std::string& heading : KeyHeadings(form)) {
        widths.push_back(Columns(heading));
    }
    for (const TopViewModel& m : models) {
        const std::vector<std::string> cells = KeyCells(m, form);
        for (std::size_t i = 0; i < cells.size(); ++i) {
            widths[i] = std::max(widths[i], Columns(cells[i]));
        }
    }
    return widths;
}

constexpr double kSwatchRoom = 1.5;       // em, from a column's left edge to its first cell
constexpr double kCellGap = 1.2;          // em, between two cells
constexpr double kColumnGap = 1.5;        // em, after a column's last cell
constexpr std::size_t kShortestName = 10; // characters a cut name keeps, its ellipsis one

double ColumnWidth(const std::vector<std::size_t>& widths, double font) {
    double em = kSwatchRoom + kColumnGap;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        em += static_cast<double>(widths[i]) * kKeyCharacterWidth + (i > 0 ? kCellGap : 0.0);
    }
    return em * font;
}

// The form that keeps the key within width beside the drawing, the first that fits of:
// every cell in full, the place in brief, no size, no place, each with the names cut as
// much as needed (down to kShortestName); the font shrinks only when none fits.
KeyForm ChooseKeyForm(const std::vector<TopViewModel>& models, double drawingHeight, double width,
                      double font) {
    std::size_t longestName = Columns("file");
    for (const TopViewModel& m : models) {
        longestName = std::max(longestName, Columns(m.name));
    }
    KeyForm form;
    for (const double scale : {1.0, 0.85, 0.7, 0.55, 0.4}) {
        form.font = font * scale;
        const double row = 1.6 * form.font;
        form.rowsPerColumn = static_cast<std::size_t>(
            std::max(1.0, std::floor(kKeyHeightShare * drawingHeight / row) - 1.0));
        form.columns =
            std::max<std::size_t>(1, (models.size() + form.rowsPerColumn - 1) / form.rowsPerColumn);
        const double perColumn = width / static_cast<double>(form.columns);
        for (const auto& [size, place, brief] :
             {std::tuple{true, true, false}, std::tuple{true, true, true},
              std::tuple{false, true, true}, std::tuple{false, false, false}}) {
            form.size = size;
            form.place = place;
            form.briefPlace = brief;
            form.nameColumns = 0; // the name's width is added below
            std::vector<std::size_t> widths = CellWidths(models, form);
            widths[1] = 0;
            const double room =
                (perColumn - ColumnWidth(widths, form.font)) / (kKeyCharacterWidth * form.font);
            const std::size_t fits = room > 0 ? static_cast<std::size_t>(room) : 0;
            if (fits >= std::min(longestName, kShortestName)) {
                form.nameColumns = std::min(longestName, fits);
                return form;
            }
        }
    }
    form.nameColumns = std::min(longestName, kShortestName);
    return form;
}

// The title and the key, which depend on the models only. The key lies right of the
// drawing, no wider than keyWidth.
void LayOutKey(const std::vector<TopViewModel>& models, const LabelBox& drawing, double keyX,
               double keyWidth, double font, TopViewLayout& layout) {
    const KeyForm form = ChooseKeyForm(models, drawing.y1 - drawing.y0, keyWidth, font);
    const double keyFont = form.font;
    const double row = 1.6 * keyFont;
    const std::vector<std::size_t> widths = CellWidths(models, form);
    // Each cell's left edge from its column's.
    std::vector<double> cellX;
    double x = kSwatchRoom * keyFont;
    for (const std::size_t width : widths) {
        cellX.push_back(x);
        x += (static_cast<double>(width) * kKeyCharacterWidth + kCellGap) * keyFont;
    }
    TopViewKey& key = layout.key;
    key.columnWidth = ColumnWidth(widths, keyFont);
    key.rowsPerColumn = form.rowsPerColumn;
    key.columns = form.columns;
    const std::vector<std::string> headings = KeyHeadings(form);
    for (std::size_t column = 0; column < key.columns; ++column) {
        const double columnX = keyX + static_cast<double>(column) * key.columnWidth;
        for (std::size_t i = 0; i < headings.size(); ++i) {
            key.heading.push_back({headings[i], {columnX + cellX[i], drawing.y1 - row}, keyFont});
        }
    }
    for (std::size_t i = 0; i < models.size(); ++i) {
        const TopViewModel& m = models[i];
        TopViewKeyRow line;
        line.column = i / key.rowsPerColumn;
        line.row = i % key.rowsPerColumn;
        const double y = drawing.y1 - row * static_cast<double>(line.row + 2);
        const double columnX = keyX + static_cast<double>(line.column) * key.columnWidth;
        line.swatch = {columnX, y + 0.8 * keyFont, 0.9 * keyFont, 0.9 * keyFont};
        const std::vector<std::string> cells = KeyCells(m, form);
        for (std::size_t k = 0; k < cells.size(); ++k) {
            line.cells.push_back({cells[k], {columnX + cellX[k], y}, keyFont});
        }
        line.tooltip =
            std::to_string(m.number) + " " + m.name + ": " + SizeText(m) + ", " + PlaceText(m);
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
    const double keyX = drawing.x1 + 2 * font;
    // The key may take what leaves the drawing its share of the picture's width.
    const double drawingWidth = drawing.x1 - drawing.x0;
    const double keyRoom = drawingWidth / kDrawingShare - (keyX - drawing.x0);

    TopViewLayout layout;
    if (!models.empty()) {
        LayOutKey(models, drawing, keyX, keyRoom, font, layout);
    }
    const TopViewKey& key = layout.key;
    const double keyWidth = static_cast<double>(key.columns) * key.columnWidth;
    const double top = drawing.y1 + heading; // the picture's back edge
    double bottom = drawing.y0 - footer;
    for (const TopViewKeyRow& r : key.rows) {
        // Below the last row's descenders.
        bottom = std::min(bottom, r.cells.front().at.y - r.cells.front().size);
    }
    const double right = std::max(drawing.x1 + font, keyX + keyWidth);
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
    // The origin as a small cross under the models; the axes in the margin, from the
    // platform's front-left corner, clear of every model on the platform.
    const double cross = 0.6 * font;
    layout.originX = {{-cross, 0.0}, {cross, 0.0}};
    layout.originY = {{0.0, -cross}, {0.0, cross}};
    const double axis = std::min(20.0, side / 8.0);
    const ZEMRGePoint2d corner{-w / 2 - margin / 2, -d / 2 - margin / 2};
    layout.xAxis = {corner, {corner.x + axis, corner.y}};
    layout.yAxis = {corner, {corner.x, corner.y + axis}};
    layout.xAxisText = {"X", {corner.x + axis + 0.4 * font, corner.y - 0.35 * font}, font};
    layout.yAxisText = {"Y", {corner.x, corner.y + axis + 0.4 * font}, font, TopViewAnchor::Middle};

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
    // The axes and their letters.
    labels.Reserve({corner.x - 0.3 * font, corner.y - 0.5 * font, corner.x + axis + 1.2 * font,
                    corner.y + 0.6 * font});
    labels.Reserve({corner.x - 0.5 * font, corner.y - 0.3 * font, corner.x + 0.5 * font,
                    corner.y + axis + 1.3 * font});
    // The word "front".
    labels.Reserve({-1.8 * font, -d / 2 - 1.5 * font, 1.8 * font, -d / 2 - 0.3 * font});
    const LabelBox platformArea{-w / 2, -d / 2, w / 2, d / 2};
    for (const TopViewModel& m : models) {
        const char* colour = ColourOf(m);
        const std::string number = std::to_string(m.number);
        layout.footprints.push_back(
            {m.number, number + " " + m.name + ": " + SizeText(m) + ", " + PlaceText(m), m.outline,
             colour, m.notWatertight, m.rings});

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
