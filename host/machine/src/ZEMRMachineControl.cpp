#include <common/ZEMRMachineControl.h>

#include "GCodeLine.h"
#include "PacketWriter.h"

#include <platform/Memory.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <mutex>

ZEMRMachineControl* ZEMRMachineControl::m_control = nullptr;

namespace {

enum Command : unsigned char {
    kRapidMove = 0x01,
    kLinearMove = 0x02,
    kHome = 0x03,
    kAbsolute = 0x04,
    kRelative = 0x05,
    kSetPosition = 0x06,
    kExtruderTemperature = 0x10,
    kExtruderTemperatureWait = 0x11,
    kBedTemperature = 0x12,
    kBedTemperatureWait = 0x13,
    kFanOn = 0x14,
    kFanOff = 0x15,
    kMotorsOff = 0x17,
    kExtruderMove = 0x20,
    kExtruderAbort = 0x21,
};

// Chunks double in size from 64 KiB to 8 MiB, which holds whole large pages
// the system may back it with.
constexpr std::size_t kFirstChunkBytes = std::size_t{1} << 16;
constexpr std::size_t kChunkDoublings = 7;

std::size_t ChunkBytes(std::size_t index) {
    return kFirstChunkBytes << std::min(index, kChunkDoublings);
}
// A record's first byte for a packet kept whole; a short record's first byte
// is its Length, at most the size of Data.
constexpr unsigned char kLongRecord = 0xFF;
constexpr std::size_t kLongRecordBytes = 1 + sizeof(Package);
// Keeps a short record's Length byte from equalling the long marker, so GetQueue can tell the two
// apart.
static_assert(sizeof(Package::Data) < kLongRecord);

// Bytes 0..63 zero, 64..127 all ones: from kTailMask + 64 - n, the mask of
// the bytes of Data from n on.
constexpr auto kTailMask = [] {
    std::array<unsigned char, 2 * sizeof(Package::Data)> mask{};
    for (std::size_t i = sizeof(Package::Data); i < mask.size(); ++i) {
        mask[i] = 0xFF;
    }
    return mask;
}();

// True when Length is within Data, the bytes after it are zero and Extra is 0.
bool IsShortRecord(const Package& pack) {
    // The range test comes first because a Length outside 0 to 64 would put the mask pointer
    // outside kTailMask.
    if (pack.Length < 0 || pack.Length > static_cast<int>(sizeof pack.Data) || pack.Extra != 0) {
        return false;
    }
    // With Length 10 the window starts at byte 54 of the table: its first 10 bytes are zero and
    // ignore the payload, the other 54 are ones and expose a stray byte.
    const unsigned char* const mask =
        kTailMask.data() + sizeof pack.Data - static_cast<std::size_t>(pack.Length);
    std::uint64_t tail = 0;
    for (std::size_t i = 0; i < sizeof pack.Data; i += sizeof tail) {
        std::uint64_t data = 0;
        std::uint64_t keep = 0;
        std::memcpy(&data, pack.Data + i, sizeof data);
        std::memcpy(&keep, mask + i, sizeof keep);
        tail |= data & keep;
    }
    return tail == 0;
}

constexpr float kFanFullSpeed = 255.0f;
constexpr unsigned char kHomeAllAxes = 0x07;

constexpr std::uint32_t Bit(char letter) {
    return std::uint32_t{1} << (letter - 'A');
}

// The axis mask of the letters X Y Z E F the line holds: bit 0 X ... bit 4 F.
unsigned char AxisMask(const machine::GCodeLine& words) {
    // These adjacencies let one division, in effect a right shift, bring a run of letters to bit
    // 0. X with F gives 0x01 | 0x10 = 0x11.
    static_assert(Bit('Y') == Bit('X') << 1 && Bit('Z') == Bit('X') << 2);
    static_assert(Bit('F') == Bit('E') << 1);
    const std::uint32_t present = words.Present();
    return static_cast<unsigned char>(((present / Bit('X')) & 0x07u) |
                                      (((present / Bit('E')) & 0x03u) << 3));
}

// Writes the axis mask, then the value of each axis in it, in mask order.
void AddAxes(machine::PacketWriter& writer, const machine::GCodeLine& words, unsigned char mask) {
    static constexpr char kAxes[] = "XYZEF";
    writer.AddByte(mask);
    for (int bit = 0; bit < 5; ++bit) {
        if ((mask & (1u << bit)) != 0) {
            writer.AddFloat(static_cast<float>(words.Value(kAxes[bit])));
        }
    }
}

void AddS(machine::PacketWriter& writer, const machine::GCodeLine& words, float fallback) {
    writer.AddFloat((words.Present() & Bit('S')) != 0 ? static_cast<float>(words.Value('S'))
                                                      : fallback);
}

// Writes the packet for a G word into pack; false, writing nothing, when the
// number is not one of those known.
bool WriteGPacket(int number, const machine::GCodeLine& words, Package& pack) {
    // Only homing takes bare axes ("G28 X Y": home X and Y); a move needs its numbers.
    if (number != 28 && words.Bare() != 0) {
        return false;
    }
    switch (number) {
    case 0:
    case 1: {
        machine::PacketWriter writer(pack, number == 0 ? kRapidMove : kLinearMove);
        AddAxes(writer, words, AxisMask(words));
        return true;
    }
    case 28: {
        // The axes named, with or without a number; any other word ("G28 W": home without
        // the bed's mesh) leaves them all to home.
        machine::PacketWriter writer(pack, kHome);
        const unsigned char mask = AxisMask(words) & 0x07u;
        writer.AddByte(mask == 0 ? kHomeAllAxes : mask);
        return true;
    }
    case 90: {
        const machine::PacketWriter writer(pack, kAbsolute);
        return true;
    }
    case 91: {
        const machine::PacketWriter writer(pack, kRelative);
        return true;
    }
    case 92: {
        machine::PacketWriter writer(pack, kSetPosition);
        AddAxes(writer, words, AxisMask(words) & 0x0Fu);
        return true;
    }
    default:
        return false;
    }
}

// Writes the packet for an M word into pack; false, writing nothing, when the
// number is not one of those known.
bool WriteMPacket(int number, const machine::GCodeLine& words, Package& pack) {
    // Only the motors' switch takes bare axes ("M84 X": X's motor off).
    if (number != 84 && words.Bare() != 0) {
        return false;
    }
    unsigned char command = 0;
    switch (number) {
    case 104:
        command = kExtruderTemperature;
        break;
    case 109:
        command = kExtruderTemperatureWait;
        break;
    case 140:
        command = kBedTemperature;
        break;
    case 190:
        command = kBedTemperatureWait;
        break;
    case 106: {
        machine::PacketWriter writer(pack, kFanOn);
        AddS(writer, words, kFanFullSpeed);
        return true;
    }
    case 107: {
        const machine::PacketWriter writer(pack, kFanOff);
        return true;
    }
    case 84: {
        // Every motor, or the axes named (X, Y, Z, E) as a mask.
        machine::PacketWriter writer(pack, kMotorsOff);
        const unsigned char axes = AxisMask(words) & 0x0Fu;
        if (axes != 0) {
            writer.AddByte(axes);
        }
        return true;
    }
    default:
        return false;
    }
    machine::PacketWriter writer(pack, command);
    AddS(writer, words, 0.0f);
    return true;
}

} // namespace

