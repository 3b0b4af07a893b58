#pragma once

#include <string>
#include <vector>

// Splits a command line the way CommandLineToArgvW does. The program name
// (first element) runs to the next '"' when it starts with one, else to the
// first space or tab; backslashes and quotes inside it are plain characters. In later arguments
// 2n backslashes before '"' give n backslashes and the quote opens or closes
// a quoted part, 2n+1 give n backslashes and a literal '"', other backslashes
// stand as they are, and "" inside a quoted part is a literal '"'.
inline std::vector<std::u16string> SplitWindowsCommandLine(const std::u16string& line) {
    std::vector<std::u16string> args;
    std::size_t i = 0;
    const std::size_t n = line.size();
    auto isBlank = [](char16_t c) { return c == u' ' || c == u'\t'; };

    std::u16string program;
    if (n > 0 && line[0] == u'"') {
        i = 1;
        while (i < n && line[i] != u'"') {
            program += line[i++];
        }
        if (i < n) {
            ++i;
        }
    } else {
        while (i < n && !isBlank(line[i])) {
            program += line[i++];
        }
    }
    args.push_back(program);

    while (true) {
        while (i < n && isBlank(line[i])) {
            ++i;
        }
        if (i >= n) {
            break;
        }
        std::u16string arg;
        bool quoted = false;
        while (i < n && (quoted || !isBlank(line[i]))) {
            if (line[i] == u'\\') {
                std::size_t count = 0;
                while (i < n && line[i] == u'\\') {
                    ++count;
                    ++i;
                }
                if (i < n && line[i] == u'"') {
                    arg.append(count / 2, u'\\');
                    if (count % 2 == 1) {
                        arg += u'"';
                        ++i;
                    }
                } else {
                    arg.append(count, u'\\');
                }
                continue;
            }
            if (line[i] == u'"') {
                if (quoted && i + 1 < n && line[i + 1] == u'"') {
                    arg += u'"';
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            arg += line[i];
            ++i;
        }
        args.push_back(arg);
    }
    return args;
}
