/*
 * Sends message boxes to one process-wide handler that can be replaced, or to stderr when none is
 * set.
 */
#include <platform/MessageBox.h>

#include <platform/Utf8.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <utility>

namespace platform {

namespace {

using Handler = std::function<int(const CString&, unsigned, unsigned)>;

struct HandlerSlot {
    std::mutex mutex;
    Handler handler;
};

HandlerSlot& Slot() {
    // Built on first use, so calls during static initialization work too.
    static HandlerSlot slot;
    return slot;
}

int DefaultHandler(const CString& text, unsigned, unsigned) {
    // UTF-8 on every platform, whatever the ANSI code page.
    std::string bytes = Utf16ToUtf8(
        std::u16string_view(text.GetString(), static_cast<std::size_t>(text.GetLength())));
    bytes += '\n';
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
    std::fflush(stderr);
    return 1;
}

} // namespace

int AfxMessageBox(const CString& text, unsigned type, unsigned help) {
    // The copy is called after the lock is released, so a handler may show another message or
    // replace itself without deadlock.
    Handler handler;
    {
        std::lock_guard<std::mutex> lock(Slot().mutex);
        handler = Slot().handler;
    }
    if (!handler) {
        return DefaultHandler(text, type, help);
    }
    return handler(text, type, help);
}

void SetMessageBoxHandler(std::function<int(const CString&, unsigned, unsigned)> handler) {
    std::lock_guard<std::mutex> lock(Slot().mutex);
    // An empty function restores the stderr default.
    Slot().handler = std::move(handler);
}

} // namespace platform
