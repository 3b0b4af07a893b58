#include <platform/CMutex.h>

#include <mutex>

namespace platform {

struct CMutex::Impl {
    std::recursive_mutex mutex;
};

CMutex::CMutex()
    : m_impl(new Impl) {}

CMutex::~CMutex() {
    delete m_impl;
}

bool CMutex::Lock() {
    m_impl->mutex.lock();
    return true;
}

bool CMutex::Unlock() {
    m_impl->mutex.unlock();
    return true;
}

} // namespace platform
