// Hostile and broken 3MF archives: each is refused with its reason, holding little memory.
#include <formats/ModelReaders.h>
#include <formats/ReadLimits.h>

#include "FormatsTestSupport.h"
#include "PeakMemory.h"
#include "ThreeMfFixtures.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <functional>
#include <string>

namespace {

using formats::ReadProblem;

constexpr std::uint64_t kMiB = 1 << 20;

// Raw deflate of size bytes of filler, packed from a small buffer over and over, so that a
// large inflated size costs no memory to make.
zipfixture::Entry Deflated(const std::string& name, const std::string& prefix, char filler,
                           std::uint64_t size, const std::string& suffix) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY), Z_OK);
    zipfixture::Entry entry;
    entry.name = name;
    entry.method = 8;
    entry.size = prefix.size() + size + suffix.size();
    const std::string block(kMiB, filler);
    std::string out(1 << 16, '\0');
    const auto pump = [&](const std::string& bytes, int flush) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
        z.avail_in = static_cast<uInt>(bytes.size());
        do {
            z.next_out = reinterpret_cast<Bytef*>(out.data());
            z.avail_out = static_cast<uInt>(out.size());
            deflate(&z, flush);
            entry.packed.append(out.data(), out.size() - z.avail_out);
        } while (z.avail_out == 0);
        entry.crc = static_cast<std::uint32_t>(crc32(entry.crc,
                                                     reinterpret_cast<const Bytef*>(bytes.data()),
                                                     static_cast<uInt>(bytes.size())));
    };
    pump(prefix, Z_NO_FLUSH);
    for (std::uint64_t left = size; left > 0;) {
        const std::uint64_t piece = std::min<std::uint64_t>(left, block.size());
        pump(piece == block.size() ? block : block.substr(0, piece), Z_NO_FLUSH);
        left -= piece;
    }
    pump(suffix, Z_FINISH);
    deflateEnd(&z);
    return entry;
}

// A 3MF whose model part is the entry given.
std::string WithModelEntry(const zipfixture::Entry& model) {
    return zipfixture::Archive({zipfixture::Stored("[Content_Types].xml", threemf::ContentTypes()),
                                zipfixture::Stored("_rels/.rels", threemf::Relationships()),
                                model});
}

const std::string kBoxModelStart = "<?xml version=\"1.0\"?>\n<model unit=\"millimeter\" "
                                   "xmlns=\"http://schemas.microsoft.com/3dmanufacturing/core/"
                                   "2015/02\"><resources>";
const std::string kBoxModelEnd = threemf::BoxObject(1, "", 0, 0, 0, 1, 1, 1) +
                                 "</resources><build>" + threemf::Item(1) + "</build></model>";

std::string Box(const std::string& transform = "") {
    return threemf::Model(threemf::BoxObject(1, "", 0, 0, 0, 1, 1, 1), threemf::Item(1, transform));
}

// Object 1 is a box; objects 2 to levels + 1 each hold the one before twice.
std::string Doubling(int levels) {
    std::string resources = threemf::BoxObject(1, "", 0, 0, 0, 1, 1, 1);
    for (int id = 2; id <= levels + 1; ++id) {
        resources +=
            threemf::ComponentsObject(id, {threemf::Component(id - 1), threemf::Component(id - 1)});
    }
    return threemf::Model(resources, threemf::Item(levels + 1));
}

// Objects 2 to length + 1 each hold the one before once.
std::string Chain(int length) {
    std::string resources = threemf::BoxObject(1, "", 0, 0, 0, 1, 1, 1);
    for (int id = 2; id <= length + 1; ++id) {
        resources += threemf::ComponentsObject(id, {threemf::Component(id - 1)});
    }
    return threemf::Model(resources, threemf::Item(length + 1));
}

std::string WithVertex(const std::string& coordinate) {
    std::string model = Box();
    const std::string first = "x=\"0.000000\"";
    model.replace(model.find(first), first.size(), "x=\"" + coordinate + "\"");
    return threemf::Archive(model);
}

struct AttackCase {
    const char* name;
    std::function<std::string()> archive;
    ReadProblem expected;
    const char* reason; // a piece of the reason
};

std::ostream& operator<<(std::ostream& out, const AttackCase& c) {
    return out << c.name;
}

