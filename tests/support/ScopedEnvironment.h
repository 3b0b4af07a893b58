#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Sets or removes environment variables of this process (and so of the programs it
// starts) for one scope; the earlier values come back at its end.
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ~ScopedEnvironment() {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            Put(it->first, it->second);
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    // value std::nullopt removes the variable.
    ScopedEnvironment& Set(const std::string& name, std::optional<std::string> value) {
        const char* old = std::getenv(name.c_str());
        m_saved.emplace_back(name, old == nullptr ? std::nullopt : std::optional<std::string>(old));
        Put(name, value);
        return *this;
    }

private:
    static void Put(const std::string& name, const std::optional<std::string>& value) {
#ifdef _WIN32
        _putenv_s(name.c_str(), value ? value->c_str() : "");
#else
        if (value) {
            setenv(name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
#endif
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};