ZEMRMachineControl* ZEMRMachineControl::GetMachineControl() {
    static std::once_flag created;
    // Concurrent first callers wait here for the one construction, so the read of m_control below
    // sees the finished object.
    std::call_once(created, [] { m_control = new ZEMRMachineControl(); });
    return m_control;
}

int ZEMRMachineControl::GCodeParser(const std::string& line, Package& pack) {
    return ParseGCodeLine(line, pack);
}

// Returns 1 with pack written, or 0 with pack not written here. The observer is called before
// parsing, so it runs even for lines that yield no packet and gets pack as the caller passed it.
int ZEMRMachineControl::ParseGCodeLine(std::string_view line, Package& pack) {
    Observe(pack);
    const machine::GCodeLine words(line);
    if (words.IsEmpty()) {
        return 0;
    }
    const machine::GCodeWord command = words.Command();
    const double number = command.value;
    // The negated form also rejects NaN, and the range test must precede the cast, since
    // converting an out-of-range double to int is undefined. G1.5 fails because 1 differs from
    // 1.5.
    if (!(number >= 0.0 && number <= 999.0) || static_cast<int>(number) != number) {
        return 0;
    }
    const bool written = command.letter == 'G' ? WriteGPacket(static_cast<int>(number), words, pack)
                         : command.letter == 'M'
                             ? WriteMPacket(static_cast<int>(number), words, pack)
                             : false;
    return written ? 1 : 0;
}

