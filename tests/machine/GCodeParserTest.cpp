#include "PacketBytes.h"

#include <common/ZEMRMachineControl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr unsigned char kAxisX = 0x01, kAxisY = 0x02, kAxisZ = 0x04, kAxisE = 0x08, kAxisF = 0x10;

struct ParsedLineCase {
    std::string line;
    ExpectedFrame frame;
};

class GCodeParserKnownLine : public ::testing::TestWithParam<ParsedLineCase> {};

TEST_P(GCodeParserKnownLine, BecomesTheFrameOfItsCommand) {
    const ParsedLineCase& c = GetParam();
    Package pack{};

    const int result = ZEMRMachineControl::GetMachineControl()->GCodeParser(c.line, pack);

    EXPECT_EQ(result, 1);
    EXPECT_EQ(ValidBytes(pack), c.frame.Bytes());
    EXPECT_EQ(pack.Extra, 0);
}

INSTANTIATE_TEST_SUITE_P(
    CommonLines, GCodeParserKnownLine,
    ::testing::Values(
        ParsedLineCase{"G0 X10 Y-5.5",
                       ExpectedFrame(0x01).Byte(kAxisX | kAxisY).Floats({10, -5.5f})},
        ParsedLineCase{"G1 X1 Y2 Z3 E4 F1200",
                       ExpectedFrame(0x02).Byte(0x1F).Floats({1, 2, 3, 4, 1200})},
        ParsedLineCase{"g1 f600 z0.3 ; lower case, words out of order",
                       ExpectedFrame(0x02).Byte(kAxisZ | kAxisF).Floats({0.3f, 600})},
        ParsedLineCase{"N12 G01X5E-.25*71",
                       ExpectedFrame(0x02).Byte(kAxisX | kAxisE).Floats({5, -0.25f})},
        ParsedLineCase{"G1 (travel) Y+2", ExpectedFrame(0x02).Byte(kAxisY).Float(2)},
        // An exponent belongs to its number; "E-." starts no exponent (see above).
        ParsedLineCase{
            "G1 X1e3 Y-2.5E-1 Z2e+1",
            ExpectedFrame(0x02).Byte(kAxisX | kAxisY | kAxisZ).Floats({1000, -0.25f, 20})},
        ParsedLineCase{"G1X1e2E3", ExpectedFrame(0x02).Byte(kAxisX | kAxisE).Floats({100, 3})},
        ParsedLineCase{
            "G1 X3.4e38 E0.000012345678901234567",
            ExpectedFrame(0x02).Byte(kAxisX | kAxisE).Floats({3.4e38f, 0.000012345678901234567f})},
        // Below the smallest double a number is 0, as it is below the smallest float.
        ParsedLineCase{"G1 X1e-400 Y1e-300",
                       ExpectedFrame(0x02).Byte(kAxisX | kAxisY).Floats({0, 0})},
        ParsedLineCase{
            "G1 X123.456789012345 Y-0.1",
            ExpectedFrame(0x02).Byte(kAxisX | kAxisY).Floats({123.456789012345f, -0.1f})},
        ParsedLineCase{"G1 X1 (no closing parenthesis Y2",
                       ExpectedFrame(0x02).Byte(kAxisX).Float(1)},
        ParsedLineCase{"G28", ExpectedFrame(0x03).Byte(kAxisX | kAxisY | kAxisZ)},
        ParsedLineCase{"G28 X0 Z0", ExpectedFrame(0x03).Byte(kAxisX | kAxisZ)},
        // Homing names its axes bare; a word of another letter homes them all.
        ParsedLineCase{"G28 X Y", ExpectedFrame(0x03).Byte(kAxisX | kAxisY)},
        ParsedLineCase{"G28 Z ; home Z", ExpectedFrame(0x03).Byte(kAxisZ)},
        ParsedLineCase{"G28 W", ExpectedFrame(0x03).Byte(kAxisX | kAxisY | kAxisZ)},
        ParsedLineCase{"g28 xy", ExpectedFrame(0x03).Byte(kAxisX | kAxisY)},
        ParsedLineCase{"G90", ExpectedFrame(0x04)}, ParsedLineCase{"G91", ExpectedFrame(0x05)},
        ParsedLineCase{"G92 E0", ExpectedFrame(0x06).Byte(kAxisE).Float(0)},
        ParsedLineCase{"M104 S200", ExpectedFrame(0x10).Float(200)},
        ParsedLineCase{"M109 S215.5", ExpectedFrame(0x11).Float(215.5f)},
        ParsedLineCase{"M140 S60", ExpectedFrame(0x12).Float(60)},
        ParsedLineCase{"M190", ExpectedFrame(0x13).Float(0)},
        ParsedLineCase{"M106", ExpectedFrame(0x14).Float(255)},
        ParsedLineCase{"M106 S128", ExpectedFrame(0x14).Float(128)},
        ParsedLineCase{"M107", ExpectedFrame(0x15)}, ParsedLineCase{"M84", ExpectedFrame(0x17)},
        ParsedLineCase{"M84 X", ExpectedFrame(0x17).Byte(kAxisX)},
        ParsedLineCase{"M84 E Y", ExpectedFrame(0x17).Byte(kAxisY | kAxisE)}));

class GCodeParserUnknownLine : public ::testing::TestWithParam<std::string> {};

