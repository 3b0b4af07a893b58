// The top view's SVG: what was laid out, as elements of their classes, y turned down the
// page, in drawing order, and a well-formed document whatever the texts hold.
#include "StrictXml.h"

#include <cli/TopView.h>
#include <cli/TopViewLayout.h>
#include <cli/TopViewSvgWriter.h>

#include <platform/Utf8.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace zemrcli;

constexpr const char* kBlue = "#2a6fb0";
constexpr const char* kRed = "#c0392b";

// A small view of one model on the platform and one outside the drawing, by hand.
TopViewLayout SmallLayout() {
    TopViewLayout l;
    l.view = {-20.0, 15.0, 60.0, 40.0};
    l.drawing = {-15.0, 10.0, 30.0, 20.0};
    l.title = "Top view: 2 models, 1 off the platform";
    l.heading = {l.title, {-15.0, 12.0}, 2.4};
    l.platform = {-10.0, 5.0, 20.0, 10.0};
    l.gridLines = {{{0.0, -5.0}, {0.0, 5.0}}, {{-10.0, 0.0}, {10.0, 0.0}}};
    l.frontEdge = {{-10.0, -5.0}, {10.0, -5.0}};
    l.frontText = {"front", {0.0, -7.0}, 2.0, TopViewAnchor::Middle};
    l.originX = {{-1.0, 0.0}, {1.0, 0.0}};
    l.originY = {{0.0, -1.0}, {0.0, 1.0}};
    l.xAxis = {{-12.0, -7.0}, {-9.0, -7.0}};
    l.yAxis = {{-12.0, -7.0}, {-12.0, -4.0}};
    l.xAxisText = {"X", {4.0, -0.7}, 2.0};
    l.yAxisText = {"Y", {0.8, 3.4}, 2.0};
    l.scaleBar = {{{-14.0, -12.0}, {-4.0, -12.0}},
                  {{{-14.0, -12.8}, {-14.0, -11.2}},
                   {{-9.0, -12.8}, {-9.0, -11.2}},
                   {{-4.0, -12.8}, {-4.0, -11.2}}},
                  {"10 mm", {-2.0, -12.7}, 2.0}};
    l.footprints = {
        {7,
         "7 cube.stl: on the platform",
         {{1.0, 2.0}, {3.5, -4.0}, {1.0, -4.0}},
         kBlue,
         false,
         {}},
        {8, "8 far.stl: off the platform", {{500.0, 0.0}, {510.0, 10.0}}, kRed, false, {}}};
    l.offMarks = {{{{{14.0, 0.0}, {12.5, 1.0}, {12.5, -1.0}}}, "8 far.stl lies outside", kRed}};
    l.labels = {{TopViewLine{{2.0, -2.0}, {6.0, 3.0}},
                 {5.0, 4.0, 2.0, 2.0},
                 0.4,
                 {"7", {6.0, 3.0}, 2.0, TopViewAnchor::Centre},
                 kBlue},
                {std::nullopt,
                 {10.0, 1.0, 2.0, 2.0},
                 0.4,
                 {"8", {11.0, 0.0}, 2.0, TopViewAnchor::Centre},
                 kRed}};
    l.key.heading = {{"No.", {20.0, 8.0}, 2.0}, {"file", {24.0, 8.0}, 2.0}};
    l.key.rows = {{0,
                   0,
                   {17.0, 6.5, 1.8, 1.8},
                   {{"7", {20.0, 5.0}, 2.0}, {"cube.stl", {24.0, 5.0}, 2.0}},
                   "7 cube.stl: on the platform",
                   kBlue},
                  {0,
                   1,
                   {17.0, 3.3, 1.8, 1.8},
                   {{"8", {20.0, 1.8}, 2.0}, {"\u2026far.stl", {24.0, 1.8}, 2.0}},
                   "8 very/far.stl: off the platform",
                   kRed}};
    return l;
}

std::size_t CountOf(const std::string& text, const std::string& piece) {
    std::size_t count = 0;
    for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) {
        ++count;
    }
    return count;
}

