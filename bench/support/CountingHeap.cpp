/*
 * Replaces the global operator new and delete so that each block carries its requested size in a
 * header ahead of the address handed out. Allocation adds that size to a shared atomic live count
 * and raises the peak, and freeing reads the header back to subtract it. StartHeapPeak restarts
 * the peak at the current live count.
 */
#include "CountingHeap.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::size_t> g_liveBytes{0};
std::atomic<std::size_t> g_peakBytes{0};

void* CountedAllocate(std::size_t size) {
    // A whole max_align_t is reserved for the size, so the address after it keeps malloc's
    // alignment.
    void* block = std::malloc(size + sizeof(std::max_align_t));
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    *static_cast<std::size_t*>(block) = size;
    const std::size_t live = g_liveBytes.fetch_add(size) + size;
    std::size_t peak = g_peakBytes.load();
    // A failed exchange reloads peak, so the loop ends once this thread or another has stored a
    // peak of at least live.
    while (live > peak && !g_peakBytes.compare_exchange_weak(peak, live)) {
    }
    return static_cast<char*>(block) + sizeof(std::max_align_t);
}

void CountedFree(void* pointer) {
    if (pointer == nullptr) {
        return;
    }
    void* block = static_cast<char*>(pointer) - sizeof(std::max_align_t);
    g_liveBytes.fetch_sub(*static_cast<std::size_t*>(block));
    std::free(block);
}
} // namespace

namespace ZEMRBench {

std::size_t StartHeapPeak() {
    const std::size_t live = g_liveBytes.load();
    g_peakBytes.store(live);
    return live;
}

std::size_t PeakHeapBytes() {
    return g_peakBytes.load();
}

} // namespace ZEMRBench

void* operator new(std::size_t size) {
    return CountedAllocate(size);
}
void* operator new[](std::size_t size) {
    return CountedAllocate(size);
}
void operator delete(void* pointer) noexcept {
    CountedFree(pointer);
}
void operator delete[](void* pointer) noexcept {
    CountedFree(pointer);
}
void operator delete(void* pointer, std::size_t) noexcept {
    CountedFree(pointer);
}
void operator delete[](void* pointer, std::size_t) noexcept {
    CountedFree(pointer);
}
