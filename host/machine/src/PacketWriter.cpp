#include "PacketWriter.h"

#include <cstring>

namespace machine {

PacketWriter::PacketWriter(unsigned char command) {
    AddByte(command);
}

void PacketWriter::AddByte(unsigned char value) {
    if (m_count < kMaxBody) {
        m_body[m_count++] = value;
    }
}

void PacketWriter::AddFloat(float value) {
    std::uint32_t bits = 0;
    static_assert(sizeof(bits) == sizeof(value));
    std::memcpy(&bits, &value, sizeof(bits));
    AddLittleEndian(bits);
}

void PacketWriter::AddInt(std::int32_t value) {
    AddLittleEndian(static_cast<std::uint32_t>(value));
}

void PacketWriter::AddLittleEndian(std::uint32_t bits) {
    if (m_count + 4 > kMaxBody) {
        return;
    }
    for (int i = 0; i < 4; ++i) {
        m_body[m_count + i] = static_cast<unsigned char>((bits >> (8 * i)) & 0xFFu);
    }
    m_count += 4;
}

void PacketWriter::WriteTo(Package& pack) const {
    pack.Data[0] = kPacketStart;
    pack.Data[1] = static_cast<unsigned char>(m_count);
    std::memcpy(pack.Data + 2, m_body, static_cast<std::size_t>(m_count));
    pack.Data[2 + m_count] = kPacketEnd;
    pack.Length = m_count + kFrameBytes;
}

} // namespace machine
