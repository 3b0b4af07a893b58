// The top view's layout: where the platform, grid, labels, off-marks and key go, and what
// every text says, worked out without any SVG.
#include <cli/OffPlatformText.h>
#include <cli/TopViewLayout.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace zemrcli;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// A model of w x d x 10 mm whose outline is the rectangle centred on (cx, cy).
TopViewModel Box(int number, const std::string& name, double cx, double cy, double w = 20.0,
                 double d = 20.0) {
    TopViewModel m;
    m.number = number;
    m.name = name;
    m.outline = {{cx - w / 2, cy - d / 2},
                 {cx + w / 2, cy - d / 2},
                 {cx + w / 2, cy + d / 2},
                 {cx - w / 2, cy + d / 2}};
    m.width = w;
    m.depth = d;
    m.height = 10.0;
    return m;
}

ZEMROffPlatform Beyond(ZEMROffPlatform::Way way, double low, double high) {
    ZEMROffPlatform o;
    o.way = way;
    o.low = low;
    o.high = high;
    o.limit = 100.0;
    return o;
}

// A model beyond the 200 mm platform in X, centred on (cx, cy).
TopViewModel OffBox(int number, double cx, double cy) {
    TopViewModel m = Box(number, "off.stl", cx, cy);
    m.offPlatform = {Beyond(ZEMROffPlatform::Way::BeyondX, cx - 10, cx + 10)};
    return m;
}

struct Box2 {
    double x0, y0, x1, y1;
};

Box2 Extent(const TopViewRect& r) {
    return {r.left, r.top - r.height, r.left + r.width, r.top};
}

