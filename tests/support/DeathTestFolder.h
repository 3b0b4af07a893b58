#pragma once

#include "ScopedEnvironment.h"
#include "TempDirectory.h"

#include <cstdlib>
#include <filesystem>
#include <optional>

// The folder a death test works in, shared with its child: the test makes it and names it
// in an environment variable, where the child, which on Windows runs the test from its
// start again, finds it. The folder and the variable go at the end of the test.
class DeathTestFolder {
public:
    explicit DeathTestFolder(const char* variable) {
        if (const char* given = std::getenv(variable); given != nullptr) {
            m_path = given;
        } else {
            m_path = m_made.emplace().Path();
            m_environment.Set(variable, m_path.string());
        }
    }
    DeathTestFolder(const DeathTestFolder&) = delete;
    DeathTestFolder& operator=(const DeathTestFolder&) = delete;

    // True in the test itself, which made the folder; false in the child.
    bool Made() const { return m_made.has_value(); }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::optional<TempDirectory> m_made;
    ScopedEnvironment m_environment;
    std::filesystem::path m_path;
};
