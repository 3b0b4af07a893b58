#include <fileio/ZEMRFileIni.h>

#include <platform/CodePage.h>
#include <platform/Module.h>

#include <mutex>

ZEMRFileIni* ZEMRFileIni::m_ini = nullptr;

ZEMRFileIni::ZEMRFileIni() {
    m_filePath =
        platform::WideToAnsiString(platform::FixedFilePath(platform::FixedFile::PrintParameters));
}

ZEMRFileIni::ZEMRFileIni(const ZEMRFileIni& other) = default;

ZEMRFileIni& ZEMRFileIni::operator=(const ZEMRFileIni& other) = default;

ZEMRFileIni::~ZEMRFileIni() = default;

ZEMRFileIni* ZEMRFileIni::GetFileIniObject() {
    static std::once_flag created;
    std::call_once(created, [] { m_ini = new ZEMRFileIni(); });
    return m_ini;
}
