#include "StlByteSource.h"

#include <platform/File.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <new>
#include <system_error>

namespace zemr::stl {

namespace {

constexpr std::size_t kCarryRoom = 4096; // before a chunk, for bytes kept from the last one
constexpr std::size_t kLineCountBlock = 64 * 1024;

StlResult Failure(StlFailure failure) {
    StlResult result;
    result.failure = failure;
    return result;
}

StlResult Unreadable(std::error_code error) {
    StlResult result = Failure(StlFailure::Unreadable);
    result.systemError = error;
    return result;
}

// errno as the system's reason; none when the call left it 0.
std::error_code LastSystemError() {
    const int error = errno;
    return error == 0 ? std::error_code() : std::error_code(error, std::generic_category());
}

StlFileKind KindOf(std::filesystem::file_type type) {
    switch (type) {
    case std::filesystem::file_type::directory:
        return StlFileKind::Directory;
    case std::filesystem::file_type::fifo:
        return StlFileKind::Fifo;
    case std::filesystem::file_type::character:
        return StlFileKind::CharacterDevice;
    case std::filesystem::file_type::block:
        return StlFileKind::BlockDevice;
    case std::filesystem::file_type::socket:
        return StlFileKind::Socket;
    default:
        return StlFileKind::Other;
    }
}

// No larger than the rest of the source and one byte: the first read of a small file
// already finds its end.
std::size_t ChunkFor(const StlByteSource& source, std::size_t chunkSize, std::uint64_t offset) {
    const std::uint64_t rest = source.Size() > offset ? source.Size() - offset : 0;
    return static_cast<std::size_t>(
        std::max<std::uint64_t>(std::min<std::uint64_t>(chunkSize, rest + 1), 1));
}

} // namespace

StlResult StlFileSource::Open(const std::string& path) {
    m_file.reset();
    m_size = 0;
    m_error.clear();
    if (path.empty()) {
        return Failure(StlFailure::EmptyPath);
    }
    std::error_code error;
    const std::filesystem::path fsPath(path);
    // Looked at before opening: opening a FIFO waits for a writer.
    const std::filesystem::file_status status = std::filesystem::status(fsPath, error);
    if (status.type() == std::filesystem::file_type::not_found) {
        return Failure(StlFailure::Missing);
    }
    if (error) {
        // A loop of links, a folder on the way that may not be searched, a name too long.
        return Unreadable(error);
    }
    if (status.type() != std::filesystem::file_type::regular) {
        StlResult result = Failure(StlFailure::NotAFile);
        result.kind = KindOf(status.type());
        return result;
    }
    // Through the platform: a file opened to be deleted on close (a copy of standard input
    // on Windows) opens only when others may delete it meanwhile.
    platform::FileResult opened;
    m_file.reset(platform::OpenExistingFile(path, platform::FileAccess::Read, opened));
    if (!m_file) {
        return Unreadable(opened.error == 0
                              ? std::error_code()
                              : std::error_code(opened.error, std::system_category()));
    }
    const std::uintmax_t size = std::filesystem::file_size(fsPath, error);
    if (error) {
        m_file.reset();
        return Unreadable(error);
    }
    m_size = size;
    StlResult result;
    result.fileSize = m_size;
    return result;
}

std::size_t StlFileSource::Read(char* out, std::size_t size) {
    if (!m_file) {
        return 0;
    }
    errno = 0;
    const std::size_t got = std::fread(out, 1, size, m_file.get());
    if (got < size && std::ferror(m_file.get()) != 0) {
        m_error = LastSystemError();
    }
    return got;
}

bool StlFileSource::Failed() const {
    return !m_file || std::ferror(m_file.get()) != 0;
}

bool StlFileSource::Rewind() {
    if (!m_file) {
        return false;
    }
    std::rewind(m_file.get());
    return true;
}

std::size_t StlTextSource::Read(char* out, std::size_t size) {
    const std::size_t count = std::min(size, m_text.size() - m_position);
    std::memcpy(out, m_text.data() + m_position, count);
    m_position += count;
    return count;
}

StlChunkWindow::StlChunkWindow(StlByteSource& source, std::size_t chunkSize, std::uint64_t offset,
                               StlProgressListener* progress)
    : m_source(source)
    , m_progress(progress)
    , m_chunkSize(ChunkFor(source, chunkSize, offset))
    , m_offset(offset) {}

StlChunkWindow::Read StlChunkWindow::Advance(std::size_t keep) {
    keep = std::min(keep, m_size);
    const std::size_t kept = m_size - keep;
    if (m_capacity - kept < m_chunkSize) {
        const std::size_t capacity = std::max(
            kept + m_chunkSize, m_capacity == 0 ? m_chunkSize + kCarryRoom : 2 * m_capacity);
        std::unique_ptr<char[]> data;
        try {
            data = std::make_unique_for_overwrite<char[]>(capacity);
        } catch (const std::bad_alloc&) {
            m_needed = capacity;
            return Read::NoMemory;
        }
        if (kept > 0) {
            std::memcpy(data.get(), m_data.get() + keep, kept);
        }
        m_data = std::move(data);
        m_capacity = capacity;
    } else if (kept > 0 && keep > 0) {
        std::memmove(m_data.get(), m_data.get() + keep, kept);
    }
    m_offset += keep;
    m_size = kept;
    if (m_advanced && m_progress != nullptr) {
        m_progress->Reached(m_offset);
    }
    m_advanced = true;
    const std::size_t got = m_atEnd ? 0 : m_source.Read(m_data.get() + kept, m_chunkSize);
    m_size += got;
    if (got < m_chunkSize) {
        if (m_source.Failed()) {
            return Read::Failed;
        }
        m_atEnd = true;
    }
    return Read::Ok;
}

std::uint64_t CountLineFeeds(StlByteSource& source, std::uint64_t count) {
    if (!source.Rewind()) {
        return 0;
    }
    auto block = std::make_unique_for_overwrite<char[]>(kLineCountBlock);
    std::uint64_t feeds = 0;
    while (count > 0) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(count, kLineCountBlock));
        const std::size_t got = source.Read(block.get(), want);
        feeds += static_cast<std::uint64_t>(std::count(block.get(), block.get() + got, '\n'));
        if (got < want) {
            break;
        }
        count -= got;
    }
    return feeds;
}

} // namespace zemr::stl
