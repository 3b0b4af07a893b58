#pragma once

#include <common/Package.h>
#include <common/ZEMRMachineOperationExport.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// The machine-control singleton: turns G-code lines and extruder commands into
// packets and keeps the queue of packets for the printer.
//
// Packet encoding, in Data (Length counts the bytes used, the rest stays zero,
// Extra is not written):
//
//   0xD5  n  command  arguments (n - 1 bytes)  0xA4        Length = n + 3
//
// Numbers in arguments are little-endian: floats as IEEE single precision,
// integers as 32-bit two's complement. An axis mask byte has bit 0 X, bit 1 Y,
// bit 2 Z, bit 3 E, bit 4 F; one float follows for every bit set, in that order.
//
// | command | source                         | arguments                         |
// |---------|--------------------------------|-----------------------------------|
// | 0x01    | G0 rapid move                  | axis mask (X Y Z E F), floats     |
// | 0x02    | G1 linear move                 | axis mask (X Y Z E F), floats     |
// | 0x03    | G28 home                       | axis mask (X Y Z; none given: all)|
// | 0x04    | G90 absolute positions         | none                              |
// | 0x05    | G91 relative positions         | none                              |
// | 0x06    | G92 set position               | axis mask (X Y Z E), floats       |
// | 0x10    | M104 extruder temperature      | float S (0 when missing)          |
// | 0x11    | M109 extruder temperature, wait| float S (0 when missing)          |
// | 0x12    | M140 bed temperature           | float S (0 when missing)          |
// | 0x13    | M190 bed temperature, wait     | float S (0 when missing)          |
// | 0x14    | M106 fan on                    | float S (255 when missing)        |
// | 0x15    | M107 fan off                   | none                              |
// | 0x16    | stop (built by the host)       | 0x03                              |
// | 0x17    | M84 motors off                 | none (all); axis mask (X Y Z E)   |
// |         |                                | of the axes named                 |
// | 0x20    | extruder head move             | int32, float, int32 as given      |
// | 0x21    | extruder head abort            | none                              |
//
// G-code is read word by word (a letter and a number, upper or lower case,
// with or without spaces between words; G28 and M84 also take bare axis
// letters, as in "G28 X Y", and G28 any other word, as in "G28 W"); text
// after ';' or '*' and text in parentheses (to the end of the line when
// unclosed) is a comment. A number may carry an exponent ("X1e3" is X =
// 1000; an e or E followed by a digit, after an optional sign, belongs to the
// number before it) and must fit single precision. The G or M word must come
// first (an N line number may precede it). A line the parser does not know,
// or with a malformed word or a number that does not fit, leaves the packet
// as it is.
class ZEMRMACHINEOPERATION_EXPORT ZEMRMachineControl {
public:
    // Called with each packet as it arrives at a fill call, before it is written.
    // The fill calls may run on several threads at once, and the observer is
    // then called on each of them.
    using ArrivalObserver = std::function<void(const Package&)>;

    // The one instance.
    static ZEMRMachineControl* GetMachineControl();

    // Fills pack with the packet for the G-code line. Returns 1 when the line
    // was understood, 0 when the packet was left as it was.
    int GCodeParser(const std::string& line, Package& pack);
    // GCodeParser for a line held anywhere, so the caller need not copy it.
    int ParseGCodeLine(std::string_view line, Package& pack);
    // Fills pack with the extruder head's move packet. Returns 1.
    int GetExtrudeHeaderMovePackage(int head, float speed, int distance, Package& pack);
    // Fills pack with the extruder head's abort packet. Returns 1.
    int GetExtrudeHeaderAbortPackage(Package& pack);

    // Puts the packet at the front of the queue.
    void InsertOperationPackage(const Package& pack);
    // Puts the packets at the front of the queue, keeping their order.
    void InsertOperationPackage(const std::vector<Package>& packs);
    // Puts the packet at the back of the queue.
    void AddOperationPackage(const Package& pack);
    // Puts the packets at the back of the queue, keeping their order.
    void AddOperationPackage(const std::vector<Package>& packs);

    // The queued packets, front first.
    std::vector<Package> GetQueue() const;
    // Empties the queue.
    void ClearQueue();
    // Installs the observer of arriving packets; an empty function removes it.
    void SetArrivalObserver(ArrivalObserver observer);

    ZEMRMachineControl(const ZEMRMachineControl&) = delete;
    ZEMRMachineControl& operator=(const ZEMRMachineControl&) = delete;

private:
    ZEMRMachineControl() = default;
    void Observe(const Package& pack) const;

    static ZEMRMachineControl* m_control;

    // Adds the packet to the back records.
    void AppendRecord(const Package& pack);

    mutable std::mutex m_mutex;
    // The queue is m_front from its last packet to its first, then the packets
    // of m_back in order. m_back holds a packet as a record: its Length as one
    // byte and its first Length bytes when the rest of it is zero, else a
    // marker byte and all of its bytes, in chunks that never move; m_backUsed
    // holds how many bytes of each chunk are written.
    std::vector<Package> m_front;
    std::vector<std::unique_ptr<unsigned char[]>> m_back;
    std::vector<std::size_t> m_backUsed;
    std::size_t m_backCount = 0;
    ArrivalObserver m_observer;
    // Whether m_observer is set: a fill call without one takes no lock.
    std::atomic<bool> m_observed{false};
};
