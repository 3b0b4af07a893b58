// The readers and the writer of a build without libzip and expat: each says that this build
// reads and writes STL only.
#include <formats/ModelReaders.h>
#include <formats/ThreeMfWriter.h>

namespace formats {

namespace {

ModelFileRead Unavailable(ModelFormat format) {
    ModelFileRead result;
    result.format = format;
    result.problem = ReadProblem::Unavailable;
    result.why = kStlOnlyReason;
    return result;
}

} // namespace

bool ModelFormatsAvailable() {
    return false;
}

ModelFileRead Read3mf(const std::string& /*path*/, const std::string& /*name*/,
                      const BedSize& /*bed*/, ZEMRStlProgress* /*progress*/) {
    return Unavailable(ModelFormat::ThreeMf);
}

ModelFileRead ReadObj(const std::string& /*path*/, const std::string& /*name*/,
                      ZEMRStlProgress* /*progress*/) {
    return Unavailable(ModelFormat::Obj);
}

ModelFileRead ReadModelBytes(std::string_view /*bytes*/, ModelFormat format,
                             const std::string& /*name*/, const BedSize& /*bed*/) {
    return Unavailable(format);
}

bool Write3mf(const std::string& /*path*/, const std::vector<ModelToWrite>& /*models*/,
              const BedSize& /*bed*/, std::string& why, ZEMRStlProgress* /*progress*/) {
    why = kStlOnlyReason;
    return false;
}

bool Build3mf(const std::vector<ModelToWrite>& /*models*/, const BedSize& /*bed*/,
              std::string& /*bytes*/, std::string& why) {
    why = kStlOnlyReason;
    return false;
}

} // namespace formats