const AttackCase kAttackCases[] = {
    {"PartInflatingFarBeyondItsPackedSize",
     [] {
         return WithModelEntry(
             Deflated("3D/3dmodel.model", kBoxModelStart, ' ', 256 * kMiB, kBoxModelEnd));
     },
     ReadProblem::PartTooLarge, "times its packed size"},
    {"PartInflatingBeyondTheSizeItStates",
     [] {
         zipfixture::Entry entry =
             Deflated("3D/3dmodel.model", kBoxModelStart, ' ', 256 * kMiB, kBoxModelEnd);
         entry.size = 4096; // small enough for the ratio
         return WithModelEntry(entry);
     },
     ReadProblem::PartTooLarge, "beyond the 4096 bytes"},
    {"PartStatingMoreThanTheLimit",
     [] {
         zipfixture::Entry entry = zipfixture::Stored("3D/3dmodel.model", Box());
         entry.size = formats::kMaxPartBytes + 1;
         return WithModelEntry(entry);
     },
     ReadProblem::PartTooLarge, "more than the limit"},
    {"PartFailingItsChecksum",
     [] {
         zipfixture::Entry entry = zipfixture::Stored("3D/3dmodel.model", Box());
         entry.crc ^= 1;
         return WithModelEntry(entry);
     },
     ReadProblem::DamagedPart, "3D/3dmodel.model"},
    {"OneTokenLongerThanTheLimit",
     [] {
         std::string model = Box();
         model.insert(model.find("<resources>"),
                      "<!--" + std::string(formats::kMaxTokenBytes + kMiB, 'c') + "-->");
         return threemf::Archive(model);
     },
     ReadProblem::MalformedXml, "token longer than"},
    {"EntityExpansion",
     [] {
         std::string model = Box();
         model.insert(model.find("<model"),
                      "<!DOCTYPE model [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;"
                      "&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>\n");
         model.insert(model.find("</model>"), "<metadata name=\"x\">&c;&c;&c;</metadata>");
         return threemf::Archive(model);
     },
     ReadProblem::DocumentType, "document type definition"},
    {"ExternalEntity",
     [] {
         std::string model = Box();
         model.insert(model.find("<model"), "<!DOCTYPE model SYSTEM \"file:///etc/passwd\">\n");
         return threemf::Archive(model);
     },
     ReadProblem::DocumentType, "document type definition"},
    {"DocumentTypeInTheRelationships",
     [] {
         std::string rels = threemf::Relationships();
         rels.insert(rels.find("<Relationships"), "<!DOCTYPE r [<!ENTITY x \"y\">]>");
         return zipfixture::Archive({zipfixture::Stored("_rels/.rels", rels),
                                     zipfixture::Stored("3D/3dmodel.model", Box())});
     },
     ReadProblem::DocumentType, "_rels/.rels"},
    {"UndefinedEntity",
     [] {
         std::string model = Box();
         model.insert(model.find("</model>"), "<metadata name=\"x\">&lol;</metadata>");
         return threemf::Archive(model);
     },
     ReadProblem::MalformedXml, "undefined entity"},
    {"ElementsNestedDeep",
     [] {
         std::string model = Box();
         std::string deep;
         for (int i = 0; i < 100; ++i) {
             deep += "<x>";
         }
         for (int i = 0; i < 100; ++i) {
             deep += "</x>";
         }
         model.insert(model.find("</model>"), deep);
         return threemf::Archive(model);
     },
     ReadProblem::MalformedXml, "nested deeper"},
    {"NotWellFormed", [] { return threemf::Archive("<model><resources></model>"); },
     ReadProblem::MalformedXml, "line 1"},
    {"TriangleNamingAVertexThatDoesNotExist",
     [] {
         std::string model = Box();
         model.replace(model.find("v3=\"3\""), 6, "v3=\"8\"");
         return threemf::Archive(model);
     },
     ReadProblem::VertexOutOfRange, "names vertex 8, but the object has 8 vertices"},
    {"CoordinateNotANumber", [] { return WithVertex("nan"); }, ReadProblem::BadCoordinate,
     "not finite"},
    {"CoordinateInfinite", [] { return WithVertex("-INF"); }, ReadProblem::BadCoordinate,
     "not finite"},
    {"CoordinateBeyondAFloat", [] { return WithVertex("1e50"); }, ReadProblem::BadCoordinate,
     "x = 1e50"},
    {"CoordinateHuge", [] { return WithVertex("3e9"); }, ReadProblem::BadCoordinate,
     "limit of 1e+09"},
    {"CoordinateNoNumber", [] { return WithVertex("1.5mm"); }, ReadProblem::MalformedValue,
     "\"1.5mm\" of x is no number"},
    {"TransformLeavingThePlatformFarBehind",
     [] { return threemf::Archive(Box("1e7 0 0 0 1e7 0 0 0 1e7 0 0 0")); },
     ReadProblem::BadCoordinate, "beyond the limit of 1e+06 mm"},
    {"TransformSingular", [] { return threemf::Archive(Box("1 0 0 2 0 0 0 0 1 0 0 0")); },
     ReadProblem::BadTransform, "singular"},
    {"TransformNotFinite", [] { return threemf::Archive(Box("1 0 0 0 nan 0 0 0 1 0 0 0")); },
     ReadProblem::BadTransform, "not 12 numbers"},
    {"TransformOverflowingTogether",
     [] {
         const std::string big = "1e200 0 0 0 1e200 0 0 0 1e200 0 0 0";
         const std::string resources = threemf::BoxObject(1, "", 0, 0, 0, 1, 1, 1) +
                                       threemf::ComponentsObject(2, {threemf::Component(1, big)});
         return threemf::Archive(threemf::Model(resources, threemf::Item(2, big)));
     },
     ReadProblem::BadTransform, "not finite together"},
    {"TransformOfElevenNumbers", [] { return threemf::Archive(Box("1 0 0 0 1 0 0 0 1 0 0")); },
     ReadProblem::BadTransform, "not 12 numbers"},
    {"ComponentCycle",
     [] {
         const std::string resources = threemf::ComponentsObject(1, {threemf::Component(2)}) +
                                       threemf::ComponentsObject(2, {threemf::Component(1)});
         return threemf::Archive(threemf::Model(resources, threemf::Item(1)));
     },
     ReadProblem::ComponentCycle, "made of itself"},
    {"ObjectMadeOfItself",
     [] {
         return threemf::Archive(threemf::Model(
             threemf::ComponentsObject(1, {threemf::Component(1)}), threemf::Item(1)));
     },
     ReadProblem::ComponentCycle, "object 1"},
    {"ComponentsDoublingThirtyTimes", [] { return threemf::Archive(Doubling(30)); },
     ReadProblem::TooManyFacets, "more than 50000000 facets"},
    {"ComponentsNestedDeeperThanTheLimit",
     [] { return threemf::Archive(Chain(formats::kMaxComponentDepth + 1)); },
     ReadProblem::ComponentsTooDeep, "deeper than 32"},
    {"ItemNamingNoObject",
     [] {
         return threemf::Archive(
             threemf::Model(threemf::BoxObject(1, "", 0, 0, 0, 1, 1, 1), threemf::Item(9)));
     },
     ReadProblem::UnknownObject, "names object 9"},
    {"ComponentNamingNoObject",
     [] {
         return threemf::Archive(threemf::Model(
             threemf::ComponentsObject(1, {threemf::Component(4)}), threemf::Item(1)));
     },
     ReadProblem::UnknownObject, "names object 4"},
    {"PathToAPartThatIsNotThere",
     [] {
         return threemf::Archive(
             threemf::Model(threemf::BoxObject(1, "", 0, 0, 0, 1, 1, 1),
                            "<item objectid=\"1\" p:path=\"/3D/Objects/gone.model\"/>"));
     },
     ReadProblem::UnknownObject, "3D/Objects/gone.model is not in the archive"},
    {"PathLeavingTheArchive",
     [] {
         return threemf::Archive(
             threemf::Model(threemf::BoxObject(1, "", 0, 0, 0, 1, 1, 1),
                            "<item objectid=\"1\" p:path=\"/3D/../../../etc/passwd\"/>"));
     },
     ReadProblem::PathLeavesArchive, "/3D/../../../etc/passwd"},
    {"StartPartLeavingTheArchive",
     [] {
         return zipfixture::Archive(
             {zipfixture::Stored("_rels/.rels", threemf::Relationships("../3dmodel.model")),
              zipfixture::Stored("3D/3dmodel.model", Box())});
     },
     ReadProblem::PathLeavesArchive, "outside the archive"},
    {"NoRelationshipsPart",
     [] { return zipfixture::Archive({zipfixture::Stored("3D/3dmodel.model", Box())}); },
     ReadProblem::MissingStartPart, "no _rels/.rels"},
    {"RelationshipsWithoutAModel",
     [] {
         std::string rels = threemf::Relationships();
         rels.replace(rels.find("2013/01/3dmodel"), 15, "2013/01/thumbnail");
         return zipfixture::Archive({zipfixture::Stored("_rels/.rels", rels),
                                     zipfixture::Stored("3D/3dmodel.model", Box())});
     },
     ReadProblem::MissingStartPart, "names no 3D model"},
    {"StartPartNotInTheArchive",
     [] {
         return zipfixture::Archive(
             {zipfixture::Stored("_rels/.rels", threemf::Relationships("/3D/other.model")),
              zipfixture::Stored("3D/3dmodel.model", Box())});
     },
     ReadProblem::MissingStartPart, "3D/other.model is not in the archive"},
    {"NotAnArchive", [] { return std::string("solid x\nendsolid x\n"); }, ReadProblem::NotAnArchive,
     "not a readable ZIP archive"},
    {"TruncatedArchive",
     [] {
         const std::string archive = threemf::Archive(Box());
         return archive.substr(0, archive.size() / 2);
     },
     ReadProblem::NotAnArchive, "not a readable ZIP archive"},
    {"UnknownUnit",
     [] {
         return threemf::Archive(threemf::Model(threemf::BoxObject(1, "", 0, 0, 0, 1, 1, 1),
                                                threemf::Item(1), "furlong"));
     },
     ReadProblem::UnknownUnit, "\"furlong\""},
    {"NoBuildItem",
     [] {
         return threemf::Archive(threemf::Model(threemf::BoxObject(1, "", 0, 0, 0, 1, 1, 1), ""));
     },
     ReadProblem::NoModel, "no build item"},
    {"ObjectWithoutId",
     [] { return threemf::Archive(threemf::Model("<object><mesh/></object>", threemf::Item(1))); },
     ReadProblem::MalformedValue, "no id"},
    {"TwoObjectsOfOneId",
     [] {
         return threemf::Archive(threemf::Model(threemf::BoxObject(1, "", 0, 0, 0, 1, 1, 1) +
                                                    threemf::BoxObject(1, "", 0, 0, 0, 2, 2, 2),
                                                threemf::Item(1)));
     },
     ReadProblem::MalformedValue, "two objects have the id 1"},
    {"RootIsNoModel", [] { return threemf::Archive("<?xml version=\"1.0\"?><svg/>"); },
     ReadProblem::MalformedXml, "not a 3MF model"},
};

