#include "Commands.h"
#include "JsonWriter.h"
#include "ModelFiles.h"
#include "Progress.h"

#include <geometry/ZEMRGePrint.h>

#include <cstdio>
#include <string>
#include <vector>

namespace zemrcli {

namespace {

struct FileFacts {
    std::string path;
    std::string format;
    std::size_t facets = 0;
    ZEMRGePoint3d min, max;
    FootprintBox footprint;
};

} // namespace

int RunInfo(ArgumentCursor& args) {
    bool json = false;
    std::vector<std::string> files;
    while (!args.AtEnd()) {
        const std::string& arg = args.Take();
        if (arg == "--json") {
            json = true;
        } else if (IsOption(arg)) {
            args.Fail("unknown option '" + arg + "' (see zemr info --help)");
        } else if (arg.empty()) {
            args.Fail("empty file name");
        } else {
            files.push_back(arg);
        }
    }
    if (files.empty()) {
        args.Fail("no STL file given (see zemr info --help)");
    }

    std::vector<FileFacts> facts;
    Progress progress;
    for (std::size_t i = 0; i < files.size(); ++i) {
        progress.Step("reading " + files[i], static_cast<int>(i + 1),
                      static_cast<int>(files.size()));
        ZEMRGePrint mesh;
        LoadModelFile(args.Command(), files[i], mesh);
        FileFacts f;
        f.path = files[i];
        f.facets = mesh.GetGePrint().size();
        f.format = StlFormatOf(files[i], f.facets);
        mesh.GetMinMaxPoint(f.min, f.max);
        f.footprint = SmallestFootprint(mesh);
        facts.push_back(f);
    }
    progress.Done();

    if (json) {
        JsonWriter out;
        out.BeginObject().Key("files").BeginArray();
        for (const FileFacts& f : facts) {
            out.BeginObject();
            out.Key("path").String(f.path);
            out.Key("format").String(f.format);
            out.Key("facets").Integer(static_cast<long long>(f.facets));
            out.Key("min");
            WritePoint(out, f.min);
            out.Key("max");
            WritePoint(out, f.max);
            out.Key("extent");
            WritePoint(out, ZEMRGePoint3d(f.max.x - f.min.x, f.max.y - f.min.y, f.max.z - f.min.z));
            out.Key("footprint").BeginObject();
            out.Key("width").Number(f.footprint.width);
            out.Key("depth").Number(f.footprint.depth);
            out.Key("angle").Number(f.footprint.angle);
            out.EndObject();
            out.EndObject();
        }
        out.EndArray().EndObject();
        std::printf("%s\n", out.Text().c_str());
        return kExitSuccess;
    }
    for (const FileFacts& f : facts) {
        std::printf("%s\n", f.path.c_str());
        std::printf("  format     %s\n", f.format.c_str());
        std::printf("  facets     %zu\n", f.facets);
        std::printf("  bounds     (%.3f, %.3f, %.3f) to (%.3f, %.3f, %.3f)\n", f.min.x, f.min.y,
                    f.min.z, f.max.x, f.max.y, f.max.z);
        std::printf("  extent     %.3f x %.3f x %.3f\n", f.max.x - f.min.x, f.max.y - f.min.y,
                    f.max.z - f.min.z);
        std::printf("  footprint  %.3f x %.3f at %.1f degrees\n", f.footprint.width,
                    f.footprint.depth, f.footprint.angle);
    }
    return kExitSuccess;
}

} // namespace zemrcli
