/*
 * Gives a fuzzer a scratch file in the temporary directory: FuzzFilePath fixes its path and
 * WriteFuzzFile replaces its content with the current input.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

// One scratch file per fuzzing process, rewritten with every input.
inline const std::string& FuzzFilePath(const char* name) {
    // Built on the first call only, so a different name passed later has no effect.
    static const std::string path =
        (std::filesystem::temp_directory_path() /
         (std::string(name) + "-" + std::to_string(std::random_device()())))
            .string();
    return path;
}

inline bool WriteFuzzFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(data, 1, size, file) == size;
    // Closing comes first so that the file is closed even after a short write; buffered bytes may
    // also fail only at this point.
    return std::fclose(file) == 0 && written;
}
