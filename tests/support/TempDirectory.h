/*
 * Gives a test its own directory and small helpers to write and read files as raw bytes. The
 * constructor creates it and the destructor deletes it, so paths from File() are of use only while
 * the object lives.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

// A fresh directory under the system's temporary directory, removed with its content.
class TempDirectory {
public:
    explicit TempDirectory(const std::string& prefix = "zemr-test-") {
        std::random_device random;
        const auto base = std::filesystem::temp_directory_path();
        // create_directory returns false for a name already taken, so another is tried; other
        // failures throw.
        do {
            m_path = base / (prefix + std::to_string(random()) + std::to_string(random()));
        } while (!std::filesystem::create_directory(m_path));
    }
    ~TempDirectory() {
        // The error code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

    std::string File(const std::string& name) const { return (m_path / name).string(); }

    static void Write(const std::string& path, const std::string& bytes) {
        // The temporary stream closes at the end of this statement, so the bytes can be read back
        // at once.
        std::ofstream(path, std::ios::binary) << bytes;
    }

    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path m_path;
};
