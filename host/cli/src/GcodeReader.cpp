#include "GcodeReader.h"

#include <common/ZEMRMachineControl.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace zemrcli {

namespace {

constexpr std::size_t kBlockBytes = std::size_t{1} << 16;
constexpr std::size_t kBatchPackets = 4096;

// True for a line that holds nothing but white space and a comment.
bool IsBlankOrComment(std::string_view line) {
    const std::size_t first = line.find_first_not_of(" \t");
    return first == std::string_view::npos || line[first] == ';' || line[first] == '(';
}

} // namespace

GcodeCounts QueueGcode(std::istream& in) {
    GcodeCounts counts;
    ZEMRMachineControl* control = ZEMRMachineControl::GetMachineControl();
    // Packets go to the queue in batches, one lock for each.
    std::vector<Package> batch;
    batch.reserve(kBatchPackets);
    const auto take = [&](const char* first, const char* last) {
        ++counts.lines;
        if (last > first && last[-1] == '\r') {
            --last;
        }
        const std::string_view line(first, static_cast<std::size_t>(last - first));
        // The packet is filled in place, and dropped again when not understood.
        if (control->ParseGCodeLine(line, batch.emplace_back()) == 1) {
            if (batch.size() == kBatchPackets) {
                control->AddOperationPackage(batch);
                batch.clear();
            }
            ++counts.packets;
            return;
        }
        batch.pop_back();
        if (IsBlankOrComment(line)) {
            ++counts.comments;
        } else {
            ++counts.unknown;
        }
    };
    // Blocks of the stream split at line ends; a line cut by a block's end
    // waits in rest for the next block.
    std::vector<char> block(kBlockBytes);
    std::string rest;
    while (in) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        const char* p = block.data();
        const char* const end = p + in.gcount();
        while (p < end) {
            const auto* newline =
                static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
            if (newline == nullptr) {
                rest.append(p, end);
                break;
            }
            if (rest.empty()) {
                take(p, newline);
            } else {
                rest.append(p, newline);
                take(rest.data(), rest.data() + rest.size());
                rest.clear();
            }
            p = newline + 1;
        }
    }
    if (!rest.empty()) {
        take(rest.data(), rest.data() + rest.size());
    }
    control->AddOperationPackage(batch);
    return counts;
}

bool WritePacketsAsHex(std::FILE* out, const std::vector<Package>& packets) {
    static constexpr char kDigits[] = "0123456789abcdef";
    // "xx " per byte, the last space replaced by the line end.
    char text[3 * sizeof(Package::Data) + 1];
    for (const Package& package : packets) {
        const int length = std::clamp(package.Length, 0, static_cast<int>(sizeof package.Data));
        std::size_t used = 0;
        for (int i = 0; i < length; ++i) {
            text[used++] = kDigits[package.Data[i] >> 4];
            text[used++] = kDigits[package.Data[i] & 0x0F];
            text[used++] = ' ';
        }
        if (used == 0) {
            text[used++] = '\n';
        } else {
            text[used - 1] = '\n';
        }
        if (std::fwrite(text, 1, used, out) != used) {
            return false;
        }
    }
    return std::ferror(out) == 0;
}

} // namespace zemrcli