bool Overlap(const Box2& a, const Box2& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

bool Inside(const Box2& inner, const Box2& outer) {
    return inner.x0 >= outer.x0 && inner.x1 <= outer.x1 && inner.y0 >= outer.y0 &&
           inner.y1 <= outer.y1;
}

ZEMRGePoint2d CentreOf(const TopViewRect& r) {
    return {r.left + r.width / 2, r.top - r.height / 2};
}

// The characters of UTF-8 text.
double Columns(const std::string& text) {
    double columns = 0;
    for (const char c : text) {
        columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return columns;
}

// The drawing's share of the picture's width and of its height, the smaller.
double DrawingShare(const TopViewLayout& layout) {
    return std::min(layout.drawing.width / layout.view.width,
                    layout.drawing.height / layout.view.height);
}

// The texts of a key row's cells, joined by "|".
std::string Cells(const TopViewKeyRow& row) {
    std::string text;
    for (const TopViewText& cell : row.cells) {
        text += (text.empty() ? "" : "|") + cell.text;
    }
    return text;
}

struct PlatformCase {
    const char* name;
    double width, depth;
    double usedWidth, usedDepth;
};

class TopViewLayoutPlatform : public testing::TestWithParam<PlatformCase> {};

TEST_P(TopViewLayoutPlatform, SizeThatIsNoNumberAboveZeroIsTakenAs200) {
    const PlatformCase& c = GetParam();
    const TopViewLayout layout = LayOutTopView(c.width, c.depth, {});
    EXPECT_DOUBLE_EQ(layout.platform.width, c.usedWidth);
    EXPECT_DOUBLE_EQ(layout.platform.height, c.usedDepth);
    EXPECT_DOUBLE_EQ(layout.platform.left, -c.usedWidth / 2) << "centred on the origin";
    EXPECT_DOUBLE_EQ(layout.platform.top, c.usedDepth / 2);
    EXPECT_DOUBLE_EQ(layout.frontEdge.from.y, -c.usedDepth / 2) << "the front is at -depth / 2";
    EXPECT_DOUBLE_EQ(layout.frontEdge.to.y, -c.usedDepth / 2);
    EXPECT_TRUE(Inside(Extent(layout.platform), Extent(layout.drawing)));
    EXPECT_TRUE(Inside(Extent(layout.drawing), Extent(layout.view)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TopViewLayoutPlatform,
    testing::Values(PlatformCase{"AsGiven", 150.0, 120.0, 150.0, 120.0},
                    PlatformCase{"WidthNotANumber", kNaN, 100.0, 200.0, 100.0},
                    PlatformCase{"BothZero", 0.0, 0.0, 200.0, 200.0},
                    PlatformCase{"NegativeWidth", -5.0, 300.0, 200.0, 300.0},
                    PlatformCase{"InfiniteWidth", kInfinity, 50.0, 200.0, 50.0},
                    PlatformCase{"Tiny", 5.0, 5.0, 5.0, 5.0}),
    [](const testing::TestParamInfo<PlatformCase>& info) { return std::string(info.param.name); });

class TopViewLayoutGrid : public testing::TestWithParam<PlatformCase> {};

TEST_P(TopViewLayoutGrid, LinesRunEvery10MillimetresAcrossThePlatformThroughTheOrigin) {
    const PlatformCase& c = GetParam();
    const TopViewLayout layout = LayOutTopView(c.width, c.depth, {});
    const double w = c.usedWidth;
    const double d = c.usedDepth;
    std::vector<double> xs;
    std::vector<double> ys;
    for (const TopViewLine& line : layout.gridLines) {
        if (line.from.x == line.to.x) {
            EXPECT_DOUBLE_EQ(line.from.y, -d / 2);
            EXPECT_DOUBLE_EQ(line.to.y, d / 2);
            xs.push_back(line.from.x);
        } else {
            ASSERT_EQ(line.from.y, line.to.y) << "a grid line is straight across";
            EXPECT_DOUBLE_EQ(line.from.x, -w / 2);
            EXPECT_DOUBLE_EQ(line.to.x, w / 2);
            ys.push_back(line.from.y);
        }
    }
    for (const auto& [values, half] :
         {std::pair<const std::vector<double>&, double>{xs, w / 2}, {ys, d / 2}}) {
        ASSERT_FALSE(values.empty());
        EXPECT_NE(std::find(values.begin(), values.end(), 0.0), values.end()) << "one at 0";
        EXPECT_GE(values.front(), -half);
        EXPECT_LE(values.back(), half);
        EXPECT_LT(values.front() - 10.0, -half) << "none missing at the low end";
        EXPECT_GT(values.back() + 10.0, half) << "none missing at the high end";
        for (std::size_t i = 1; i < values.size(); ++i) {
            EXPECT_NEAR(values[i] - values[i - 1], 10.0, 1e-9);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TopViewLayoutGrid,
                         testing::Values(PlatformCase{"Square", 200.0, 200.0, 200.0, 200.0},
                                         PlatformCase{"NotWholeTens", 205.0, 95.0, 205.0, 95.0},
                                         PlatformCase{"SmallerThanOneStep", 5.0, 8.0, 5.0, 8.0},
                                         PlatformCase{"Wide", 600.0, 40.0, 600.0, 40.0}),
                         [](const testing::TestParamInfo<PlatformCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(TopViewLayout, DrawingStaysThePlatformsWhereverAModelLies) {
    // Inside the drawing's margin, and far beyond it.
    const TopViewLayout near = LayOutTopView(200.0, 200.0, {OffBox(1, 102.0, 0.0)});
    const TopViewLayout far = LayOutTopView(200.0, 200.0, {OffBox(1, 5000.0, -3e30)});

    for (const auto& [a, b] : {std::pair{near.drawing, far.drawing}, {near.view, far.view}}) {
        EXPECT_DOUBLE_EQ(a.left, b.left);
        EXPECT_DOUBLE_EQ(a.top, b.top);
        EXPECT_DOUBLE_EQ(a.width, b.width);
        EXPECT_DOUBLE_EQ(a.height, b.height);
    }
    EXPECT_GE(near.drawing.width, 200.0 + 2 * 10.0) << "a margin of at least 10 mm";
    EXPECT_LE(near.drawing.width, 200.0 * 1.2) << "and a small one";
}

struct TitleCase {
    const char* name;
    int on, off;
    const char* title;
};

class TopViewLayoutTitle : public testing::TestWithParam<TitleCase> {};

TEST_P(TopViewLayoutTitle, CountsTheModelsAndThoseOffThePlatform) {
    std::vector<TopViewModel> models;
    for (int i = 0; i < GetParam().on; ++i) {
        models.push_back(Box(i + 1, "on.stl", -50.0 + 30.0 * i, 0.0, 10.0, 10.0));
    }
    for (int i = 0; i < GetParam().off; ++i) {
        models.push_back(OffBox(GetParam().on + i + 1, 150.0, -60.0 + 40.0 * i));
    }
    const TopViewLayout layout = LayOutTopView(200.0, 200.0, models);
    EXPECT_EQ(layout.title, GetParam().title);
    EXPECT_EQ(layout.heading.text, layout.title);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TopViewLayoutTitle,
    testing::Values(TitleCase{"None", 0, 0, "Top view: 0 models, 0 off the platform"},
                    TitleCase{"One", 1, 0, "Top view: 1 model, 0 off the platform"},
                    TitleCase{"OneOff", 0, 1, "Top view: 1 model, 1 off the platform"},
                    TitleCase{"Several", 1, 2, "Top view: 3 models, 2 off the platform"}),
    [](const testing::TestParamInfo<TitleCase>& info) { return std::string(info.param.name); });

TEST(TopViewLayout, EachModelSaysWhatAndWhereItIsInItsOwnColour) {
    TopViewModel on = Box(1, "cube.stl", -40.0, 0.0);
    TopViewModel off = Box(2, "tall.stl", 40.0, 0.0);
    off.height = 250.0;
    ZEMROffPlatform tall;
    tall.way = ZEMROffPlatform::Way::AboveHeight;
    tall.high = 250.0;
    tall.limit = 200.0;
    off.offPlatform = {tall, Beyond(ZEMROffPlatform::Way::BelowZero, -2.0, 248.0)};

    const TopViewLayout layout = LayOutTopView(200.0, 200.0, {on, off});

    ASSERT_EQ(layout.footprints.size(), 2u);
    ASSERT_EQ(layout.labels.size(), 2u);
    ASSERT_EQ(layout.key.rows.size(), 2u);
    EXPECT_EQ(layout.footprints[0].tooltip, "1 cube.stl: 20.0 x 20.0 x 10.0 mm, on the platform");
    EXPECT_EQ(layout.footprints[1].tooltip,
              "2 tall.stl: 20.0 x 20.0 x 250.0 mm, off the platform: " +
                  OffPlatformText(off.offPlatform));
    EXPECT_EQ(Cells(layout.key.rows[0]), "1|cube.stl|20.0 x 20.0 x 10.0|on");
    // The ways in a word each, beside the drawing; in full in the tooltip.
    EXPECT_EQ(Cells(layout.key.rows[1]), "2|tall.stl|20.0 x 20.0 x 250.0|off: too tall, below 0");
    EXPECT_EQ(layout.key.rows[1].tooltip, layout.footprints[1].tooltip) << "the whole row";
    std::string headings;
    for (const TopViewText& heading : layout.key.heading) {
        headings += (headings.empty() ? "" : "|") + heading.text;
    }
    EXPECT_EQ(headings, "No.|file|W x D x H mm|platform");
    EXPECT_EQ(layout.labels[0].number.text, "1");
    EXPECT_EQ(layout.labels[1].number.text, "2");
    EXPECT_EQ(layout.footprints[1].outline.size(), off.outline.size()) << "the outline as given";

    EXPECT_NE(layout.footprints[0].colour, layout.footprints[1].colour);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(layout.labels[i].colour, layout.footprints[i].colour);
        EXPECT_EQ(layout.key.rows[i].colour, layout.footprints[i].colour);
    }
    EXPECT_TRUE(layout.offMarks.empty()) << "both lie inside the drawing";
}

// Forty copies piled on the origin, where the axis letters also stand.
TEST(TopViewLayout, LabelsOfAPileNeverOverlapEachOtherTheAxisLettersOrTheWordFront) {
    std::vector<TopViewModel> models;
    for (int i = 0; i < 40; ++i) {
        models.push_back(Box(i + 1, "copy.stl", 0.0, 0.0));
    }
    const TopViewLayout layout = LayOutTopView(200.0, 200.0, models);

    ASSERT_EQ(layout.labels.size(), 40u) << "the drawing has room for every label";
    const double font = layout.frontText.size;
    // The boxes the letters take: a glyph is at most 0.8 em wide and 1.1 em tall.
    const std::vector<Box2> letters = {
        {layout.xAxisText.at.x, layout.xAxisText.at.y, layout.xAxisText.at.x + 0.8 * font,
         layout.xAxisText.at.y + 1.1 * font},
        {layout.yAxisText.at.x - 0.4 * font, layout.yAxisText.at.y,
         layout.yAxisText.at.x + 0.4 * font, layout.yAxisText.at.y + 1.1 * font},
        {layout.frontText.at.x - 1.8 * font, layout.frontText.at.y - 0.3 * font,
         layout.frontText.at.x + 1.8 * font, layout.frontText.at.y + 0.9 * font}};
    for (std::size_t i = 0; i < layout.labels.size(); ++i) {
        const TopViewLabel& a = layout.labels[i];
        EXPECT_TRUE(Inside(Extent(a.box), Extent(layout.drawing))) << a.number.text;
        for (const Box2& letter : letters) {
            EXPECT_FALSE(Overlap(Extent(a.box), letter)) << a.number.text;
        }
        for (std::size_t j = i + 1; j < layout.labels.size(); ++j) {
            EXPECT_FALSE(Overlap(Extent(a.box), Extent(layout.labels[j].box)))
                << "labels " << a.number.text << " and " << layout.labels[j].number.text;
        }
    }
}

// A label away from its model by more than its own height has a line back to the model's
// centre; one beside it has none.
TEST(TopViewLayout, LabelAwayFromItsModelHasALeaderBackToIt) {
    std::vector<TopViewModel> models;
    for (int i = 0; i < 12; ++i) {
        models.push_back(Box(i + 1, "copy.stl", -50.0, 40.0));
    }
    const TopViewLayout layout = LayOutTopView(200.0, 200.0, models);

    ASSERT_EQ(layout.labels.size(), 12u);
    std::size_t leaders = 0;
    for (const TopViewLabel& label : layout.labels) {
        const ZEMRGePoint2d centre = CentreOf(label.box);
        EXPECT_DOUBLE_EQ(label.number.at.x, centre.x) << "the number is centred in its box";
        EXPECT_NEAR(label.number.at.y, centre.y, 1e-9);
        EXPECT_EQ(label.number.anchor, TopViewAnchor::Centre);
        const double away = std::hypot(centre.x - -50.0, centre.y - 40.0);
        ASSERT_EQ(label.leader.has_value(), away > label.box.height)
            << label.number.text << " stands " << away << " mm from its model";
        if (label.leader) {
            ++leaders;
            EXPECT_DOUBLE_EQ(label.leader->from.x, -50.0);
            EXPECT_DOUBLE_EQ(label.leader->from.y, 40.0);
            EXPECT_DOUBLE_EQ(label.leader->to.x, label.number.at.x);
            EXPECT_DOUBLE_EQ(label.leader->to.y, label.number.at.y);
        }
    }
    EXPECT_GT(leaders, 0u);
    EXPECT_LT(leaders, 12u) << "the first label stands on its model";
}

struct OutsideCase {
    const char* name;
    double x, y;
};

class TopViewLayoutOutside : public testing::TestWithParam<OutsideCase> {};

TEST_P(TopViewLayoutOutside, ModelOutsideTheDrawingHasAMarkAtItsEdgePointingToIt) {
    const OutsideCase& c = GetParam();
    const TopViewLayout layout = LayOutTopView(200.0, 200.0, {OffBox(7, c.x, c.y)});

    ASSERT_EQ(layout.offMarks.size(), 1u);
    const TopViewOffMark& mark = layout.offMarks[0];
    EXPECT_EQ(mark.tooltip, "7 off.stl lies outside the drawing");
    EXPECT_EQ(mark.colour, layout.footprints[0].colour);
    const Box2 drawing = Extent(layout.drawing);
    const Box2 platform = Extent(layout.platform);
    for (const ZEMRGePoint2d& p : mark.corners) {
        EXPECT_TRUE(p.x > drawing.x0 && p.x < drawing.x1 && p.y > drawing.y0 && p.y < drawing.y1)
            << "inside the drawing";
        EXPECT_FALSE(p.x > platform.x0 && p.x < platform.x1 && p.y > platform.y0 &&
                     p.y < platform.y1)
            << "in the margin, off the platform";
    }
    // The tip lies ahead of the base's middle, towards the model.
    const ZEMRGePoint2d base{(mark.corners[1].x + mark.corners[2].x) / 2,
                             (mark.corners[1].y + mark.corners[2].y) / 2};
    const double length = std::hypot(c.x, c.y);
    const double ahead =
        (mark.corners[0].x - base.x) * c.x / length + (mark.corners[0].y - base.y) * c.y / length;
    const double across =
        (mark.corners[0].x - base.x) * -c.y / length + (mark.corners[0].y - base.y) * c.x / length;
    EXPECT_GT(ahead, 0.0);
    EXPECT_NEAR(across, 0.0, 1e-9 * std::max(1.0, ahead));

    // Its number in the margin by the mark, with no leader.
    ASSERT_EQ(layout.labels.size(), 1u);
    EXPECT_FALSE(layout.labels[0].leader);
    EXPECT_TRUE(Inside(Extent(layout.labels[0].box), drawing));
    EXPECT_FALSE(Overlap(Extent(layout.labels[0].box), platform));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TopViewLayoutOutside,
    testing::Values(OutsideCase{"Right", 400.0, 0.0}, OutsideCase{"Left", -400.0, 0.0},
                    OutsideCase{"Back", 0.0, 400.0}, OutsideCase{"Front", 0.0, -400.0},
                    OutsideCase{"BackRight", 300.0, 250.0},
                    OutsideCase{"FrontLeft", -300.0, -500.0},
                    OutsideCase{"BeyondTheFloats", 3.3e38, -1e38}),
    [](const testing::TestParamInfo<OutsideCase>& info) { return std::string(info.param.name); });

// Off the platform but inside the drawing's margin: drawn where it is, no mark needed.
TEST(TopViewLayout, ModelJustBeyondThePlatformHasNoMark) {
    const TopViewLayout layout = LayOutTopView(200.0, 200.0, {OffBox(1, 102.0, 0.0)});
    EXPECT_TRUE(layout.offMarks.empty());
    ASSERT_EQ(layout.labels.size(), 1u);
}

class TopViewLayoutKey : public testing::TestWithParam<int> {};

TEST_P(TopViewLayoutKey, ListsEveryModelInColumnsThatTheViewHolds) {
    const int count = GetParam();
    std::vector<TopViewModel> models;
    for (int i = 0; i < count; ++i) {
        models.push_back(Box(i + 1, "model-" + std::to_string(i) + ".stl", 0.0, 0.0));
    }
    const TopViewLayout layout = LayOutTopView(200.0, 200.0, models);
    const TopViewKey& key = layout.key;

    ASSERT_EQ(key.rows.size(), static_cast<std::size_t>(count));
    EXPECT_EQ(key.columns, std::max<std::size_t>(1, (key.rows.size() + key.rowsPerColumn - 1) /
                                                        key.rowsPerColumn));
    const double row =
        key.rows.size() > 1 ? key.rows[0].cells[0].at.y - key.rows[1].cells[0].at.y : 0.0;
    EXPECT_LE(static_cast<double>(key.rowsPerColumn) * row, 1.4 * layout.drawing.height)
        << "a column is at most 1.4 times the drawing's height";
    const Box2 view = Extent(layout.view);
    EXPECT_GE(view.x1, key.rows[0].swatch.left + static_cast<double>(key.columns) * key.columnWidth)
        << "the view holds every column";
    ASSERT_FALSE(key.heading.empty());
    EXPECT_GT(key.heading[0].at.x, layout.drawing.left + layout.drawing.width)
        << "beside the drawing";
    for (std::size_t i = 0; i < key.rows.size(); ++i) {
        const TopViewKeyRow& r = key.rows[i];
        EXPECT_EQ(r.column, i / key.rowsPerColumn);
        EXPECT_EQ(r.row, i % key.rowsPerColumn);
        ASSERT_GE(r.cells.size(), 2u);
        EXPECT_EQ(r.cells[0].text, std::to_string(i + 1));
        // The name, or its end after an ellipsis.
        const std::string name = "model-" + std::to_string(i) + ".stl";
        std::string shown = r.cells[1].text;
        if (shown.rfind("\u2026", 0) == 0) {
            shown = shown.substr(3);
        }
        EXPECT_EQ(name.substr(name.size() - std::min(name.size(), shown.size())), shown);
        EXPECT_NEAR(r.swatch.left,
                    key.rows[0].swatch.left + static_cast<double>(r.column) * key.columnWidth,
                    1e-9);
        EXPECT_NEAR(r.cells[0].at.y, key.rows[0].cells[0].at.y - static_cast<double>(r.row) * row,
                    1e-9);
        EXPECT_LT(r.cells[0].at.y, key.heading[0].at.y) << "under the heading";
        // Each cell stands under its heading and ends before the next cell begins, at 0.6 em
        // a character.
        for (std::size_t k = 0; k < r.cells.size(); ++k) {
            const TopViewText& heading = key.heading[r.column * r.cells.size() + k];
            EXPECT_DOUBLE_EQ(r.cells[k].at.x, heading.at.x) << heading.text;
            const double end = r.cells[k].at.x + Columns(r.cells[k].text) * 0.6 * r.cells[k].size;
            const double next =
                k + 1 < r.cells.size() ? r.cells[k + 1].at.x : r.swatch.left + key.columnWidth;
            EXPECT_LE(end, next) << r.cells[k].text;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, TopViewLayoutKey, testing::Values(1, 2, 25, 60, 150));

TEST(TopViewLayout, KeyNoLongerThanTheDrawingLiesInsideTheView) {
    std::vector<TopViewModel> models;
    for (int i = 0; i < 40; ++i) {
        models.push_back(Box(i + 1, "m.stl", 0.0, 0.0));
    }
    const TopViewLayout layout = LayOutTopView(200.0, 200.0, models);
    ASSERT_EQ(layout.key.columns, 1u);
    const Box2 view = Extent(layout.view);
    EXPECT_LT(view.y0, layout.drawing.top - layout.drawing.height) << "below the drawing";
    for (const TopViewKeyRow& r : layout.key.rows) {
        EXPECT_TRUE(Inside(Extent(r.swatch), view)) << r.tooltip;
        // The whole text, its descenders (a fifth of the em) included.
        EXPECT_GT(r.cells[0].at.y - 0.2 * r.cells[0].size, view.y0) << r.tooltip;
        EXPECT_LT(r.cells[0].at.y, view.y1) << r.tooltip;
    }
}

// Long file names are cut at their start, so that the drawing stays the main part of the
// picture; the whole name is in the row's tooltip.
TEST(TopViewLayout, LongNamesAreCutSoThatTheDrawingKeepsItsShare) {
    std::vector<TopViewModel> models;
    const std::string folder = "/home/someone/printing/projects/2026/a-rather-long-folder-name/";
    for (int i = 0; i < 13; ++i) {
        models.push_back(Box(i + 1, folder + "part-" + std::to_string(i + 1) + "-\u00e9t\u00e9.stl",
                             -80.0 + 12.0 * i, 0.0, 10.0, 10.0));
    }
    models[3].offPlatform = {Beyond(ZEMROffPlatform::Way::BeyondX, 95.0, 115.0)};

    for (const double side : {200.0, 120.0, 300.0}) {
        const TopViewLayout layout = LayOutTopView(side, side, models);
        EXPECT_GE(DrawingShare(layout), kDrawingShare) << side;
        ASSERT_EQ(layout.key.rows.size(), 13u);
        for (std::size_t i = 0; i < models.size(); ++i) {
            const TopViewKeyRow& row = layout.key.rows[i];
            const std::string& name = row.cells[1].text;
            EXPECT_EQ(name.rfind("\u2026", 0), 0u) << name;
            const std::string ending = std::to_string(i + 1) + "-\u00e9t\u00e9.stl";
            EXPECT_EQ(name.substr(name.size() - ending.size()), ending) << "the end is kept";
            EXPECT_GE(Columns(name), 10) << name;
            EXPECT_NE(row.tooltip.find(models[i].name), std::string::npos) << row.tooltip;
        }
    }
}

TEST(TopViewLayout, DrawingKeepsItsShareWhateverTheKeyHolds) {
    for (const std::size_t count : {1u, 13u, 40u, 150u, 400u}) {
        std::vector<TopViewModel> models;
        for (std::size_t i = 0; i < count; ++i) {
            models.push_back(Box(static_cast<int>(i + 1), std::string(40, 'n') + ".stl", 0, 0));
            models.back().notWatertight = i % 2 == 0;
            models.back().overlaps = {1, 2, 3};
        }
        const TopViewLayout layout = LayOutTopView(200.0, 200.0, models);
        EXPECT_GE(DrawingShare(layout), kDrawingShare) << count;
        EXPECT_EQ(layout.key.rows.size(), count);
    }
}

TEST(TopViewLayout, ModelThatLeaksOrOverlapsIsMarkedInItsOutlineTooltipAndKey) {
    TopViewModel leaky = Box(1, "leaky.stl", -30.0, 0.0);
    leaky.notWatertight = true;
    leaky.overlaps = {2};
    TopViewModel other = Box(2, "other.stl", -25.0, 0.0);
    other.overlaps = {1};

    // A key with room for the place in full.
    const TopViewLayout wide = LayOutTopView(1000.0, 1000.0, {leaky, other});
    EXPECT_TRUE(wide.footprints[0].dashed);
    EXPECT_FALSE(wide.footprints[1].dashed);
    EXPECT_EQ(wide.footprints[0].tooltip,
              "1 leaky.stl: 20.0 x 20.0 x 10.0 mm, on the platform; not watertight; overlaps 2");
    EXPECT_EQ(Cells(wide.key.rows[0]),
              "1|leaky.stl|20.0 x 20.0 x 10.0|on; not watertight; overlaps 2");
    EXPECT_EQ(Cells(wide.key.rows[1]), "2|other.stl|20.0 x 20.0 x 10.0|on; overlaps 1");

    // One with less room: a word for each fact, in full in the tooltip.
    const TopViewLayout narrow = LayOutTopView(200.0, 200.0, {leaky, other});
    EXPECT_EQ(Cells(narrow.key.rows[0]), "1|leaky.stl|20.0 x 20.0 x 10.0|on, leaks, overlaps");
    EXPECT_EQ(Cells(narrow.key.rows[1]), "2|other.stl|20.0 x 20.0 x 10.0|on, overlaps");
    EXPECT_EQ(narrow.key.rows[0].tooltip, wide.footprints[0].tooltip);
}

TEST(TopViewLayout, AxesStandInTheMarginAtTheFrontLeftCornerAndTheOriginIsACross) {
    for (const auto& [w, d] :
         {std::pair{200.0, 200.0}, std::pair{50.0, 300.0}, std::pair{1000.0, 400.0}}) {
        const TopViewLayout layout = LayOutTopView(w, d, {});
        const Box2 platform = Extent(layout.platform);
        const Box2 drawing = Extent(layout.drawing);
        for (const TopViewLine* axis : {&layout.xAxis, &layout.yAxis}) {
            const Box2 line{std::min(axis->from.x, axis->to.x), std::min(axis->from.y, axis->to.y),
                            std::max(axis->from.x, axis->to.x), std::max(axis->from.y, axis->to.y)};
            EXPECT_TRUE(Inside(line, drawing)) << w << " x " << d;
            // Off the platform: left of it or in front of it.
            EXPECT_TRUE(line.x1 < platform.x0 || line.y1 < platform.y0) << w << " x " << d;
        }
        EXPECT_EQ(layout.xAxis.from.x, layout.yAxis.from.x) << "from one corner";
        EXPECT_EQ(layout.xAxis.from.y, layout.yAxis.from.y);
        EXPECT_GT(layout.xAxis.to.x, layout.xAxis.from.x) << "X to the right";
        EXPECT_GT(layout.yAxis.to.y, layout.yAxis.from.y) << "Y to the back";
        EXPECT_DOUBLE_EQ(layout.originX.from.x + layout.originX.to.x, 0.0);
        EXPECT_DOUBLE_EQ(layout.originX.from.y, 0.0);
        EXPECT_DOUBLE_EQ(layout.originY.from.y + layout.originY.to.y, 0.0);
        EXPECT_DOUBLE_EQ(layout.originY.from.x, 0.0);
    }
}

struct ScaleCase {
    const char* name;
    double width, depth;
    double length;
    const char* text;
};

class TopViewLayoutScale : public testing::TestWithParam<ScaleCase> {};

TEST_P(TopViewLayoutScale, BarHasARoundLengthWithTicksAtItsEndsAndMiddle) {
    const ScaleCase& c = GetParam();
    const TopViewLayout layout = LayOutTopView(c.width, c.depth, {});
    const TopViewScaleBar& scale = layout.scaleBar;

    EXPECT_DOUBLE_EQ(scale.bar.to.x - scale.bar.from.x, c.length);
    EXPECT_EQ(scale.bar.from.y, scale.bar.to.y);
    EXPECT_EQ(scale.length.text, c.text);
    EXPECT_LT(scale.bar.from.y, layout.drawing.top - layout.drawing.height) << "under the drawing";
    EXPECT_GT(scale.bar.from.y, layout.view.top - layout.view.height) << "inside the view";
    ASSERT_EQ(scale.ticks.size(), 3u);
    const double at[] = {scale.bar.from.x, (scale.bar.from.x + scale.bar.to.x) / 2, scale.bar.to.x};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(scale.ticks[i].from.x, at[i], 1e-9);
        EXPECT_NEAR(scale.ticks[i].to.x, at[i], 1e-9);
        EXPECT_LT(scale.ticks[i].from.y, scale.bar.from.y);
        EXPECT_GT(scale.ticks[i].to.y, scale.bar.from.y);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TopViewLayoutScale,
                         testing::Values(ScaleCase{"Large", 200.0, 200.0, 50.0, "50 mm"},
                                         ScaleCase{"DeepOnly", 60.0, 100.0, 50.0, "50 mm"},
                                         ScaleCase{"Small", 99.0, 60.0, 10.0, "10 mm"}),
                         [](const testing::TestParamInfo<ScaleCase>& info) {
                             return std::string(info.param.name);
                         });

bool Finite(const ZEMRGePoint2d& p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Outline points that are no numbers are left out of where the label goes.
TEST(TopViewLayout, OutlineWithPointsThatAreNoNumbersStillGivesFinitePlaces) {
    TopViewModel some = Box(1, "some.stl", 40.0, 40.0);
    some.outline.push_back({kNaN, 0.0});
    some.outline.push_back({kInfinity, -kInfinity});
    TopViewModel none = Box(2, "none.stl", 0.0, 0.0);
    none.outline = {{kNaN, kNaN}, {kInfinity, 1.0}};
    TopViewModel empty = Box(3, "empty.stl", 0.0, 0.0);
    empty.outline.clear();

    const TopViewLayout layout = LayOutTopView(200.0, 200.0, {some, none, empty});

    EXPECT_TRUE(layout.offMarks.empty());
    ASSERT_EQ(layout.labels.size(), 3u);
    EXPECT_NEAR(layout.labels[0].number.at.x, 40.0, 1e-9) << "the finite corners' centre";
    EXPECT_NEAR(layout.labels[0].number.at.y, 40.0, 1e-9);
    for (const TopViewLabel& label : layout.labels) {
        EXPECT_TRUE(Finite(label.number.at)) << label.number.text;
        if (label.leader) {
            EXPECT_TRUE(Finite(label.leader->from) && Finite(label.leader->to));
        }
    }
    EXPECT_EQ(layout.footprints[1].outline.size(), 2u) << "the outline as given";
}

} // namespace
