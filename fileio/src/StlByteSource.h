#pragma once

#include "StlProgressListener.h"
#include "StlResult.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

namespace zemr::stl {

//! Bytes read front to back, as a file gives them; a reader can start over.
class StlByteSource {
public:
    virtual ~StlByteSource() = default;

    //! Size in bytes, as known when the source was opened.
    virtual std::uint64_t Size() const = 0;
    //! Reads up to size bytes; fewer only at the end or when reading fails.
    virtual std::size_t Read(char* out, std::size_t size) = 0;
    //! True once a read has failed.
    virtual bool Failed() const = 0;
    //! The system's reason for the failed read, or none when it gave none.
    virtual std::error_code Error() const { return {}; }
    //! Goes back to the first byte; false when that is not possible.
    virtual bool Rewind() = 0;
};

//! A regular file, opened for binary reading.
class StlFileSource : public StlByteSource {
public:
    //! Opens path; failures are EmptyPath, Missing, NotAFile (with its kind), Unreadable (with
    //! the system's reason).
    StlResult Open(const std::string& path);

    std::uint64_t Size() const override { return m_size; }
    std::size_t Read(char* out, std::size_t size) override;
    bool Failed() const override;
    std::error_code Error() const override { return m_error; }
    bool Rewind() override;

private:
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, Closer> m_file;
    std::uint64_t m_size = 0;
    std::error_code m_error; // of the last read that failed
};

//! Text held in memory, given out in the same way as a file's bytes.
class StlTextSource : public StlByteSource {
public:
    explicit StlTextSource(std::string_view text)
        : m_text(text) {}

    std::uint64_t Size() const override { return m_text.size(); }
    std::size_t Read(char* out, std::size_t size) override;
    bool Failed() const override { return false; }
    bool Rewind() override {
        m_position = 0;
        return true;
    }

private:
    std::string_view m_text;
    std::size_t m_position = 0;
};

//! The bytes of a source in a window that moves through it one chunk at a time. Bytes the
//! reader has not finished with are kept at the front when the next chunk is read after
//! them; the window grows only when those alone fill it.
class StlChunkWindow {
public:
    //! Reads source from its current position, chunkSize bytes (at least 1, at most what
    //! is left of the source's size) a time; offset is the source position of the first
    //! byte read. progress, when given, is told how far the reader has got (see Advance).
    StlChunkWindow(StlByteSource& source, std::size_t chunkSize, std::uint64_t offset = 0,
                   StlProgressListener* progress = nullptr);

    enum class Read { Ok, Failed, NoMemory };
    //! Drops the bytes before keep, moves the rest to the front and reads the next chunk
    //! after them. NoMemory when the window could not grow to NeededBytes. From the second
    //! call on, first tells progress the source position of the first byte kept: the
    //! reader is done with every byte before it.
    Read Advance(std::size_t keep);
    std::size_t NeededBytes() const { return m_needed; }

    std::string_view Bytes() const { return {m_data.get(), m_size}; }
    //! Source position of the window's first byte.
    std::uint64_t Offset() const { return m_offset; }
    //! True once the window reaches the end of the source.
    bool AtEnd() const { return m_atEnd; }

private:
    StlByteSource& m_source;
    StlProgressListener* m_progress;
    std::size_t m_chunkSize;
    std::unique_ptr<char[]> m_data;
    std::size_t m_capacity = 0;
    std::size_t m_size = 0;
    std::size_t m_needed = 0;
    std::uint64_t m_offset;
    bool m_atEnd = false;
    bool m_advanced = false; // a chunk has been read
};

//! Default bytes a chunk: small beside a mesh, large enough that reads cost little.
inline constexpr std::size_t kDefaultChunkSize = std::size_t(4) << 20;

//! Number of line feeds in the first count bytes of source, read from its start.
std::uint64_t CountLineFeeds(StlByteSource& source, std::uint64_t count);

} // namespace zemr::stl
