// zemr gcode on a 1,000,000-line file of slicer-like G-code, against reading
// the same file's lines (std::getline), measured in the same run. Counters:
//   ratio_to_reading   reading the file into machine packets / reading its lines
//   ratio_one_parser   the same with one thread parsing / reading its lines
//   ratio_with_output  the same plus printing the packets as hex (to the null
//                      device) / reading its lines
#include <cli/GcodeReader.h>

#include <common/ZEMRMachineControl.h>

#include <benchmark/benchmark.h>
#include <support/ScratchFolder.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>

namespace {

constexpr int kLines = 1000000;
constexpr int kLinesPerLayer = 2000;

#ifdef _WIN32
constexpr const char* kNullDevice = "NUL";
#else
constexpr const char* kNullDevice = "/dev/null";
#endif

using ZEMRBench::Clock;
using ZEMRBench::SecondsSince;

// A file as a slicer writes it: mostly extruding moves, with travel moves,
// retractions, comments and commands the machine does not know between them.
struct GcodeFile {
    ZEMRBench::ScratchFolder folder{"zemr-gcode-bench"};
    std::string path = folder.File("bench.gcode");

    GcodeFile() {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        std::mt19937 random(7);
        std::uniform_real_distribution<double> coordinate(20.0, 180.0);
        double e = 0.0;
        for (int line = 0; line < kLines; ++line) {
            const int inLayer = line % kLinesPerLayer;
            const int layer = line / kLinesPerLayer;
            if (inLayer == 0) {
                std::fprintf(file, ";LAYER_CHANGE\n");
            } else if (inLayer == 1) {
                std::fprintf(file, ";Z:%.1f\n", 0.3 * (layer + 1));
            } else if (inLayer == 2) {
                std::fprintf(file, "G1 Z%.1f F7800\n", 0.3 * (layer + 1));
            } else if (inLayer == 3) {
                std::fprintf(file, "M73 P%d R%d\n", layer * 100 / (kLines / kLinesPerLayer),
                             500 - layer);
            } else if (inLayer % 50 == 0) {
                std::fprintf(file, ";TYPE:Perimeter\n;WIDTH:0.45\n");
                ++line;
            } else if (inLayer % 50 == 1) {
                std::fprintf(file, "G1 E-.8 F2100\n");
            } else if (inLayer % 50 == 2) {
                std::fprintf(file, "G1 X%.3f Y%.3f F7800\n", coordinate(random),
                             coordinate(random));
            } else if (inLayer % 50 == 3) {
                std::fprintf(file, "G1 E.8 F2100\nM204 S800\n");
                ++line;
            } else {
                e += 0.04;
                std::fprintf(file, "G1 X%.3f Y%.3f E%.5f\n", coordinate(random), coordinate(random),
                             e);
            }
        }
        std::fclose(file);
    }
};

const GcodeFile& File() {
    static const GcodeFile file;
    return file;
}

double TimeReadingLines(const std::string& path) {
    const auto start = Clock::now();
    std::ifstream in(path, std::ios::binary);
    std::string line;
    std::size_t lines = 0;
    std::size_t bytes = 0;
    while (std::getline(in, line)) {
        ++lines;
        bytes += line.size();
    }
    benchmark::DoNotOptimize(lines);
    benchmark::DoNotOptimize(bytes);
    return SecondsSince(start);
}

double TimeQueueing(const std::string& path, bool print,
                    unsigned parsers = zemrcli::DefaultGcodeParsers()) {
    ZEMRMachineControl* control = ZEMRMachineControl::GetMachineControl();
    control->ClearQueue();
    const auto start = Clock::now();
    std::ifstream in(path, std::ios::binary);
    const zemrcli::GcodeCounts counts = zemrcli::QueueGcode(in, parsers);
    benchmark::DoNotOptimize(counts);
    if (print) {
        std::FILE* out = std::fopen(kNullDevice, "wb");
        zemrcli::WritePacketsAsHex(out, control->GetQueue());
        std::fclose(out);
    }
    const double seconds = SecondsSince(start);
    control->ClearQueue();
    return seconds;
}

void GcodeAgainstReadingLines(benchmark::State& state) {
    const auto& path = File().path;
    double reading = 0;
    double queueing = 0;
    double oneParser = 0;
    double printing = 0;
    for (auto _ : state) {
        reading += TimeReadingLines(path);
        queueing += TimeQueueing(path, false);
        oneParser += TimeQueueing(path, false, 1);
        printing += TimeQueueing(path, true);
    }
    state.counters["ratio_to_reading"] = queueing / reading;
    state.counters["ratio_one_parser"] = oneParser / reading;
    state.counters["parsers"] = zemrcli::DefaultGcodeParsers();
    state.counters["ratio_with_output"] = printing / reading;
    state.counters["reading_s"] = reading / static_cast<double>(state.iterations());
    state.counters["lines"] = kLines;
}

} // namespace

BENCHMARK(GcodeAgainstReadingLines)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
