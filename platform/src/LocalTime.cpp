#include <platform/LocalTime.h>

// The C header: localtime_r and localtime_s are not members of <ctime>'s std.
#include <time.h> // NOLINT(modernize-deprecated-headers)

namespace platform {

bool LocalTime(std::time_t time, std::tm& local) {
#ifdef _WIN32
    return localtime_s(&local, &time) == 0;
#else
    return localtime_r(&time, &local) != nullptr;
#endif
}

} // namespace platform
