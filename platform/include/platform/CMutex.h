#pragma once

#include <platform/ZEMRPlatformExport.h>

#include <memory>

namespace platform {

// Unnamed mutex, not owned at creation, recursive for the owning thread.
class ZEMRPLATFORM_EXPORT CMutex {
public:
    CMutex();
    ~CMutex();
    CMutex(const CMutex&) = delete;
    CMutex& operator=(const CMutex&) = delete;

    // Waits without a time limit until this thread owns the mutex; returns true.
    bool Lock();
    // Releases one level of ownership; returns true.
    bool Unlock();

private:
    struct Impl;
    Impl* m_impl;
};

} // namespace platform

using platform::CMutex;