TEST(TopViewSvgWriter, PlatformYIsTurnedDownThePage) {
    const std::string svg = WriteTopViewSvg(SmallLayout());

    EXPECT_NE(svg.find("viewBox=\"-20 -15 60 40\""), std::string::npos) << svg;
    EXPECT_NE(svg.find("<clipPath id=\"drawing\">\n<rect x=\"-15\" y=\"-10\" width=\"30\" "
                       "height=\"20\"/>"),
              std::string::npos)
        << svg;
    EXPECT_NE(svg.find("<rect class=\"platform\" x=\"-10\" y=\"-5\" width=\"20\" height=\"10\""),
              std::string::npos)
        << svg;
    EXPECT_NE(svg.find("<polygon class=\"footprint\" points=\"1,-2 3.5,4 1,4\""), std::string::npos)
        << svg;
    EXPECT_NE(svg.find("<line class=\"leader\" x1=\"2\" y1=\"2\" x2=\"6\" y2=\"-3\""),
              std::string::npos)
        << svg;
    EXPECT_NE(svg.find("<polygon class=\"off-mark\" points=\"14,0 12.5,-1 12.5,1\""),
              std::string::npos)
        << svg;
    EXPECT_NE(svg.find("<rect class=\"label-box\" x=\"5\" y=\"-4\" width=\"2\" height=\"2\" "
                       "rx=\"0.4\""),
              std::string::npos)
        << svg;
    EXPECT_NE(svg.find("<text class=\"scale\" x=\"-2\" y=\"12.7\" font-size=\"2\">10 mm</text>"),
              std::string::npos)
        << svg;
    const std::size_t start = svg.find("<svg ");
    ASSERT_NE(start, std::string::npos);
    const std::string tag = svg.substr(start, svg.find('>', start) - start);
    EXPECT_EQ(tag.find(" width="), std::string::npos) << "the window sizes it: " << tag;
    EXPECT_EQ(tag.find(" height="), std::string::npos) << "the window sizes it: " << tag;
}

TEST(TopViewSvgWriter, EachThingDrawnIsAnElementOfItsClassAndEachModelAGroupOfItsOwn) {
    const std::string svg = WriteTopViewSvg(SmallLayout());

    EXPECT_EQ(CountOf(svg, "<svg "), 1u);
    EXPECT_NE(svg.find("<title>Top view: 2 models, 1 off the platform</title>"), std::string::npos);
    EXPECT_NE(svg.find(">Top view: 2 models, 1 off the platform</text>"), std::string::npos)
        << "the heading";
    EXPECT_NE(svg.find("<g class=\"model\" id=\"model-7\">\n<title>7 cube.stl: on the "
                       "platform</title>\n<polygon class=\"footprint\""),
              std::string::npos)
        << svg;
    EXPECT_NE(svg.find("<g class=\"model\" id=\"model-8\">"), std::string::npos);
    EXPECT_NE(svg.find("fill=\"#c0392b\">\n<title>8 far.stl lies outside</title>"),
              std::string::npos)
        << svg;
    const std::pair<const char*, std::size_t> elements[] = {{"class=\"background\"", 1},
                                                            {"class=\"platform\"", 1},
                                                            {"class=\"grid\"", 1},
                                                            {"class=\"front\"", 2},
                                                            {"class=\"axes\"", 1},
                                                            {"class=\"origin\"", 1},
                                                            {"class=\"axis\"", 2},
                                                            {"class=\"scale\"", 2},
                                                            {"class=\"model\"", 2},
                                                            {"class=\"footprint\"", 2},
                                                            {"class=\"off-mark\"", 1},
                                                            {"class=\"leader\"", 1},
                                                            {"class=\"label-box\"", 2},
                                                            {"class=\"label\"", 2},
                                                            {"class=\"key\"", 1},
                                                            {"class=\"key-heading\"", 1},
                                                            {"class=\"key-row\"", 2},
                                                            {"<line ", 12},
                                                            {"marker-end=\"url(#arrow)\"", 2},
                                                            {"clip-path=\"url(#drawing)\"", 2}};
    for (const auto& [element, count] : elements) {
        EXPECT_EQ(CountOf(svg, element), count) << element;
    }
}

// The start tag of the text element that says exactly this.
std::string TextTag(const std::string& svg, const std::string& text) {
    const std::size_t end = svg.find(">" + text + "</text>");
    if (end == std::string::npos) {
        return {};
    }
    return svg.substr(svg.rfind("<text ", end), end - svg.rfind("<text ", end) + 1);
}

