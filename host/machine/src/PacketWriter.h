#pragma once

#include <common/Package.h>

#include <cstdint>

namespace machine {

inline constexpr unsigned char kPacketStart = 0xD5;
inline constexpr unsigned char kPacketEnd = 0xA4;

// Writes one packet frame into a Package: start byte, count, command,
// arguments, end byte. Only the bytes of the frame and Length are written.
class PacketWriter {
public:
    explicit PacketWriter(unsigned char command);

    void AddByte(unsigned char value);
    void AddFloat(float value);
    void AddInt(std::int32_t value);
    // Writes the frame into pack.
    void WriteTo(Package& pack) const;

private:
    // The four bytes of the value, lowest first.
    void AddLittleEndian(std::uint32_t bits);

    // Start, count and end byte around command and arguments.
    static constexpr int kFrameBytes = 3;
    static constexpr int kMaxBody = static_cast<int>(sizeof(Package::Data)) - kFrameBytes;

    unsigned char m_body[kMaxBody]; // the first m_count bytes are written
    int m_count = 0;
};

} // namespace machine