int ZEMRMachineControl::GetExtrudeHeaderMovePackage(int head, float speed, int distance,
                                                    Package& pack) {
    Observe(pack);
    machine::PacketWriter writer(pack, kExtruderMove);
    writer.AddInt(head);
    writer.AddFloat(speed);
    writer.AddInt(distance);
    return 1;
}

int ZEMRMachineControl::GetExtrudeHeaderAbortPackage(Package& pack) {
    Observe(pack);
    const machine::PacketWriter writer(pack, kExtruderAbort);
    return 1;
}

void ZEMRMachineControl::InsertOperationPackage(const Package& pack) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The last element of m_front is the head of the queue, so appending here puts pack ahead of
    // everything without shifting the rest.
    m_front.push_back(pack);
}

void ZEMRMachineControl::InsertOperationPackage(const std::vector<Package>& packs) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Reversed so the batch keeps its own order: with m_front holding Q, inserting A, B stores Q,
    // B, A, which GetQueue reads as A, B, Q.
    m_front.insert(m_front.end(), packs.rbegin(), packs.rend());
}

void ZEMRMachineControl::AddOperationPackage(const Package& pack) {
    std::lock_guard<std::mutex> lock(m_mutex);
    AppendRecord(pack);
}

void ZEMRMachineControl::AddOperationPackage(const std::vector<Package>& packs) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const Package& pack : packs) {
        AppendRecord(pack);
    }
}

// The caller must hold m_mutex. m_back and m_backUsed grow together, one used count for each
// chunk.
void ZEMRMachineControl::AppendRecord(const Package& pack) {
    // A short record drops the tail and Extra, and GetQueue restores them as zero, so a Package
    // with anything there must be stored whole to come back unchanged.
    const bool shortForm = IsShortRecord(pack);
    const std::size_t size =
        shortForm ? 1 + static_cast<std::size_t>(pack.Length) : kLongRecordBytes;
    // Room for a long record, so a short one can take all of Data in one copy.
    if (m_back.empty() || ChunkBytes(m_back.size() - 1) - m_backUsed.back() < kLongRecordBytes) {
        const std::size_t bytes = ChunkBytes(m_back.size());
        m_back.push_back(std::make_unique_for_overwrite<unsigned char[]>(bytes));
        platform::AdviseLargeFill(m_back.back().get(), bytes);
        m_backUsed.push_back(0);
    }
    unsigned char* const record = m_back.back().get() + m_backUsed.back();
    // Advances by the record's true size, not by the bytes copied: Length 5 takes 6 bytes though
    // 65 are written, and the next record overwrites the surplus.
    m_backUsed.back() += size;
    if (shortForm) {
        record[0] = static_cast<unsigned char>(pack.Length);
        std::memcpy(record + 1, pack.Data, sizeof pack.Data);
    } else {
        record[0] = kLongRecord;
        std::memcpy(record + 1, &pack, sizeof pack);
    }
    ++m_backCount;
}

std::vector<Package> ZEMRMachineControl::GetQueue() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<Package> queue(m_front.rbegin(), m_front.rend());
    queue.reserve(m_front.size() + m_backCount);
    for (std::size_t i = 0; i < m_back.size(); ++i) {
        const unsigned char* p = m_back[i].get();
        const unsigned char* const end = p + m_backUsed[i];
        while (p < end) {
            Package& pack = queue.emplace_back(); // all zero
            if (*p == kLongRecord) {
                std::memcpy(&pack, p + 1, sizeof pack);
                p += kLongRecordBytes;
            } else {
                pack.Length = *p;
                std::memcpy(pack.Data, p + 1, *p);
                p += 1 + *p;
            }
        }
    }
    return queue;
}

void ZEMRMachineControl::ClearQueue() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_front.clear();
    m_back.clear();
    m_backUsed.clear();
    m_backCount = 0;
}

void ZEMRMachineControl::SetArrivalObserver(ArrivalObserver observer) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_observer = std::move(observer);
    // Lets Observe return without locking when no observer is set; an empty observer switches it
    // off.
    m_observed = static_cast<bool>(m_observer);
}

void ZEMRMachineControl::Observe(const Package& pack) const {
    if (!m_observed) {
        return;
    }
    // The copy is called after the lock is released, so the observer may call methods that take
    // m_mutex without deadlock. An observer replaced meanwhile can still get this one call.
    ArrivalObserver observer;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        observer = m_observer;
    }
    // It may have been cleared between the flag test and the lock.
    if (observer) {
        observer(pack);
    }
}
