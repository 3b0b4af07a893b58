#include <cli/JsonOutput.h>

namespace zemrcli {

Json PointJson(const ZEMRGePoint3d& p) {
    return Json::array({p.x, p.y, p.z});
}

std::string JsonText(const Json& document) {
    return document.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace zemrcli
