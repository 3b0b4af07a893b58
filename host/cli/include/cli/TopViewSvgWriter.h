#pragma once

#include <cli/TopViewLayout.h>

#include <string>

namespace zemrcli {

// The laid-out top view as an SVG document, sized by the window that shows it (a view box,
// no width or height). Platform y points to the back and SVG y down the page, so every y is
// written negated. Each thing drawn is an element of its own class, for a reader to find: the
// platform, grid, axes, front edge, scale, one group per model (id "model-N", its tooltip
// and footprint), the off-marks, the labels with their boxes and leaders, and the key.
std::string WriteTopViewSvg(const TopViewLayout& layout);

} // namespace zemrcli
