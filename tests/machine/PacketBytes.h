/*
 * Builds the bytes a packet is expected to hold and compares packets as raw memory. An expected
 * frame starts with its command, takes arguments through chained calls in the order they are sent,
 * and gets its head, count and tail only when Bytes is called.
 */
#pragma once

#include <common/Package.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

// Builds expected packet bytes from the frame the machine-control header describes:
// 0xD5, n, command, arguments, 0xA4 with little-endian numbers.
class ExpectedFrame {
public:
    // The braces make a one-element vector holding the command; parentheses would make that many
    // zero bytes.
    explicit ExpectedFrame(unsigned char command)
        : m_body{command} {}

    ExpectedFrame& Byte(unsigned char value) {
        m_body.push_back(value);
        return *this;
    }
    ExpectedFrame& Float(float value) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof(bits));
        return Word(bits);
    }
    ExpectedFrame& Floats(std::initializer_list<float> values) {
        for (float value : values) {
            Float(value);
        }
        return *this;
    }
    ExpectedFrame& Int(std::int32_t value) { return Word(static_cast<std::uint32_t>(value)); }

    std::vector<unsigned char> Bytes() const {
        std::vector<unsigned char> bytes;
        bytes.reserve(m_body.size() + 3);
        bytes.push_back(0xD5);
        // The count covers command and arguments but not the three framing bytes: a command with
        // one float gives 5 in a frame of 8 bytes. It is a single byte, so the body must not
        // exceed 255.
        bytes.push_back(static_cast<unsigned char>(m_body.size()));
        for (unsigned char b : m_body) {
            bytes.push_back(b);
        }
        bytes.push_back(0xA4);
        return bytes;
    }

private:
    ExpectedFrame& Word(std::uint32_t bits) {
        // Lowest byte first: 1.0f has the bits 0x3F800000 and is stored as 00 00 80 3F.
        for (int shift = 0; shift < 32; shift += 8) {
            m_body.push_back(static_cast<unsigned char>(bits >> shift));
        }
        return *this;
    }

    std::vector<unsigned char> m_body;
};

// The valid bytes of a packet.
inline std::vector<unsigned char> ValidBytes(const Package& pack) {
    return std::vector<unsigned char>(pack.Data, pack.Data + pack.Length);
}

// A packet with every byte set to fill.
inline Package FilledPackage(unsigned char fill) {
    Package pack;
    // Length is overwritten as well, so such a packet suits SameBytes but not ValidBytes.
    std::memset(&pack, fill, sizeof(pack));
    return pack;
}

inline bool SameBytes(const Package& a, const Package& b) {
    return std::memcmp(&a, &b, sizeof(Package)) == 0;
}
