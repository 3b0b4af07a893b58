/*
 * Checks the helpers that build machine packets and put them in the control's queue, the motor
 * speed helper, and the search for a point's first axis that is not zero. Expected packets mostly
 * come from calling the machine control directly and are compared byte by byte with what the
 * helpers made. The control and the machine are shared objects that outlive a test, so the queue
 * is cleared around each queue test and a changed motor speed is put back.
 */
#include <common/ZEMRMachine.h>
#include <common/ZEMRMachineControl.h>
#include <common/ZEMRMachinePackages.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// Compares the whole object, padding and unused data included, so both packets must have started
// from zeroed memory for equal contents to count as equal.
bool SameBytes(const Package& a, const Package& b) {
    return std::memcmp(&a, &b, sizeof(Package)) == 0;
}

bool AllZero(const Package& pack) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&pack);
    for (std::size_t i = 0; i < sizeof(Package); ++i) {
        if (bytes[i] != 0) {
            return false;
        }
    }
    return true;
}

Package Zeroed() {
    Package pack;
    // Unlike setting the members one by one, memset also clears any padding, which SameBytes and
    // AllZero look at.
    std::memset(&pack, 0, sizeof(pack));
    return pack;
}

// What the machine-control library itself makes of a line.
Package ParsedDirectly(const std::string& line) {
    Package pack = Zeroed();
    // The packet is zeroed first because the parser need not write every byte; a line it does not
    // know leaves the packet all zero, as a test below shows.
    ZEMRMachineControl::GetMachineControl()->GCodeParser(line, pack);
    return pack;
}

TEST(StopPacket, IsFiveFixedBytesFollowedByZeros) {
    const unsigned char stop[] = {0xD5, 0x02, 0x16, 0x03, 0xA4};

    const Package abort = ZEMRCAD::GetAbortPack();
    const std::vector<Package> moveStop = ZEMRCAD::GetMoveStopPack();

    EXPECT_EQ(abort.Length, 5);
    EXPECT_EQ(std::memcmp(abort.Data, stop, sizeof(stop)), 0);
    // The length says 5, but the bytes behind it must be zero as well.
    for (std::size_t i = sizeof(stop); i < sizeof(abort.Data); ++i) {
        EXPECT_EQ(abort.Data[i], 0) << "byte " << i;
    }
    EXPECT_EQ(abort.Extra, 0);
    // Stops the test here if the vector is empty, since front() may not be called then.
    ASSERT_EQ(moveStop.size(), 1u);
    EXPECT_TRUE(SameBytes(moveStop.front(), abort));
}

class QueueHelpers : public ::testing::Test {
protected:
    void SetUp() override { control->ClearQueue(); }
    void TearDown() override {
        // An observer may refer to a local variable of the test that has just ended, so it is
        // removed before the control is used again.
        control->SetArrivalObserver({});
        control->ClearQueue();
    }

    ZEMRMachineControl* control = ZEMRMachineControl::GetMachineControl();
};

// The queue grows in this order: G1; M104, G1; M104, G1, own; own, M104, G1, own; and at last the
// pair in front of these four. The pair keeps its own order instead of being turned round. Single
// packets return 0, a vector returns 1.
TEST_F(QueueHelpers, InsertGoesToTheFrontAddToTheBackWithTheirFixedResults) {
    const Package own = ZEMRCAD::GetAbortPack();
    const std::vector<Package> pair{ParsedDirectly("G28"), ParsedDirectly("G90")};

    EXPECT_EQ(ZEMRCAD::AddPackage(std::string("G1 X10 Y5")), 0);
    EXPECT_EQ(ZEMRCAD::InsertPackage(std::string("M104 S200")), 0);
    EXPECT_EQ(ZEMRCAD::AddPackage(own), 0);
    EXPECT_EQ(ZEMRCAD::InsertPackage(own), 0);
    EXPECT_EQ(ZEMRCAD::InsertPackage(pair), 1);

    const std::vector<Package> expected{
        pair[0], pair[1], own, ParsedDirectly("M104 S200"), ParsedDirectly("G1 X10 Y5"), own};
    const std::vector<Package> queue = control->GetQueue();
    ASSERT_EQ(queue.size(), expected.size());
    for (std::size_t i = 0; i < queue.size(); ++i) {
        EXPECT_TRUE(SameBytes(queue[i], expected[i])) << "position " << i;
    }
}

