#include <fileio/ZEMRFileLog.h>

#include "NativeSeparators.h"

#include <fileio/ZEMRFileIni.h>
#include <fileio/ZEMRFileIniBase.h>
#include <platform/CodePage.h>
#include <platform/LocalTime.h>
#include <platform/Module.h>

#include <algorithm>
#include <climits>
#include <ctime>
#include <exception>
#include <filesystem>
#include <mutex>
#include <system_error>

ZEMRFileLog* ZEMRFileLog::m_logfile = nullptr;

namespace {

const char* const kSettingsSection = "LONGINFO";
constexpr int kMegabyteShift = 20;
constexpr int kSmallestSizeMegabytes = 1;
const char* const kTimeFormat = "%Y-%m-%d %H:%M:%S    ";
const char* const kFieldGap = "  ";

// Holds a CMutex for one scope.
class MutexHold {
public:
    explicit MutexHold(CMutex& mutex)
        : m_mutex(mutex) {
        m_mutex.Lock();
    }
    ~MutexHold() { m_mutex.Unlock(); }
    MutexHold(const MutexHold&) = delete;
    MutexHold& operator=(const MutexHold&) = delete;

private:
    CMutex& m_mutex;
};

// True when nothing is at path or a regular file is (a link is followed): a FIFO would
// block the open until a reader comes, and a device or directory is no log.
bool MayOpenAsLog(const std::string& path) {
    std::error_code error;
    const std::filesystem::file_status status =
        std::filesystem::status(std::filesystem::path(path), error);
    return status.type() == std::filesystem::file_type::not_found ||
           status.type() == std::filesystem::file_type::regular;
}

std::string LocalTimeStamp() {
    std::tm local{};
    if (!platform::LocalTime(std::time(nullptr), local)) {
        return {};
    }
    char text[64];
    const std::size_t length = std::strftime(text, sizeof text, kTimeFormat, &local);
    return std::string(text, length);
}

} // namespace

ZEMRFileLog::ZEMRFileLog()
    : ZEMRFileLog(*ZEMRFileIni::GetFileIniObject(),
                  platform::WideToAnsiString(platform::ProgramDirectory())) {}

ZEMRFileLog::ZEMRFileLog(ZEMRFileIniBase& settings, const std::string& programDirectory)
    : m_maxSize(0)
    , m_grade(0) {
    int sizeMegabytes = 0;
    settings.GetIniProfileInt(kSettingsSection, "FileSize", sizeMegabytes);
    sizeMegabytes = std::max(sizeMegabytes, kSmallestSizeMegabytes);
    m_maxSize = static_cast<std::int64_t>(sizeMegabytes) << kMegabyteShift;

    std::string fileName;
    settings.GetIniProfileString(kSettingsSection, "FileName", fileName);
    settings.GetIniProfileInt(kSettingsSection, "LongGrade", m_grade);
    if (fileName.empty()) {
        fileName = std::string("log") + platform::kNativeSeparator + "Filelog.txt";
    }
    m_logPath = programDirectory + zemr::fileio::WithNativeSeparators(fileName);

    m_levelNames = {"LOG_DEBUG", "LOG_INFO", "LOG_ERROR"};
}

ZEMRFileLog::~ZEMRFileLog() = default;

ZEMRFileLog* ZEMRFileLog::GetObjectW() {
    // The first callers may come from several threads at once: one creates the instance,
    // the others wait for it.
    static std::once_flag created;
    std::call_once(created, [] { m_logfile = new ZEMRFileLog; });
    return m_logfile;
}

int ZEMRFileLog::Write(std::string text, int length) {
    MutexHold hold(m_mutex);
    try {
        if (!MayOpenAsLog(m_logPath)) {
            return 0; // the text is dropped, as for a log that cannot be opened
        }
        const bool overLimit = GetFileSize(m_logPath) > m_maxSize;
        const std::ios::openmode mode =
            std::ios::out | (overLimit ? std::ios::trunc : std::ios::app);
        m_stream.open(m_logPath, mode);
        if (m_stream.is_open()) {
            if (length > 0) {
                const std::size_t count = std::min(static_cast<std::size_t>(length), text.size());
                m_stream.write(text.data(), static_cast<std::streamsize>(count));
            }
            m_stream.close();
        }
    } catch (const std::exception&) {
        m_stream.close(); // no memory for the path: the text is dropped
    }
    m_stream.clear();
    return 0;
}

int ZEMRFileLog::Write(std::string prefix, int number, int level, std::string message) {
    if (level < m_grade) {
        return 0;
    }
    if (level < 0 || level >= static_cast<int>(m_levelNames.size())) {
        return 0;
    }
    try {
        return WriteLine(prefix, number, m_levelNames[static_cast<std::size_t>(level)], message);
    } catch (const std::exception&) {
        return 0; // no memory for the line: it is dropped
    }
}

int ZEMRFileLog::WriteLine(const std::string& prefix, int number, const std::string& levelName,
                           const std::string& message) {
    std::string line = LocalTimeStamp();
    line += prefix;
    line += kFieldGap;
    line += levelName;
    line += kFieldGap;
    line += std::to_string(number);
    line += kFieldGap;
    line += message;
    line += '\n';
    const int length = static_cast<int>(std::min<std::size_t>(line.size(), INT_MAX));
    return Write(std::move(line), length);
}

std::int64_t ZEMRFileLog::GetFileSize(std::string& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(std::filesystem::path(path), error);
    if (error) {
        return 0;
    }
    return static_cast<std::int64_t>(size);
}