TEST(TopViewSvgWriter, TextIsAnchoredAsTheLayoutSays) {
    const std::string svg = WriteTopViewSvg(SmallLayout());

    // Centred both ways: its baseline 0.35 em below the middle, set by hand (renderers that
    // ignore dominant-baseline would set the digit high).
    const std::string label = TextTag(svg, "7");
    EXPECT_NE(label.find(" x=\"6\" y=\"-2.3\" font-size=\"2\" text-anchor=\"middle\""),
              std::string::npos)
        << label;
    EXPECT_EQ(label.find("dominant-baseline"), std::string::npos) << label;
    const std::string front = TextTag(svg, "front");
    EXPECT_NE(front.find(" text-anchor=\"middle\""), std::string::npos) << front;
    EXPECT_EQ(front.find("dominant-baseline"), std::string::npos) << front;
}

TEST(TopViewSvgWriter, FootprintOfAModelThatIsNotWatertightIsDashed) {
    TopViewLayout layout = SmallLayout();
    EXPECT_EQ(CountOf(WriteTopViewSvg(layout), "stroke-dasharray"), 0u);
    layout.footprints[1].dashed = true;
    const std::string svg = WriteTopViewSvg(layout);
    EXPECT_EQ(CountOf(svg, "stroke-dasharray"), 1u);
    EXPECT_GT(svg.find("stroke-dasharray"), svg.find("id=\"model-8\"")) << svg;
}

TEST(TopViewSvgWriter, KeyRowsAreCellsAtTheirHeadingsXWithTheWholeRowAsTooltip) {
    const std::string svg = WriteTopViewSvg(SmallLayout());

    for (const char* cells :
         {"<text class=\"key-heading\" x=\"20\" y=\"-8\" font-size=\"2\" font-weight=\"bold\">",
          "<tspan x=\"20\">No.</tspan>", "<tspan x=\"24\">file</tspan>",
          "<text class=\"key-row\" x=\"20\" y=\"-5\" font-size=\"2\" fill=\"#2a6fb0\">",
          "<tspan x=\"20\">7</tspan>", "<tspan x=\"24\">cube.stl</tspan>",
          "<tspan x=\"24\">\u2026far.stl</tspan>",
          "<title>8 very/far.stl: off the platform</title>"}) {
        EXPECT_NE(svg.find(cells), std::string::npos) << cells << "\n" << svg;
    }
    EXPECT_EQ(CountOf(svg, "class=\"key-entry\""), 2u);
}

TEST(TopViewSvgWriter, PlatformIsDrawnFirstThenModelsMarksLabelsAndKey) {
    const std::string svg = WriteTopViewSvg(SmallLayout());
    const char* order[] = {"<defs>",
                           "class=\"background\"",
                           "class=\"heading\"",
                           "class=\"platform\"",
                           "class=\"grid\"",
                           "<line class=\"front\"",
                           "class=\"origin\"",
                           "class=\"axes\"",
                           "<g class=\"scale\"",
                           "id=\"model-7\"",
                           "id=\"model-8\"",
                           "class=\"off-mark\"",
                           "class=\"leader\"",
                           ">7</text>",
                           ">8</text>",
                           "<g class=\"key\"",
                           "class=\"key-heading\"",
                           ">cube.stl</tspan>",
                           ">\u2026far.stl</tspan>",
                           "</svg>"};
    std::size_t previous = 0;
    for (const char* element : order) {
        const std::size_t at = svg.find(element);
        ASSERT_NE(at, std::string::npos) << element;
        EXPECT_GT(at, previous) << element << " comes later";
        previous = at;
    }
}

