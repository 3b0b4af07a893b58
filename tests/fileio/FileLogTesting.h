#pragma once

#include <fileio/ZEMRFileIniBase.h>
#include <fileio/ZEMRFileLog.h>

#include <cstdint>
#include <memory>
#include <string>

// Makes log writers on a settings file and program directory of the test's own.
struct ZEMRFileLogTesting {
    static std::unique_ptr<ZEMRFileLog> Make(ZEMRFileIniBase& settings,
                                             const std::string& programDirectory) {
        return std::unique_ptr<ZEMRFileLog>(new ZEMRFileLog(settings, programDirectory));
    }
    static std::string Path(const ZEMRFileLog& log) { return log.m_logPath; }
    static std::int64_t MaxSize(const ZEMRFileLog& log) { return log.m_maxSize; }
};

// An INI file of the test's own.
class TestIni : public ZEMRFileIniBase {
public:
    explicit TestIni(const std::string& path) { m_filePath = path; }
};
