#include "ArrangementSets.h"
#include "ModelFixture.h"
#include "NestingSets.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using flatpiece::Piece;
using flatpiece::Polygon;

// A frame of side outer around a square opening, cut at its corners into four trapezoids
// that share their corners: a mesh whose outline is found exactly.
Piece MitredFrame(double outer, double opening) {
    const double w = (outer - opening) / 2;
    const flatpiece::Point o[4] = {{0, 0}, {outer, 0}, {outer, outer}, {0, outer}};
    const flatpiece::Point i[4] = {{w, w}, {outer - w, w}, {outer - w, outer - w}, {w, outer - w}};
    Piece frame;
    for (int k = 0; k < 4; ++k) {
        frame.parts.push_back({o[k], o[(k + 1) % 4], i[(k + 1) % 4], i[k]});
    }
    return frame;
}

class NestingTest : public ModelFixture {
protected:
    // Adds the pieces as 5 mm prisms, each where it was drawn.
    std::vector<testentity::RecordingPrint*> AddPieces(const std::vector<Piece>& pieces) {
        std::vector<testentity::RecordingPrint*> prints;
        for (const Piece& piece : pieces) {
            auto print = std::make_unique<testentity::RecordingPrint>();
            print->SetPrint(flatpiece::Prism(piece, 5.0));
            prints.push_back(print.get());
            db->AddEntity(std::move(print));
            m_pieces.push_back(piece);
        }
        return prints;
    }

    // The parts of piece i where its print now stands.
    std::vector<Polygon> PartsOf(std::size_t i, testentity::RecordingPrint* print) const {
        return flatpiece::PartsAsPlaced(m_pieces[i], print->GetPrint());
    }

    // Every model on Z = 0; no two of those sharing a plate closer than the spacing (their
    // real outlines, not their hulls).
    void ExpectApart(const std::vector<testentity::RecordingPrint*>& prints,
                     const std::map<int, int>& plates = {}) {
        std::vector<std::vector<Polygon>> parts;
        for (std::size_t i = 0; i < prints.size(); ++i) {
            ZEMRGePoint3d lo;
            ZEMRGePoint3d hi;
            prints[i]->GetMinMaxPoint(lo, hi);
            EXPECT_NEAR(lo.z, 0.0, 1e-9) << "model " << i;
            parts.push_back(PartsOf(i, prints[i]));
            for (std::size_t j = 0; j < i; ++j) {
                const auto plate = [&plates](testentity::RecordingPrint* p) {
                    const auto found = plates.find(p->GetEventId());
                    return found == plates.end() ? 1 : found->second;
                };
                if (plate(prints[i]) != plate(prints[j])) {
                    continue;
                }
                EXPECT_GE(flatpiece::Gap(parts[i], parts[j]), spacing - 1e-6)
                    << "models " << j << " and " << i;
            }
        }
    }

    // The pieces' own area over the area of the box of those on the platform.
    double Density(const std::vector<testentity::RecordingPrint*>& prints) const {
        return nesting::Density(m_pieces, prints);
    }

    // The footprints of the pieces' hulls where they stand: what the packer of hulls packs.
    std::map<int, ZEMRGeFootprint>
    HullFootprints(const std::vector<testentity::RecordingPrint*>& prints) const {
        std::map<int, ZEMRGeFootprint> hulls;
        for (testentity::RecordingPrint* print : prints) {
            const std::vector<ZEMRGePoint2d> hull =
                ZEMRCAD::FootprintHull(print->GetPrint().GetGePrint());
            hulls.emplace(print->GetEventId(), ZEMRGeFootprint(flatpiece::Prism({{hull}}, 5.0)));
        }
        return hulls;
    }

    const ZEMRPlatformSize platform = ZEMDBEntityDatabase::GetPlatformSize();
    const double spacing = CPrintEntityAutoLayout::kModelSpacing;
    std::vector<Piece> m_pieces;
};

struct FrameCase {
    const char* name;
    Piece frame;
};

class FrameOpening : public NestingTest, public testing::WithParamInterface<FrameCase> {};