TEST_F(QueueHelpers, EmptyVectorStillReturnsOneAndQueuesNothing) {
    EXPECT_EQ(ZEMRCAD::InsertPackage(std::vector<Package>{}), 1);
    EXPECT_TRUE(control->GetQueue().empty());
}

// The packet goes back to the caller only; the queue must stay empty.
TEST_F(QueueHelpers, GetPackGivesTheParsedPacketWithoutQueueing) {
    const Package pack = ZEMRCAD::GetPack("G1 X1 Y2 Z3");

    EXPECT_TRUE(SameBytes(pack, ParsedDirectly("G1 X1 Y2 Z3")));
    EXPECT_GT(pack.Length, 0);
    EXPECT_TRUE(control->GetQueue().empty());
}

TEST_F(QueueHelpers, ExtruderPacketsAreInsertedAtTheFront) {
    Package move = Zeroed();
    Package abort = Zeroed();
    // The reference packets are made by the control from the same arguments that the helpers get
    // below.
    control->GetExtrudeHeaderMovePackage(3, 2.5f, -40, move);
    control->GetExtrudeHeaderAbortPackage(abort);
    ZEMRCAD::AddPackage(std::string("G90"));

    // Start goes in first and stop after it, both at the front, so stop ends up ahead of start,
    // with the G90 queued earlier behind them.
    EXPECT_EQ(ZEMRCAD::InsertStartExtrude(3, 2.5f, -40), 0);
    EXPECT_EQ(ZEMRCAD::InsertStopExtrude(), 0);

    const std::vector<Package> queue = control->GetQueue();
    ASSERT_EQ(queue.size(), 3u);
    EXPECT_TRUE(SameBytes(queue[0], abort));
    EXPECT_TRUE(SameBytes(queue[1], move));
    EXPECT_TRUE(SameBytes(queue[2], ParsedDirectly("G90")));
}

TEST_F(QueueHelpers, AnUnknownLineIsStillQueuedAsAZeroedPacket) {
    // The result is 0 for an unknown line too, so a caller cannot tell from it that nothing was
    // recognised.
    EXPECT_EQ(ZEMRCAD::AddPackage(std::string("not g-code")), 0);
    EXPECT_EQ(ZEMRCAD::InsertPackage(std::string("")), 0);

    const std::vector<Package> queue = control->GetQueue();
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_TRUE(AllZero(queue[0]));
    EXPECT_TRUE(AllZero(queue[1]));
}

TEST_F(QueueHelpers, EveryPacketHandedToTheLibraryToFillArrivesZeroed) {
    std::vector<Package> arrived;
    // The observer sees a packet as it is handed over, before the library fills it; afterwards a
    // line such as G1 X1 would have left bytes in it.
    control->SetArrivalObserver([&arrived](const Package& pack) { arrived.push_back(pack); });

    ZEMRCAD::GetPack("G1 X1");
    ZEMRCAD::InsertPackage(std::string("M109 S210"));
    ZEMRCAD::AddPackage(std::string("G28"));
    ZEMRCAD::InsertStartExtrude(1, 1.0f, 1);
    ZEMRCAD::InsertStopExtrude();

    // One arrival for each of the five calls: putting a finished packet in the queue does not
    // count as another.
    ASSERT_EQ(arrived.size(), 5u);
    for (std::size_t i = 0; i < arrived.size(); ++i) {
        EXPECT_TRUE(AllZero(arrived[i])) << "call " << i;
    }
}

struct MotorCase {
    MotorModel model;
    double speed;
    double distance;
    double expectedSpeed;
};

class MotorSpeedAndDistance : public ::testing::TestWithParam<MotorCase> {
protected:
    // Returns a reference to the machine's own motor, so SetSpeed changes what the helper under
    // test will read. A model other than X and Y gives the Z motor.
    static ZEMRMachineMotor& Motor(MotorModel model) {
        ZEMRMachine* machine = ZEMRMachine::GetMachine();
        return model == MotorX   ? machine->GetMachineMotorX()
               : model == MotorY ? machine->GetMachineMotorY()
                                 : machine->GetMachineMotorZ();
    }
};