class Read3mfAttackTest : public testing::TestWithParam<AttackCase> {};

TEST_P(Read3mfAttackTest, IsRefusedWithItsReasonInLittleMemory) {
    const std::string archive = GetParam().archive();
    const PeakMemory peak;
    const formats::ModelFileRead read = formats::ReadModelBytes(
        archive, formats::ModelFormat::ThreeMf, "attack.3mf", formatstest::kBed);
    // What the read held beyond the archive's own bytes: a few buffers, never an inflated part.
    EXPECT_LT(peak.GrowthBytes(), 48 * kMiB);
    EXPECT_EQ(read.problem, GetParam().expected) << read.why;
    EXPECT_NE(read.why.find(GetParam().reason), std::string::npos) << read.why;
    EXPECT_TRUE(read.models.empty());
}

INSTANTIATE_TEST_SUITE_P(Archives, Read3mfAttackTest, testing::ValuesIn(kAttackCases));

TEST(Read3mfLimits, APartJustWithinTheRatioAndTheDepthIsRead) {
    // 32 levels of components, and a model padded to inflate 100 times its packed size.
    const formats::ModelFileRead chain =
        formats::ReadModelBytes(threemf::Archive(Chain(formats::kMaxComponentDepth)),
                                formats::ModelFormat::ThreeMf, "chain.3mf", formatstest::kBed);
    ASSERT_TRUE(chain.Ok()) << chain.why;
    EXPECT_EQ(chain.models[0].facets.size(), 12U);
    const formats::ModelFileRead doubled =
        formats::ReadModelBytes(threemf::Archive(Doubling(10)), formats::ModelFormat::ThreeMf,
                                "doubled.3mf", formatstest::kBed);
    ASSERT_TRUE(doubled.Ok()) << doubled.why;
    EXPECT_EQ(doubled.models[0].facets.size(), 12U << 10);
}