// Every text the layout decides, holding what XML cannot hold as it stands.
TEST(TopViewSvgWriter, TextsOfAnyKindGiveAWellFormedDocumentThatReadsBack) {
    const std::string hostile = "a&b <c> \"d\" 'e' \x01\xE9\xEF\xBF\xBF\tz";
    TopViewLayout layout = SmallLayout();
    layout.title = "title " + hostile;
    layout.heading.text = layout.title;
    layout.footprints[0].tooltip = "tip " + hostile;
    layout.offMarks[0].tooltip = "mark " + hostile;
    layout.key.rows[0].cells[1].text = "row " + hostile;
    layout.labels[0].number.text = "<7>";

    const std::string svg = WriteTopViewSvg(layout);

    const std::string escaped = "a&amp;b &lt;c&gt; &quot;d&quot; &apos;e&apos;  \xEF\xBF\xBD"
                                "\xEF\xBF\xBD\tz";
    for (const std::string& text : {"title " + escaped, "tip " + escaped, "mark " + escaped,
                                    "row " + escaped, std::string("&lt;7&gt;")}) {
        EXPECT_NE(svg.find(">" + text + "<"), std::string::npos) << text;
    }
    EXPECT_FALSE(std::regex_search(svg, std::regex("&(?!(amp|lt|gt|quot|apos|#9);)")))
        << "no bare ampersand";
    if (!clitest::StrictXmlRequired()) {
        return; // no strict parser here: the exact texts above are the check
    }
    std::string why;
    ASSERT_TRUE(clitest::IsWellFormedXml(svg, why)) << why;
    const std::string readBack = "a&b <c> \"d\" 'e'  \xEF\xBF\xBD\xEF\xBF\xBD\tz";
    const std::pair<std::string, std::string> reads[] = {
        {"/*[local-name()='svg']/*[local-name()='title']", "title " + readBack},
        {"//*[@id='model-7']/*[local-name()='title']", "tip " + readBack},
        {"//*[@class='off-mark']/*[local-name()='title']", "mark " + readBack},
        {"(//*[@class='key-row'])[1]/*[2]", "row " + readBack},
        {"(//*[@class='label'])[1]", "<7>"}};
    for (const auto& [path, expected] : reads) {
        std::string value;
        ASSERT_TRUE(clitest::XPathString(svg, path, value, why)) << why;
        EXPECT_EQ(value, expected) << path;
    }
}

TEST(TopViewSvgWriter, PositionsThatAreNoNumbersAreWrittenAsFiniteNumbers) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    TopViewLayout layout = SmallLayout();
    layout.footprints[0].outline = {{kNaN, kInfinity}, {-kInfinity, 1e308}};
    layout.labels[0].box = {kNaN, kInfinity, -kInfinity, kNaN};
    layout.labels[0].leader = TopViewLine{{kInfinity, kNaN}, {0.0, -kInfinity}};
    layout.key.rows[0].cells[0].size = kNaN;
    layout.view.width = kInfinity;

    const std::string svg = WriteTopViewSvg(layout);

    std::string bad;
    EXPECT_TRUE(clitest::GeometryNumbersAreFinite(svg, bad)) << bad;
    EXPECT_NE(svg.find("points=\"0,-1.7976931348623157e+308 -1.7976931348623157e+308,-1e+308\""),
              std::string::npos)
        << svg;
}

// The whole view, as the host asks for it, of models whose names hold anything.
TEST(TopViewSvgWriter, TopViewOfModelsWithAnyNamesIsWellFormed) {
    const std::vector<std::string> names = {"a&b<c>\"q'.stl",    "caf\xE9.stl",
                                            "cut\xE2\x82",       "non\xEF\xBF\xBE.stl",
                                            "ctl\x01\x1f\t.stl", ""};
    std::vector<TopViewModel> models;
    for (std::size_t i = 0; i < names.size(); ++i) {
        TopViewModel m;
        m.number = static_cast<int>(i + 1);
        m.name = names[i];
        const double x = -60.0 + 25.0 * static_cast<double>(i);
        m.outline = {{x, 0.0}, {x + 10.0, 0.0}, {x + 10.0, 10.0}};
        m.width = m.depth = m.height = 10.0;
        models.push_back(m);
    }
    models[1].outline = {{4000.0, 10.0}, {4010.0, 10.0}, {4010.0, 20.0}};
    ZEMROffPlatform beyond;
    beyond.way = ZEMROffPlatform::Way::BeyondX;
    models[1].offPlatform = {beyond};

    const std::string svg = TopViewSvg(200.0, 200.0, models);

    EXPECT_EQ(CountOf(svg, "class=\"footprint\""), names.size());
    EXPECT_EQ(CountOf(svg, "class=\"key-row\""), names.size());
    EXPECT_EQ(CountOf(svg, "class=\"off-mark\""), 1u);
    EXPECT_EQ(platform::ValidUtf8(svg), svg);
    EXPECT_FALSE(std::regex_search(svg, std::regex("&(?!(amp|lt|gt|quot|apos|#9);)")));
    std::string why;
    EXPECT_TRUE(clitest::IsWellFormedXml(svg, why)) << why;
}

} // namespace