TEST_P(FrameOpening, TakesFourCubesThatFitThere) {
    std::vector<Piece> pieces = {GetParam().frame};
    for (int i = 0; i < 4; ++i) {
        pieces.push_back(flatpiece::Rectangle(30, 30, 200.0 + 40 * i, 0));
    }
    const std::vector<testentity::RecordingPrint*> prints = AddPieces(pieces);
    CPrintEntityAutoLayout layout;

    layout.AutoLayout();

    ExpectApart(prints);
    ZEMRGePoint3d lo;
    ZEMRGePoint3d hi;
    prints[0]->GetMinMaxPoint(lo, hi);
    EXPECT_NEAR(hi.x - lo.x, 120, 1e-6);
    for (std::size_t i = 1; i < prints.size(); ++i) {
        EXPECT_EQ(prints[i]->IsInPlatform(), 1) << "cube " << i;
        ZEMRGePoint3d cubeLo;
        ZEMRGePoint3d cubeHi;
        prints[i]->GetMinMaxPoint(cubeLo, cubeHi);
        // Within the opening, the spacing from its walls.
        EXPECT_GE(cubeLo.x, lo.x + 10 + spacing - 1e-6) << "cube " << i;
        EXPECT_GE(cubeLo.y, lo.y + 10 + spacing - 1e-6) << "cube " << i;
        EXPECT_LE(cubeHi.x, hi.x - 10 - spacing + 1e-6) << "cube " << i;
        EXPECT_LE(cubeHi.y, hi.y - 10 - spacing + 1e-6) << "cube " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Frames, FrameOpening,
    testing::Values(FrameCase{"MitredCorners", MitredFrame(120, 100)},
                    FrameCase{"BarsMeetingMidway", flatpiece::Frame(120, 100)}),
    [](const testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

// Printed parts with notches and openings, for the 200 mm platform.
std::vector<Piece> Brackets() {
    std::vector<Piece> parts;
    for (int i = 0; i < 2; ++i) {
        parts.push_back(MitredFrame(70, 46));
        parts.push_back(flatpiece::Ring(56, 36));
        parts.push_back(flatpiece::L(50, 40, 10));
        parts.push_back(flatpiece::U(44, 30, 8));
    }
    for (int i = 0; i < 4; ++i) {
        parts.push_back(flatpiece::Rectangle(18, 12));
        parts.push_back(flatpiece::Disc(16, 24));
    }
    return parts;
}

TEST_F(NestingTest, PartsWithNotchesAndOpeningsPackDenserThanTheirHulls) {
    const std::vector<testentity::RecordingPrint*> prints = AddPieces(Brackets());
    CPrintEntityAutoLayout().AutoLayout(HullFootprints(prints));
    for (testentity::RecordingPrint* print : prints) {
        ASSERT_EQ(print->IsInPlatform(), 1) << "the hulls fit on the platform";
    }
    const double hulls = Density(prints);

    CPrintEntityAutoLayout().AutoLayout();

    ExpectApart(prints);
    for (testentity::RecordingPrint* print : prints) {
        EXPECT_EQ(print->IsInPlatform(), 1);
    }
    EXPECT_GT(Density(prints), hulls * 1.1);
}

TEST_F(NestingTest, SameInputGivesTheSamePlacesEveryTime) {
    std::vector<std::vector<double>> runs;
    for (int run = 0; run < 2; ++run) {
        db->RemoveAll();
        m_pieces.clear();
        const std::vector<testentity::RecordingPrint*> prints = AddPieces(Brackets());
        CPrintEntityAutoLayout().AutoLayout();
        runs.push_back(Places(prints));
    }
    EXPECT_EQ(runs[0], runs[1]);
}

TEST_F(NestingTest, SearchNeverLeavesAWorsePileThanItStartsFrom) {
    CPrintEntityAutoLayout layout;
    ASSERT_EQ(layout.GetSearchSteps(), std::uint64_t{CPrintEntityAutoLayout::kDefaultSearchSteps});
    std::vector<double> densities;
    for (const std::uint64_t steps : {std::uint64_t{0}, std::uint64_t{2000000},
                                      std::uint64_t{CPrintEntityAutoLayout::kDefaultSearchSteps}}) {
        db->RemoveAll();
        m_pieces.clear();
        const std::vector<testentity::RecordingPrint*> prints = AddPieces(Brackets());
        layout.SetSearchSteps(steps);
        const CPrintEntityAutoLayout copy(layout);
        EXPECT_EQ(copy.GetSearchSteps(), steps);

        layout.AutoLayout();

        ExpectApart(prints);
        densities.push_back(Density(prints));
    }
    EXPECT_GE(densities[1], densities[0]);
    EXPECT_GE(densities[2], densities[1]);
    EXPECT_GT(densities[2], densities[0]) << "the search finds a smaller pile of these";
}

class PlatesTest : public NestingTest {
protected:
    // How many models each plate holds.
    static std::map<int, int> Counts(const std::map<int, int>& plates) {
        std::map<int, int> counts;
        for (const auto& [id, plate] : plates) {
            ++counts[plate];
        }
        return counts;
    }
};

TEST_F(PlatesTest, ThirtyCubesFillFourPlatesInTurn) {
    std::vector<Piece> cubes;
    for (int i = 0; i < 30; ++i) {
        cubes.push_back(flatpiece::Rectangle(50, 50, i * 7.0, i * 3.0));
    }
    const std::vector<testentity::RecordingPrint*> prints = AddPieces(cubes);
    CPrintEntityAutoLayout layout;

    const std::map<int, int> plates = layout.AutoLayoutOnPlates();

    ASSERT_EQ(plates.size(), 30u);
    const std::map<int, int> counts = Counts(plates);
    EXPECT_EQ(counts, (std::map<int, int>{{1, 9}, {2, 9}, {3, 9}, {4, 3}}));
    ExpectApart(prints, plates);
    for (testentity::RecordingPrint* print : prints) {
        EXPECT_EQ(print->IsInPlatform(), 1) << "each plate in the platform's coordinates";
    }
}

TEST_F(PlatesTest, ModelThatFitsNoEmptyPlateStandsBesideOnNone) {
    const std::vector<testentity::RecordingPrint*> prints = AddPieces(
        {flatpiece::Rectangle(300, 20), flatpiece::Rectangle(30, 30), flatpiece::L(60, 40, 10)});
    CPrintEntityAutoLayout layout;

    const std::map<int, int> plates = layout.AutoLayoutOnPlates();

    EXPECT_EQ(plates.at(prints[0]->GetEventId()), CPrintEntityAutoLayout::kNoPlate);
    EXPECT_EQ(plates.at(prints[1]->GetEventId()), 1);
    EXPECT_EQ(plates.at(prints[2]->GetEventId()), 1);
    EXPECT_EQ(prints[0]->IsInPlatform(), 0);
    ZEMRGePoint3d lo;
    ZEMRGePoint3d hi;
    prints[0]->GetMinMaxPoint(lo, hi);
    EXPECT_GT(lo.x, platform.width / 2);
    EXPECT_EQ(prints[1]->IsInPlatform(), 1);
    EXPECT_EQ(prints[2]->IsInPlatform(), 1);
}

TEST_F(PlatesTest, FortyCopiesOfABracketFillThePlatesInTurn) {
    const std::vector<testentity::RecordingPrint*> prints =
        AddPieces(std::vector<Piece>(40, flatpiece::L(60, 45, 12)));
    CPrintEntityAutoLayout layout;

    const std::map<int, int> plates = layout.AutoLayoutOnPlates();

    const std::map<int, int> counts = Counts(plates);
    ASSERT_GE(counts.size(), 2u);
    EXPECT_EQ(counts.count(CPrintEntityAutoLayout::kNoPlate), 0u);
    // Every plate but the last as full as the first; the last holds the rest.
    const int first = counts.begin()->second;
    for (auto it = counts.begin(); std::next(it) != counts.end(); ++it) {
        EXPECT_EQ(it->second, first) << "plate " << it->first;
    }
    EXPECT_LE(counts.rbegin()->second, first);
    ExpectApart(prints, plates);
}

TEST_F(PlatesTest, SingleModelGoesOnPlateOneAndNoModelOnNone) {
    CPrintEntityAutoLayout layout;
    EXPECT_TRUE(layout.AutoLayoutOnPlates().empty());

    const std::vector<testentity::RecordingPrint*> prints =
        AddPieces({flatpiece::Rectangle(40, 20, 130, 150)});
    const std::map<int, int> plates = layout.AutoLayoutOnPlates();

    EXPECT_EQ(plates, (std::map<int, int>{{prints[0]->GetEventId(), 1}}));
    EXPECT_EQ(prints[0]->IsInPlatform(), 1);
    ZEMRGePoint3d lo;
    ZEMRGePoint3d hi;
    prints[0]->GetMinMaxPoint(lo, hi);
    EXPECT_NEAR((lo.x + hi.x) / 2, 0.0, 1e-9);
    EXPECT_NEAR((lo.y + hi.y) / 2, 0.0, 1e-9);
}

TEST_F(PlatesTest, KnownFootprintsGiveTheSamePlatesAsMeasuredOnes) {
    std::vector<std::vector<int>> runs;
    std::vector<std::vector<double>> places;
    for (const bool known : {false, true}) {
        db->RemoveAll();
        m_pieces.clear();
        std::vector<Piece> pieces = Brackets();
        const std::vector<Piece> again = pieces;
        pieces.insert(pieces.end(), again.begin(), again.end());
        const std::vector<testentity::RecordingPrint*> prints = AddPieces(pieces);
        std::map<int, ZEMRGeFootprint> footprints;
        for (testentity::RecordingPrint* print : prints) {
            footprints.emplace(print->GetEventId(), ZEMRGeFootprint(print->GetPrint()));
        }
        CPrintEntityAutoLayout layout;
        const std::map<int, int> plates =
            known ? layout.AutoLayoutOnPlates(footprints) : layout.AutoLayoutOnPlates();
        std::vector<int> plateOf;
        std::vector<double> at;
        for (testentity::RecordingPrint* print : prints) {
            plateOf.push_back(plates.at(print->GetEventId()));
            ZEMRGePoint3d lo;
            ZEMRGePoint3d hi;
            print->GetMinMaxPoint(lo, hi);
            at.insert(at.end(), {lo.x, lo.y, hi.x, hi.y});
        }
        runs.push_back(plateOf);
        places.push_back(at);
        ExpectApart(prints, plates);
        EXPECT_GE(Counts(plates).size(), 2u);
        EXPECT_EQ(Counts(plates).count(CPrintEntityAutoLayout::kNoPlate), 0u);
    }
    EXPECT_EQ(runs[0], runs[1]);
    EXPECT_EQ(places[0], places[1]);
}

// The bit patterns of every model's bounds, in the database's order, folded into one number
// (FNV-1a over their bytes, least significant first): the same on every machine exactly when
// the piles are.
std::uint64_t Fingerprint(const std::vector<ZEMRDBEntity*>& entities) {
    std::uint64_t h = 1469598103934665603ULL;
    for (ZEMRDBEntity* entity : entities) {
        ZEMRGePoint3d lo;
        ZEMRGePoint3d hi;
        entity->GetMinMaxPoint(lo, hi);
        for (const double v : {lo.x, lo.y, lo.z, hi.x, hi.y, hi.z}) {
            std::uint64_t bits = 0;
            std::memcpy(&bits, &v, sizeof bits);
            for (int byte = 0; byte < 8; ++byte) {
                h = (h ^ ((bits >> (8 * byte)) & 0xFFU)) * 1099511628211ULL;
            }
        }
    }
    return h;
}

std::string Hex(std::uint64_t v) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

struct FingerprintCase {
    const char* name;
    std::vector<ZEMRGePrint> (*models)();
    const char* fingerprint; // of the pile, as recorded on Linux
};

std::vector<ZEMRGePrint> MixedSet(std::size_t i) {
    return arrangement::MixedSets()[i].models;
}

std::vector<ZEMRGePrint> Prisms(const std::vector<Piece>& pieces) {
    std::vector<ZEMRGePrint> meshes;
    for (const Piece& piece : pieces) {
        meshes.push_back(flatpiece::Prism(piece, 5.0));
    }
    return meshes;
}

class PileFingerprint : public ModelFixture, public testing::WithParamInterface<FingerprintCase> {};

// The piles of models whose outlines are their hulls are those of the packer of hulls before
// outlines came (recorded then); the others are recorded on Linux. Any machine gives the same.
TEST_P(PileFingerprint, IsTheOneRecorded) {
    for (const ZEMRGePrint& mesh : GetParam().models()) {
        db->AddPrint("model", mesh);
    }
    CPrintEntityAutoLayout layout;

    layout.AutoLayout();

    std::vector<ZEMRDBEntity*> entities;
    db->FindEntity(ZEMDBEntityDatabase::kPrintEntities, entities);
    EXPECT_EQ(Hex(Fingerprint(entities)), GetParam().fingerprint);
}

INSTANTIATE_TEST_SUITE_P(
    Piles, PileFingerprint,
    testing::Values(
        FingerprintCase{"EightCubes", [] { return MixedSet(0); }, "a5f055edc8904043"},
        FingerprintCase{"LongBarsAndCubes", [] { return MixedSet(1); }, "c6dbdad30135fd99"},
        FingerprintCase{"CylindersAndBlocks", [] { return MixedSet(2); }, "8083768e188ddab2"},
        FingerprintCase{"IrregularAmongSmall", [] { return MixedSet(3); }, "2413c8ba271b1e5e"},
        FingerprintCase{"TurnedBars", [] { return MixedSet(4); }, "586b663bbfa6a43f"},
        FingerprintCase{"Brackets", [] { return Prisms(Brackets()); }, "4b973dd02af3eca4"},
        FingerprintCase{"FrameAndCubes",
                        [] {
                            std::vector<Piece> pieces = {MitredFrame(120, 100)};
                            for (int i = 0; i < 4; ++i) {
                                pieces.push_back(flatpiece::Rectangle(30, 30, 150.0 + 40 * i));
                            }
                            return Prisms(pieces);
                        },
                        "cd698254b9d6257f"}),
    [](const testing::TestParamInfo<FingerprintCase>& info) {
        return std::string(info.param.name);
    });

} // namespace