TEST(Read3mfLimits, ComponentsOfNoFacetsDoubledThirtyTimesAddNothing) {
    // Object 2 has an empty mesh; objects 3 to 32 each hold the one before twice, 2^30 times
    // nothing in all, beside the box of object 1.
    std::string resources = threemf::BoxObject(1, "", 0, 0, 0, 1, 1, 1) +
                            "  <object id=\"2\" type=\"model\"><mesh><vertices/><triangles/>"
                            "</mesh></object>\n";
    for (int id = 3; id <= 32; ++id) {
        resources +=
            threemf::ComponentsObject(id, {threemf::Component(id - 1), threemf::Component(id - 1)});
    }
    resources += threemf::ComponentsObject(33, {threemf::Component(1), threemf::Component(32)});
    const formats::ModelFileRead read =
        formats::ReadModelBytes(threemf::Archive(threemf::Model(resources, threemf::Item(33))),
                                formats::ModelFormat::ThreeMf, "empty.3mf", formatstest::kBed);
    ASSERT_TRUE(read.Ok()) << read.why;
    EXPECT_EQ(read.models[0].facets.size(), 12U);
}

TEST(Read3mfLimits, AnObjectOfManyVerticesRepeatedCostsOnlyItsFacets) {
    // One triangle among 100,000 vertices, doubled 18 times: 2^18 facets, each of them placed
    // without going over the vertices again.
    std::string resources = "  <object id=\"1\" type=\"model\"><mesh><vertices>\n";
    for (int i = 0; i < 100000; ++i) {
        resources += "<vertex x=\"" + std::to_string(i % 100) + "\" y=\"" +
                     std::to_string(i / 100) + "\" z=\"0\"/>\n";
    }
    resources += "</vertices><triangles><triangle v1=\"0\" v2=\"1\" v3=\"100\"/></triangles>"
                 "</mesh></object>\n";
    for (int id = 2; id <= 19; ++id) {
        resources +=
            threemf::ComponentsObject(id, {threemf::Component(id - 1), threemf::Component(id - 1)});
    }
    const formats::ModelFileRead read =
        formats::ReadModelBytes(threemf::Archive(threemf::Model(resources, threemf::Item(19))),
                                formats::ModelFormat::ThreeMf, "sparse.3mf", formatstest::kBed);
    ASSERT_TRUE(read.Ok()) << read.why;
    EXPECT_EQ(read.models[0].facets.size(), 1U << 18);
}

