#include <cli/TopViewSvgWriter.h>

#include <cli/XmlWriter.h>

namespace zemrcli {

namespace {

constexpr const char* kFontFamily = "DejaVu Sans, Verdana, sans-serif";
constexpr const char* kInk = "#333333";
constexpr const char* kAxisInk = "#444444";
constexpr const char* kPaper = "#ffffff";
constexpr const char* kPlatformFill = "#f4f4f4";
constexpr const char* kGridInk = "#d8d8d8";
// The clip path that cuts the footprints at the drawing's edge, and the axes' arrow head.
constexpr const char* kDrawingClip = "drawing";
constexpr const char* kArrow = "arrow";

// SVG's y points down the page.
double SvgY(double y) {
    return -y;
}

std::string Points(const ZEMRGePoint2d* points, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += (i ? " " : "") + XmlWriter::Number(points[i].x) + "," +
                XmlWriter::Number(SvgY(points[i].y));
    }
    return text;
}

std::string Url(const char* id) {
    return std::string("url(#") + id + ")";
}

// The attributes that place a rectangle, after the class when it has one.
std::vector<XmlAttribute> RectAttributes(const char* cls, const TopViewRect& r) {
    std::vector<XmlAttribute> attributes;
    if (cls != nullptr) {
        attributes.emplace_back("class", cls);
    }
    attributes.insert(
        attributes.end(),
        {{"x", r.left}, {"y", SvgY(r.top)}, {"width", r.width}, {"height", r.height}});
    return attributes;
}

// The attributes of a line, after the class when it has one.
std::vector<XmlAttribute> LineAttributes(const char* cls, const TopViewLine& line) {
    std::vector<XmlAttribute> attributes;
    if (cls != nullptr) {
        attributes.emplace_back("class", cls);
    }
    attributes.insert(attributes.end(), {{"x1", line.from.x},
                                         {"y1", SvgY(line.from.y)},
                                         {"x2", line.to.x},
                                         {"y2", SvgY(line.to.y)}});
    return attributes;
}

std::vector<XmlAttribute> With(std::vector<XmlAttribute> attributes,
                               std::initializer_list<XmlAttribute> more) {
    attributes.insert(attributes.end(), more);
    return attributes;
}

// The baseline of a text the layout centres both ways: a digit's middle stands about 0.35
// em above it. Set by hand, as not every renderer reads dominant-baseline.
constexpr double kCentreToBaseline = 0.35;

// A text element: its class, position, size and anchor, then the attributes given.
void WriteText(XmlWriter& xml, const char* cls, const TopViewText& text,
               std::initializer_list<XmlAttribute> more = {}) {
    const double y = text.anchor == TopViewAnchor::Centre
                         ? text.at.y - kCentreToBaseline * text.size
                         : text.at.y;
    std::vector<XmlAttribute> attributes = {
        {"class", cls}, {"x", text.at.x}, {"y", SvgY(y)}, {"font-size", text.size}};
    if (text.anchor != TopViewAnchor::Start) {
        attributes.emplace_back("text-anchor", "middle");
    }
    xml.Element("text", With(std::move(attributes), more), text.text);
}

// One text element of cells on one baseline, each cell a tspan at its own x: the cells
// line up with those of the rows above and below whatever the font's widths.
void WriteCells(XmlWriter& xml, const char* cls, const std::vector<TopViewText>& cells,
                std::initializer_list<XmlAttribute> more = {}) {
    if (cells.empty()) {
        return;
    }
    const TopViewText& first = cells.front();
    xml.Open(
        "text",
        With(
            {{"class", cls}, {"x", first.at.x}, {"y", SvgY(first.at.y)}, {"font-size", first.size}},
            more));
    for (const TopViewText& cell : cells) {
        xml.Element("tspan", {{"x", cell.at.x}}, cell.text);
    }
    xml.Close();
}

void WriteDefinitions(XmlWriter& xml, const TopViewLayout& layout) {
    xml.Open("defs");
    xml.Open("clipPath", {{"id", kDrawingClip}});
    xml.Empty("rect", RectAttributes(nullptr, layout.drawing));
    xml.Close();
    xml.Open("marker", {{"id", kArrow},
                        {"viewBox", "0 0 10 10"},
                        {"refX", 10.0},
                        {"refY", 5.0},
                        {"markerWidth", 5.0},
                        {"markerHeight", 5.0},
                        {"orient", "auto"}});
    xml.Empty("path", {{"d", "M0,0 L10,5 L0,10 z"}, {"fill", kAxisInk}});
    xml.Close();
    xml.Close();
}

void WritePlatform(XmlWriter& xml, const TopViewLayout& layout) {
    xml.Empty("rect", With(RectAttributes("platform", layout.platform),
                           {{"fill", kPlatformFill}, {"stroke", kInk}, {"stroke-width", 0.5}}));
    xml.Open("g", {{"class", "grid"}, {"stroke", kGridInk}, {"stroke-width", 0.2}});
    for (const TopViewLine& line : layout.gridLines) {
        xml.Empty("line", LineAttributes(nullptr, line));
    }
    xml.Close();
    xml.Empty("line", With(LineAttributes("front", layout.frontEdge),
                           {{"stroke", kInk}, {"stroke-width", 1.5}}));
    WriteText(xml, "front", layout.frontText, {{"fill", kInk}});
    xml.Open("g", {{"class", "origin"}, {"stroke", kAxisInk}, {"stroke-width", 0.3}});
    for (const TopViewLine* stroke : {&layout.originX, &layout.originY}) {
        xml.Empty("line", LineAttributes(nullptr, *stroke));
    }
    xml.Close();
    xml.Open("g", {{"class", "axes"}, {"stroke", kAxisInk}, {"stroke-width", 0.4}});
    for (const TopViewLine* axis : {&layout.xAxis, &layout.yAxis}) {
        xml.Empty("line", With(LineAttributes(nullptr, *axis), {{"marker-end", Url(kArrow)}}));
    }
    xml.Close();
    WriteText(xml, "axis", layout.xAxisText, {{"fill", kAxisInk}});
    WriteText(xml, "axis", layout.yAxisText, {{"fill", kAxisInk}});

    xml.Open("g", {{"class", "scale"}, {"stroke", kInk}, {"stroke-width", 0.6}});
    xml.Empty("line", LineAttributes(nullptr, layout.scaleBar.bar));
    for (const TopViewLine& tick : layout.scaleBar.ticks) {
        xml.Empty("line", LineAttributes(nullptr, tick));
    }
    xml.Close();
    WriteText(xml, "scale", layout.scaleBar.length);
}

void WriteModels(XmlWriter& xml, const TopViewLayout& layout) {
    for (const TopViewFootprint& footprint : layout.footprints) {
        xml.Open("g", {{"class", "model"}, {"id", "model-" + std::to_string(footprint.number)}});
        xml.Element("title", {}, footprint.tooltip);
        std::vector<XmlAttribute> attributes = {{"class", "footprint"}};
        if (footprint.rings.empty()) {
            attributes.emplace_back("points",
                                    Points(footprint.outline.data(), footprint.outline.size()));
        } else {
            // Outer boundaries and holes in one path: a hole is left unfilled.
            std::string d;
            for (const std::vector<ZEMRGePoint2d>& ring : footprint.rings) {
                d += (d.empty() ? "M" : " M") + Points(ring.data(), ring.size()) + " Z";
            }
            attributes.emplace_back("d", d);
            attributes.emplace_back("fill-rule", "evenodd");
        }
        attributes.insert(attributes.end(), {{"fill", footprint.colour},
                                             {"fill-opacity", 0.3},
                                             {"stroke", footprint.colour},
                                             {"stroke-width", 0.5},
                                             {"clip-path", Url(kDrawingClip)}});
        if (footprint.dashed) {
            // Not watertight: an outline with gaps.
            attributes.emplace_back("stroke-dasharray", "2,1");
        }
        xml.Empty(footprint.rings.empty() ? "polygon" : "path", attributes);
        xml.Close();
    }
    for (const TopViewOffMark& mark : layout.offMarks) {
        xml.Open("polygon", {{"class", "off-mark"},
                             {"points", Points(mark.corners.data(), mark.corners.size())},
                             {"fill", mark.colour}});
        xml.Element("title", {}, mark.tooltip);
        xml.Close();
    }
    for (const TopViewLabel& label : layout.labels) {
        if (label.leader) {
            xml.Empty("line", With(LineAttributes("leader", *label.leader),
                                   {{"stroke", label.colour}, {"stroke-width", 0.25}}));
        }
        xml.Empty("rect", With(RectAttributes("label-box", label.box), {{"rx", label.cornerRadius},
                                                                        {"fill", kPaper},
                                                                        {"fill-opacity", 0.85},
                                                                        {"stroke", label.colour},
                                                                        {"stroke-width", 0.2}}));
        WriteText(xml, "label", label.number, {{"fill", label.colour}});
    }
}

void WriteKey(XmlWriter& xml, const TopViewKey& key) {
    xml.Open("g", {{"class", "key"}});
    WriteCells(xml, "key-heading", key.heading, {{"font-weight", "bold"}});
    for (const TopViewKeyRow& row : key.rows) {
        xml.Open("g", {{"class", "key-entry"}});
        xml.Element("title", {}, row.tooltip);
        xml.Empty("rect", With(RectAttributes(nullptr, row.swatch),
                               {{"fill", row.colour}, {"fill-opacity", 0.5}}));
        WriteCells(xml, "key-row", row.cells, {{"fill", row.colour}});
        xml.Close();
    }
    xml.Close();
}

} // namespace

std::string WriteTopViewSvg(const TopViewLayout& layout) {
    XmlWriter xml;
    const TopViewRect& view = layout.view;
    xml.Open("svg", {{"xmlns", "http://www.w3.org/2000/svg"},
                     {"viewBox",
                      XmlWriter::Number(view.left) + " " + XmlWriter::Number(SvgY(view.top)) + " " +
                          XmlWriter::Number(view.width) + " " + XmlWriter::Number(view.height)},
                     {"font-family", kFontFamily}});
    xml.Element("title", {}, layout.title);
    WriteDefinitions(xml, layout);
    xml.Empty("rect", With(RectAttributes("background", view), {{"fill", kPaper}}));
    WriteText(xml, "heading", layout.heading);
    WritePlatform(xml, layout);
    WriteModels(xml, layout);
    WriteKey(xml, layout.key);
    xml.Close();
    return xml.Finish();
}

} // namespace zemrcli