TEST_P(MotorSpeedAndDistance, GivesTheDistanceAndTheTruncatedSpeed) {
    const MotorCase& c = GetParam();
    ZEMRMachineMotor& motor = Motor(c.model);
    const double saved = motor.GetSpeed();
    motor.SetSpeed(c.speed);
    // No case expects -99, so an output that was not written shows up as a failure.
    double first = -99.0, second = -99.0;

    const int result = ZEMRCAD::GetMotorMMtoStepsAndSpeed(c.distance, c.model, first, second);
    // The speed is put back before the checks, so a failing check cannot leave it changed for the
    // next case.
    motor.SetSpeed(saved);

    EXPECT_EQ(result, 1);
    EXPECT_EQ(first, c.distance);
    EXPECT_EQ(second, c.expectedSpeed);
}

// A 32-bit int fits into a double exactly, so the limits can be compared without a tolerance.
constexpr double kIntMax = std::numeric_limits<int>::max();
constexpr double kIntMin = std::numeric_limits<int>::min();

// The speed is cut towards zero: 12.9 gives 12 and -3.7 gives -3, not -4. Speeds beyond the range
// of int stop at its limits, so 1e12 gives the largest int, and NaN gives 0. The distance comes
// back unchanged in every case.
INSTANTIATE_TEST_SUITE_P(
    Motors, MotorSpeedAndDistance,
    ::testing::Values(MotorCase{MotorX, 12.9, 10.5, 12.0}, MotorCase{MotorY, -3.7, -2.0, -3.0},
                      MotorCase{MotorZ, 0.99, 0.0, 0.0}, MotorCase{MotorX, 250.0, 1e6, 250.0},
                      MotorCase{MotorY, 1e12, 1.0, kIntMax}, MotorCase{MotorZ, -1e12, 1.0, kIntMin},
                      MotorCase{MotorX, std::nan(""), 3.0, 0.0}));

// The result is 1 even for a model that does not exist. The outputs then keep what the caller had
// in them, here 7 and 8, so callers must set them beforehand.
TEST(MotorSpeedAndDistanceOther, UnknownModelWritesNeitherOutput) {
    for (int model : {3, -1, 100}) {
        double first = 7.0, second = 8.0;

        const int result =
            ZEMRCAD::GetMotorMMtoStepsAndSpeed(1.0, static_cast<MotorModel>(model), first, second);

        EXPECT_EQ(result, 1) << model;
        EXPECT_EQ(first, 7.0) << model;
        EXPECT_EQ(second, 8.0) << model;
    }
}

struct AxisCase {
    CPoint5D point;
    // The index of the axis, from 0 to 4, or -1 when no value is beyond the tolerance.
    int expected;
};

class NotZeroAxis : public ::testing::TestWithParam<AxisCase> {};

TEST_P(NotZeroAxis, IsTheFirstValueBeyondTheTolerance) {
    EXPECT_EQ(GetParam().point.getNotZeroAxis(), GetParam().expected);
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
// The smallest double above 1e-6. A value of exactly 1e-6 still counts as zero, so this pins the
// limit to a single step.
const double kJustOver = std::nextafter(1e-6, 1.0);

// Size counts without the sign, and the first axis wins, not the largest: with -2e-6 at index 2
// and 5 at index 3 the answer is 2. A comparison with NaN is false, so NaN is passed over and the
// -3 at index 4 is found.
INSTANTIATE_TEST_SUITE_P(Points, NotZeroAxis,
                         ::testing::Values(AxisCase{CPoint5D(), -1},
                                           AxisCase{CPoint5D(0, 1e-6, -1e-6, 0, 0), -1},
                                           AxisCase{CPoint5D(0, 0, -2e-6, 5, 0), 2},
                                           AxisCase{CPoint5D(0.5, 0, 0, 0, 0), 0},
                                           AxisCase{CPoint5D(0, 0, 0, 0, kJustOver), 4},
                                           AxisCase{CPoint5D(0, 0, 0, -kJustOver, 0), 3},
                                           AxisCase{CPoint5D(kNaN, kNaN, 0, 0, 0), -1},
                                           AxisCase{CPoint5D(kNaN, 0, 0, 0, -3), 4}));

} // namespace
