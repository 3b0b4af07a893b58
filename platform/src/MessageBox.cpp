#include <platform/MessageBox.h>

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
    static HandlerSlot slot;
    return slot;
}

// UTF-8 on every platform, whatever the ANSI code page; a lone surrogate becomes '?'.
std::string Utf8(const CString& text) {
    std::string bytes;
    const char16_t* units = text.GetString();
    const int length = text.GetLength();
    for (int i = 0; i < length; ++i) {
        char32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = U'?';
        }
        if (c < 0x80) {
            bytes += static_cast<char>(c);
        } else if (c < 0x800) {
            bytes += static_cast<char>(0xC0 | (c >> 6));
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            bytes += static_cast<char>(0xE0 | (c >> 12));
            bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            bytes += static_cast<char>(0xF0 | (c >> 18));
            bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return bytes;
}

int DefaultHandler(const CString& text, unsigned, unsigned) {
    std::string bytes = Utf8(text);
    bytes += '\n';
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
    std::fflush(stderr);
    return 1;
}

} // namespace

int AfxMessageBox(const CString& text, unsigned type, unsigned help) {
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
    Slot().handler = std::move(handler);
}

} // namespace platform
