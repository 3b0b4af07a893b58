#include <fileio/ZEMRStlProgress.h>

ZEMRStlProgress::~ZEMRStlProgress() = default;

void ZEMRStlProgress::Read(std::uint64_t /*done*/, std::uint64_t /*total*/) {}

void ZEMRStlProgress::Written(std::uint64_t /*done*/, std::uint64_t /*total*/) {}

void ZEMRStlProgress::Noted(const std::string& /*note*/) {}
