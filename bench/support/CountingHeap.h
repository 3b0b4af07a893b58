// A heap that counts the live bytes of the process and their peak. Compiling CountingHeap.cpp
// into a benchmark replaces its operator new and delete.
#pragma once

#include <cstddef>

namespace ZEMRBench {

// Sets the peak to the live bytes and returns them, to measure a peak from here on.
std::size_t StartHeapPeak();

// The most bytes live at once since StartHeapPeak.
std::size_t PeakHeapBytes();

} // namespace ZEMRBench
