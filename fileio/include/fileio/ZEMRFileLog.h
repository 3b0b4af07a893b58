#pragma once

#include <fileio/ZEMRFileIOExport.h>
#include <platform/CMutex.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

class ZEMRFileIniBase;

// Appends time-stamped, levelled lines to one log file and empties it once it has grown
// past its size limit. Settings come from section "LONGINFO" of the print-parameter file.
class ZEMRFILEIO_EXPORT ZEMRFileLog {
public:
    // The one instance; it reads its settings when it is made.
    static ZEMRFileLog* GetObjectW();

    ~ZEMRFileLog();
    ZEMRFileLog(const ZEMRFileLog&) = delete;
    ZEMRFileLog& operator=(const ZEMRFileLog&) = delete;

    // Appends the first length characters of text (all of it when length is larger),
    // emptying the file first when it is over the limit. A path that names something
    // other than a regular file (a FIFO, a device, a directory) is not opened and the
    // text is dropped, so a write never waits for a reader. Always 0.
    int Write(std::string text, int length);
    // Formats one line "time    prefix  LEVEL  number  message" and writes it, unless the
    // level is below the grade or not a known level. Always 0.
    int Write(std::string prefix, int number, int level, std::string message);

private:
    friend struct ZEMRFileLogTesting;

    ZEMRFileLog();
    // Settings from settings' section "LONGINFO", file name relative to programDirectory.
    ZEMRFileLog(ZEMRFileIniBase& settings, const std::string& programDirectory);

    // Formats the line of the second Write and writes it.
    int WriteLine(const std::string& prefix, int number, const std::string& levelName,
                  const std::string& message);
    // Size of the file in bytes, 0 when it cannot be determined.
    std::int64_t GetFileSize(std::string& path);

    std::fstream m_stream;
    std::string m_logPath;
    std::int64_t m_maxSize;
    CMutex m_mutex;
    std::vector<std::string> m_levelNames;
    int m_grade;

    static ZEMRFileLog* m_logfile;
};
