#pragma once

#include <common/Package.h>

#include <cstdint>

namespace machine {

inline constexpr unsigned char kPacketStart = 0xD5;
inline constexpr unsigned char kPacketEnd = 0xA4;

// Writes one packet frame straight into a Package: start byte, count, command,
// arguments, end byte. Only the bytes of the frame and Length are written,
// the count, end byte and Length when the writer goes out of scope.
class PacketWriter {
public:
    PacketWriter(Package& pack, unsigned char command);
    ~PacketWriter();

    PacketWriter(const PacketWriter&) = delete;
    PacketWriter& operator=(const PacketWriter&) = delete;

    void AddByte(unsigned char value);
    void AddFloat(float value);
    void AddInt(std::int32_t value);

private:
    // The four bytes of the value, lowest first.
    void AddLittleEndian(std::uint32_t bits);

    // Start, count and end byte around command and arguments.
    static constexpr int kFrameBytes = 3;
    static constexpr int kMaxBody = static_cast<int>(sizeof(Package::Data)) - kFrameBytes;

    Package& m_pack;
    int m_count = 0; // bytes of command and arguments written from Data[2]
};

} // namespace machine
