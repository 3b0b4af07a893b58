#include <cli/TopView.h>

#include <cli/TopViewLayout.h>
#include <cli/TopViewSvgWriter.h>

namespace zemrcli {

std::string TopViewSvg(double platformWidth, double platformDepth,
                       const std::vector<TopViewModel>& models, int plate) {
    TopViewLayout layout = LayOutTopView(platformWidth, platformDepth, models);
    if (plate > 0) {
        const std::string general = "Top view";
        layout.title = "Top view of plate " + std::to_string(plate) +
                       layout.title.substr(std::min(general.size(), layout.title.size()));
        layout.heading.text = layout.title;
    }
    return WriteTopViewSvg(layout);
}

} // namespace zemrcli
