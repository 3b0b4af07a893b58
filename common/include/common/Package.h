#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

// The packet record passed to and queued by the machine-control library.
struct Package {
    std::int32_t Length;    // number of valid bytes at the start of Data
    unsigned char Data[64]; // the packet bytes; bytes past Length are zero
    std::int32_t Extra;     // 0 in every packet made by the host's helpers
};

static_assert(sizeof(Package) == 72, "Package is 72 bytes");
static_assert(offsetof(Package, Length) == 0, "Length at offset 0");
static_assert(offsetof(Package, Data) == 4, "Data at offset 4");
static_assert(offsetof(Package, Extra) == 68, "Extra at offset 68");
static_assert(std::is_standard_layout_v<Package> && std::is_trivially_copyable_v<Package>,
              "Package crosses library borders as plain bytes");
