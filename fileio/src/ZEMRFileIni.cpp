#include <fileio/ZEMRFileIni.h>

#include "ProgramDirectory.h"

#include <platform/Module.h>

#include <mutex>

ZEMRFileIni* ZEMRFileIni::m_ini = nullptr;

ZEMRFileIni::ZEMRFileIni() {
    m_filePath = zemr::fileio::ProgramDirectory() + "ini" + platform::kNativeSeparator +
                 "PrintParameter.ini";
}

ZEMRFileIni::ZEMRFileIni(const ZEMRFileIni& other) = default;

ZEMRFileIni& ZEMRFileIni::operator=(const ZEMRFileIni& other) = default;

ZEMRFileIni::~ZEMRFileIni() = default;

ZEMRFileIni* ZEMRFileIni::GetFileIniObject() {
    static std::once_flag created;
    std::call_once(created, [] { m_ini = new ZEMRFileIni(); });
    return m_ini;
}
