// Stand-in for the slicer's interpreter: writes the arguments it was given
// (after its own name), one per line, to a file beside itself named after
// the program with ".args" appended, and exits with status 0.
#include <platform/CodePage.h>
#include <platform/Module.h>

#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const CString self = platform::ProgramFilePath();
    const int size = platform::WideToAnsi(self.GetString(), self.GetLength(), nullptr, 0);
    std::vector<char> narrow(static_cast<std::size_t>(size) + 1, '\0');
    platform::WideToAnsi(self.GetString(), self.GetLength(), narrow.data(), size);
    std::ofstream out(std::string(narrow.data()) + ".args", std::ios::binary);
    for (int i = 1; i < argc; ++i) {
        out << argv[i] << '\n';
    }
    return out.flush() ? 0 : 1;
}
