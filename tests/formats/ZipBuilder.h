#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Builds ZIP archives byte by byte, so that a test can state what it likes in the headers.
namespace zipfixture {

inline std::uint32_t Crc32(std::string_view data, std::uint32_t crc = 0) {
    crc = ~crc;
    for (const char c : data) {
        crc ^= static_cast<unsigned char>(c);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320U & (0U - (crc & 1U)));
        }
    }
    return ~crc;
}

// One entry: its bytes as stored in the archive and what the headers state about them.
struct Entry {
    std::string name;
    std::string packed;       // the bytes in the archive
    std::uint16_t method = 0; // 0 stored, 8 deflated
    std::uint64_t size = 0;   // the inflated size the headers state
    std::uint32_t crc = 0;    // the checksum the headers state
    bool descriptor = false;  // the local header leaves the sizes to a data descriptor
};

// A stored entry whose headers tell the truth.
inline Entry Stored(std::string name, std::string data) {
    Entry entry;
    entry.name = std::move(name);
    entry.size = data.size();
    entry.crc = Crc32(data);
    entry.packed = std::move(data);
    return entry;
}

inline void Put16(std::string& out, std::uint32_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

inline void Put32(std::string& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

inline void Put64(std::string& out, std::uint64_t value) {
    Put32(out, static_cast<std::uint32_t>(value));
    Put32(out, static_cast<std::uint32_t>(value >> 32));
}

// The archive of the entries, in order, with a central directory and its end record; sizes
// of 4 GiB or more get the zip64 extra field.
inline std::string Archive(const std::vector<Entry>& entries) {
    std::string out;
    std::string directory;
    for (const Entry& entry : entries) {
        const bool large = entry.size >= 0xFFFFFFFFULL;
        std::string extra;
        if (large) {
            Put16(extra, 0x0001);
            Put16(extra, 16);
            Put64(extra, entry.size);
            Put64(extra, entry.packed.size());
        }
        const auto size = large ? 0xFFFFFFFFU : static_cast<std::uint32_t>(entry.size);
        const auto packed = large ? 0xFFFFFFFFU : static_cast<std::uint32_t>(entry.packed.size());
        const auto offset = static_cast<std::uint32_t>(out.size());
        const std::uint16_t flags = entry.descriptor ? 0x08 : 0;
        out += "PK\x03\x04";
        Put16(out, large ? 45 : 20);
        Put16(out, flags);
        Put16(out, entry.method);
        Put32(out, 0); // time and date
        Put32(out, entry.descriptor ? 0 : entry.crc);
        Put32(out, entry.descriptor ? 0 : packed);
        Put32(out, entry.descriptor ? 0 : size);
        Put16(out, static_cast<std::uint32_t>(entry.name.size()));
        Put16(out, static_cast<std::uint32_t>(extra.size()));
        out += entry.name;
        out += extra;
        out += entry.packed;
        if (entry.descriptor) {
            out += "PK\x07\x08";
            Put32(out, entry.crc);
            Put32(out, packed);
            Put32(out, size);
        }
        directory += "PK\x01\x02";
        Put16(directory, large ? 45 : 20);
        Put16(directory, large ? 45 : 20);
        Put16(directory, flags);
        Put16(directory, entry.method);
        Put32(directory, 0);
        Put32(directory, entry.crc);
        Put32(directory, packed);
        Put32(directory, size);
        Put16(directory, static_cast<std::uint32_t>(entry.name.size()));
        Put16(directory, static_cast<std::uint32_t>(extra.size()));
        Put16(directory, 0); // comment
        Put16(directory, 0); // disk
        Put16(directory, 0); // internal attributes
        Put32(directory, 0); // external attributes
        Put32(directory, offset);
        directory += entry.name;
        directory += extra;
    }
    const auto directoryOffset = static_cast<std::uint32_t>(out.size());
    out += directory;
    out += "PK\x05\x06";
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<std::uint32_t>(entries.size()));
    Put16(out, static_cast<std::uint32_t>(entries.size()));
    Put32(out, static_cast<std::uint32_t>(directory.size()));
    Put32(out, directoryOffset);
    Put16(out, 0);
    return out;
}

} // namespace zipfixture