TEST_P(GCodeParserUnknownLine, LeavesThePacketAsItWas) {
    const Package before = FilledPackage(0x5A);
    Package pack = before;

    const int result = ZEMRMachineControl::GetMachineControl()->GCodeParser(GetParam(), pack);

    EXPECT_EQ(result, 0);
    EXPECT_TRUE(SameBytes(pack, before));
}

INSTANTIATE_TEST_SUITE_P(UnknownOrMalformed, GCodeParserUnknownLine,
                         ::testing::Values("", "   ", "; only a comment", "G4 P100", "M999",
                                           "G1.5 X1", "G1 X", "T0", "X10 G1", "hello",
                                           // Bare words where the machine needs numbers.
                                           "G1 X Y2", "G92 E", "M104 S", "G X1", "N G28",
                                           // Numbers beyond single precision.
                                           "G1 X1e308", "G1 Y-1e39", "G1 X1e400", "M104 S4e38",
                                           "G1 X1 F99999999999999999999999999999999999999999",
                                           // An e with no digit after it is a word without number.
                                           "G1 X1e Y2", "G1 X1e+ Y2"));

// The X of "G1 X<text>" in the packet is the text read as a double by
// from_chars, then rounded to single precision: numbers of every length
// around where the digits stop fitting a double exactly, with and without
// point, sign and exponent.
TEST(GCodeParser, ReadsEveryNumberAsFromCharsThenSinglePrecision) {
    std::vector<std::string> texts = {"0",
                                      "-0",
                                      "+7",
                                      "1.",
                                      ".5",
                                      "-.25",
                                      "007.0100",
                                      "123456789012345",
                                      "1234567890123456",
                                      "0.1234567890123456789",
                                      "99999999999999.9",
                                      "2.5e-3",
                                      "16777217",
                                      "0.30000001192092896"};
    std::mt19937_64 random(11);
    for (int i = 0; i < 20000; ++i) {
        const int whole = static_cast<int>(random() % 9);
        const int fraction = static_cast<int>(random() % 12);
        std::string text = (random() % 4 == 0) ? "-" : "";
        for (int d = 0; d < whole; ++d) {
            text += static_cast<char>('0' + random() % 10);
        }
        if (fraction > 0 || whole == 0) {
            text += '.';
            for (int d = 0; d < std::max(fraction, 1); ++d) {
                text += static_cast<char>('0' + random() % 10);
            }
        }
        texts.push_back(text);
    }
    ZEMRMachineControl* control = ZEMRMachineControl::GetMachineControl();
    for (const std::string& text : texts) {
        const char* first = text.c_str() + (text[0] == '+' ? 1 : 0);
        double expected = 0.0;
        ASSERT_EQ(std::from_chars(first, text.c_str() + text.size(), expected).ec, std::errc())
            << text;
        Package pack{};
        ASSERT_EQ(control->GCodeParser("G1 X" + text, pack), 1) << text;
        EXPECT_EQ(ValidBytes(pack),
                  ExpectedFrame(0x02).Byte(kAxisX).Float(static_cast<float>(expected)).Bytes())
            << text;
    }
}

TEST(GCodeParser, WritesOnlyTheFrameAndLength) {
    Package pack = FilledPackage(0x5A);
    const Package before = pack;

    ZEMRMachineControl::GetMachineControl()->GCodeParser("G90", pack);

    const std::vector<unsigned char> frame = ExpectedFrame(0x04).Bytes();
    ASSERT_EQ(pack.Length, static_cast<int>(frame.size()));
    EXPECT_EQ(ValidBytes(pack), frame);
    for (std::size_t i = frame.size(); i < sizeof(pack.Data); ++i) {
        EXPECT_EQ(pack.Data[i], before.Data[i]) << "byte " << i;
    }
    EXPECT_EQ(pack.Extra, before.Extra);
}

TEST(ExtruderPackets, CarryTheirValuesAsGiven) {
    ZEMRMachineControl* control = ZEMRMachineControl::GetMachineControl();
    Package move{};
    Package abort{};

    EXPECT_EQ(control->GetExtrudeHeaderMovePackage(2, 1.5f, -300, move), 1);
    EXPECT_EQ(control->GetExtrudeHeaderAbortPackage(abort), 1);

    EXPECT_EQ(ValidBytes(move), ExpectedFrame(0x20).Int(2).Float(1.5f).Int(-300).Bytes());
    EXPECT_EQ(ValidBytes(abort), ExpectedFrame(0x21).Bytes());
}

TEST(ArrivalObserver, SeesEachPacketBeforeItIsFilled) {
    ZEMRMachineControl* control = ZEMRMachineControl::GetMachineControl();
    std::vector<Package> seen;
    control->SetArrivalObserver([&seen](const Package& pack) { seen.push_back(pack); });
    const Package arriving = FilledPackage(0x33);
    Package a = arriving, b = arriving, c = arriving;

    control->GCodeParser("G1 X1", a);
    control->GetExtrudeHeaderMovePackage(1, 2.0f, 3, b);
    control->GetExtrudeHeaderAbortPackage(c);
    control->SetArrivalObserver({});
    Package d = arriving;
    control->GCodeParser("G90", d);

    ASSERT_EQ(seen.size(), 3u);
    for (const Package& pack : seen) {
        EXPECT_TRUE(SameBytes(pack, arriving));
    }
}

} // namespace
