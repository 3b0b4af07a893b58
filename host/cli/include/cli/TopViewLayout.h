#pragma once

#include <cli/TopView.h>

#include <geometry/ZEMRGeConvexHull.h>

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// What the top view shows and where, worked out apart from any file format. Positions are
// platform coordinates in millimetres: x to the right, y towards the back of the platform
// (up the picture), the platform centred on the origin.
namespace zemrcli {

// A rectangle of the view, by its left and back (upper) edges and its size.
struct TopViewRect {
    double left = 0.0;   // x of the left edge
    double top = 0.0;    // y of the back edge, the upper one in the picture
    double width = 0.0;  // along x
    double height = 0.0; // along y
};

// A straight line of the view.
struct TopViewLine {
    ZEMRGePoint2d from; // one end
    ZEMRGePoint2d to;   // the other end; an arrow, where the line has one, points here
};

// Which point of a text its position gives.
enum class TopViewAnchor {
    Start,  // the start of the baseline
    Middle, // the middle of the baseline
    Centre  // the middle of the text both ways
};

// A text of the view.
struct TopViewText {
    std::string text;                            // what it says
    ZEMRGePoint2d at;                            // where it stands
    double size = 0.0;                           // font size (the em) in millimetres
    TopViewAnchor anchor = TopViewAnchor::Start; // which point of the text at is
};

// A model's outline seen from above, which the drawing's edge cuts.
struct TopViewFootprint {
    int number = 0;                     // the model's number, as in the key
    std::string tooltip;                // its name, size and place
    std::vector<ZEMRGePoint2d> outline; // the convex hull, as the model gives it
    std::string colour;                 // sRGB, "#rrggbb": on or off the platform
    bool dashed = false;                // its mesh is not watertight
    // The real outline, outer boundaries and holes, drawn in place of the hull; empty: the
    // hull is drawn.
    std::vector<std::vector<ZEMRGePoint2d>> rings;
};

// A triangle at the drawing's edge pointing to a model that lies outside the drawing.
struct TopViewOffMark {
    std::array<ZEMRGePoint2d, 3> corners; // the tip first, then the two ends of its base
    std::string tooltip;                  // which model it points to
    std::string colour;                   // sRGB, "#rrggbb"
};

// A model's number on the drawing: its text in a box, and a line back to the model when the
// box had to stand away from it.
struct TopViewLabel {
    std::optional<TopViewLine> leader; // from the model to the label
    TopViewRect box;                   // the box behind the text
    double cornerRadius = 0.0;         // of the box's corners
    TopViewText number;                // centred in the box
    std::string colour;                // sRGB, "#rrggbb", of the text, box edge and leader
};

// One row of the key: a swatch of the model's colour and the cells beside it, each under
// the heading's cell of its column.
struct TopViewKeyRow {
    std::size_t column = 0;         // counted from the left
    std::size_t row = 0;            // counted from the top of the column
    TopViewRect swatch;             // the square of colour
    std::vector<TopViewText> cells; // number, file (cut to fit, with an ellipsis), size, place
    std::string tooltip;            // the whole row, the file's whole name included
    std::string colour;             // sRGB, "#rrggbb"
};

// The key beside the drawing: a heading over the rows, in columns of equal width.
struct TopViewKey {
    std::vector<TopViewText> heading; // names the cells of a row, over them
    std::vector<TopViewKeyRow> rows;  // one per model, in the models' order
    std::size_t columns = 1;          // how many columns the rows fill
    std::size_t rowsPerColumn = 1;    // the most rows a column holds
    double columnWidth = 0.0;         // from one column's left edge to the next one's
};

// The scale bar under the drawing: a line of a round length, its ticks and that length.
struct TopViewScaleBar {
    TopViewLine bar;                // the bar itself
    std::vector<TopViewLine> ticks; // at its start, middle and end
    TopViewText length;             // "50 mm"
};

// Everything the top view shows, in the order it is drawn.
struct TopViewLayout {
    TopViewRect view;                         // the whole picture
    TopViewRect drawing;                      // the platform and its margin; outlines end here
    std::string title;                        // the picture's title
    TopViewText heading;                      // the title as a heading over the drawing
    TopViewRect platform;                     // the platform
    std::vector<TopViewLine> gridLines;       // every 10 mm across the platform
    TopViewLine frontEdge;                    // the platform's front edge
    TopViewText frontText;                    // the word under the front edge
    TopViewLine originX;                      // a small cross at the origin, under the models
    TopViewLine originY;                      //   (its two strokes)
    TopViewLine xAxis;                        // along X, in the margin by the front-left corner
    TopViewLine yAxis;                        // along Y, from the same corner
    TopViewText xAxisText;                    // the letter at the X axis
    TopViewText yAxisText;                    // the letter at the Y axis
    TopViewScaleBar scaleBar;                 // under the drawing
    std::vector<TopViewFootprint> footprints; // one per model, in the models' order
    std::vector<TopViewOffMark> offMarks;     // one per model outside the drawing
    std::vector<TopViewLabel> labels;         // one per model with a free place for it
    TopViewKey key;                           // beside the drawing
};

// The top view of the platform (width x depth, centred on the origin, front edge at
// -depth / 2; a size that is not a finite number above 0 is taken as 200) and the models:
// the drawing is the platform with a small margin, whatever lies beyond; labels never
// overlap each other, the axis letters or the word "front"; a model outside the drawing has
// a mark at its edge and its label in the margin; the key lists every model, in columns at
// most one and a half times the drawing's height, each row's file name cut to keep the
// drawing at least kDrawingShare of the picture's larger side.
TopViewLayout LayOutTopView(double platformWidth, double platformDepth,
                            const std::vector<TopViewModel>& models);

// The least share of the picture's larger side the drawing takes, whatever the key holds.
inline constexpr double kDrawingShare = 0.55;

} // namespace zemrcli
