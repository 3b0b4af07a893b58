#include <cli/TopView.h>

#include <cli/TopViewLayout.h>
#include <cli/TopViewSvgWriter.h>

namespace zemrcli {

std::string TopViewSvg(double platformWidth, double platformDepth,
                       const std::vector<TopViewModel>& models) {
    return WriteTopViewSvg(LayOutTopView(platformWidth, platformDepth, models));
}

} // namespace zemrcli