TEST(Read3mfLimits, MemoryStaysWithinAFewTimesTheMesh) {
    // 100,000 facets in 50,000 vertices: the facets read are 9.6 MB.
    std::string mesh = "<object id=\"1\"><mesh><vertices>\n";
    const int columns = 250;
    const int rows = 200;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            mesh += "<vertex x=\"" + std::to_string(x * 0.3) + "\" y=\"" + std::to_string(y * 0.3) +
                    "\" z=\"" + std::to_string((x * y) % 7 * 0.1) + "\"/>\n";
        }
    }
    mesh += "</vertices><triangles>\n";
    std::size_t triangles = 0;
    for (int y = 0; y + 1 < rows; ++y) {
        for (int x = 0; x + 1 < columns; ++x) {
            const int a = y * columns + x;
            mesh += "<triangle v1=\"" + std::to_string(a) + "\" v2=\"" + std::to_string(a + 1) +
                    "\" v3=\"" + std::to_string(a + columns) + "\"/>\n<triangle v1=\"" +
                    std::to_string(a + 1) + "\" v2=\"" + std::to_string(a + columns + 1) +
                    "\" v3=\"" + std::to_string(a + columns) + "\"/>\n";
            triangles += 2;
        }
    }
    mesh += "</triangles></mesh></object>\n";
    const std::string archive = threemf::Archive(threemf::Model(mesh, threemf::Item(1)));
    const PeakMemory peak;
    const formats::ModelFileRead read = formats::ReadModelBytes(
        archive, formats::ModelFormat::ThreeMf, "grid.3mf", formatstest::kBed);
    ASSERT_TRUE(read.Ok()) << read.why;
    ASSERT_EQ(read.models[0].facets.size(), triangles);
    const std::uint64_t meshBytes = triangles * sizeof(Triangle);
    EXPECT_LT(peak.GrowthBytes(), 3 * meshBytes) << "the mesh holds " << meshBytes << " bytes";
}

} // namespace
