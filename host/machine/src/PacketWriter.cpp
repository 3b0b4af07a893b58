#include "PacketWriter.h"

#include <cstring>

namespace machine {

PacketWriter::PacketWriter(Package& pack, unsigned char command)
    : m_pack(pack) {
    AddByte(command);
}

PacketWriter::~PacketWriter() {
    m_pack.Data[0] = kPacketStart;
    m_pack.Data[1] = static_cast<unsigned char>(m_count);
    m_pack.Data[2 + m_count] = kPacketEnd;
    m_pack.Length = m_count + kFrameBytes;
}

void PacketWriter::AddByte(unsigned char value) {
    if (m_count < kMaxBody) {
        m_pack.Data[2 + m_count++] = value;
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
        m_pack.Data[2 + m_count + i] = static_cast<unsigned char>((bits >> (8 * i)) & 0xFFu);
    }
    m_count += 4;
}

} // namespace machine
