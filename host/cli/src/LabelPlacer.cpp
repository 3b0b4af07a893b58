#include <cli/LabelPlacer.h>

#include <geometry/ZEMRGeTolerance.h>

#include <algorithm>
#include <cmath>

namespace zemrcli {

LabelPlacer::LabelPlacer(const LabelBox& area, double gap)
    : m_area(area)
    , m_gap(gap) {}

std::optional<ZEMRGePoint2d> LabelPlacer::Place(ZEMRGePoint2d anchor, double width, double height,
                                                const LabelBox* avoid) {
    const double step = height * 0.75;
    const double reach = std::max(m_area.x1 - m_area.x0, m_area.y1 - m_area.y0);
    const int rings = static_cast<int>(reach / step) + 1;
    for (int ring = 0; ring <= rings; ++ring) {
        const int count = ring == 0 ? 1 : 8 * ring;
        for (int k = 0; k < count; ++k) {
            const double angle = 2.0 * kPi * k / count;
            double x = anchor.x + ring * step * std::cos(angle);
            double y = anchor.y + ring * step * std::sin(angle);
            x = std::clamp(x, m_area.x0 + width / 2, m_area.x1 - width / 2);
            y = std::clamp(y, m_area.y0 + height / 2, m_area.y1 - height / 2);
            const LabelBox box{x - width / 2 - m_gap, y - height / 2 - m_gap, x + width / 2 + m_gap,
                               y + height / 2 + m_gap};
            const bool free = (avoid == nullptr || !avoid->Overlaps(box)) &&
                              std::none_of(m_boxes.begin(), m_boxes.end(),
                                           [&box](const LabelBox& r) { return r.Overlaps(box); });
            if (free) {
                m_boxes.push_back(box);
                return ZEMRGePoint2d{x, y};
            }
        }
    }
    return std::nullopt;
}

void LabelPlacer::Reserve(const LabelBox& box) {
    m_boxes.push_back(box);
}

} // namespace zemrcli
