#pragma once

#include <common/Package.h>

#include <cstdint>
#include <cstring>

namespace machine {

inline constexpr unsigned char kPacketStart = 0xD5;
inline constexpr unsigned char kPacketEnd = 0xA4;

// Writes one packet frame straight into a Package: start byte, count, command,
// arguments, end byte. Only the bytes of the frame and Length are written,
// the count, end byte and Length when the writer goes out of scope.
class PacketWriter {
public:
    PacketWriter(Package& pack, unsigned char command)
        : m_pack(pack) {
        AddByte(command);
    }
    ~PacketWriter() {
        m_pack.Data[0] = kPacketStart;
        m_pack.Data[1] = static_cast<unsigned char>(m_count);
        m_pack.Data[2 + m_count] = kPacketEnd;
        m_pack.Length = m_count + kFrameBytes;
    }

    PacketWriter(const PacketWriter&) = delete;
    PacketWriter& operator=(const PacketWriter&) = delete;

    void AddByte(unsigned char value) {
        if (m_count < kMaxBody) {
            m_pack.Data[2 + m_count++] = value;
        }
    }
    void AddFloat(float value) {
        std::uint32_t bits = 0;
        static_assert(sizeof(bits) == sizeof(value));
        std::memcpy(&bits, &value, sizeof(bits));
        AddLittleEndian(bits);
    }
    void AddInt(std::int32_t value) { AddLittleEndian(static_cast<std::uint32_t>(value)); }

private:
    // The four bytes of the value, lowest first.
    void AddLittleEndian(std::uint32_t bits) {
        if (m_count + 4 > kMaxBody) {
            return;
        }
        const unsigned char bytes[4] = {static_cast<unsigned char>(bits & 0xFFu),
                                        static_cast<unsigned char>((bits >> 8) & 0xFFu),
                                        static_cast<unsigned char>((bits >> 16) & 0xFFu),
                                        static_cast<unsigned char>(bits >> 24)};
        std::memcpy(m_pack.Data + 2 + m_count, bytes, sizeof bytes);
        m_count += 4;
    }

    // Start, count and end byte around command and arguments.
    static constexpr int kFrameBytes = 3;
    static constexpr int kMaxBody = static_cast<int>(sizeof(Package::Data)) - kFrameBytes;

    Package& m_pack;
    int m_count = 0; // bytes of command and arguments written from Data[2]
};

} // namespace machine
