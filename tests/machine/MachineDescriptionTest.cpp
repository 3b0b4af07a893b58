/*
 * Checks three things about the machine description: the motor speeds read from a parameter file,
 * the path of that file, and the value semantics of the five-axis point. The speed tests write
 * through the object that GetMachine returns and read the speeds back through its motors. That
 * object is shared, so speeds loaded by one case are still in it when the next case starts.
 */
#include <common/CPoint5D.h>
#include <common/ZEMRMachine.h>

#include <platform/CString.h>
#include <platform/Module.h>

#include <gtest/gtest.h>

#include "NarrowText.h"
#include "TempDirectory.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

struct SpeedCase {
    const char* name;
    std::optional<std::string> stored; // nothing: the key is missing
    double expected;                   // a negative value: the motor's default
};

class MotorSpeedFromFile : public ::testing::TestWithParam<SpeedCase> {};

// The same text goes under all three keys, so each case covers the three motors, and each motor
// falls back to its own default. A case expecting the default also shows that the speed loaded by
// an earlier case, such as 12.5, does not linger.
TEST_P(MotorSpeedFromFile, IsTheStoredPositiveNumberOrTheDefault) {
    const SpeedCase& c = GetParam();
    TempDirectory dir("zemr-machine-");
    const fs::path ini = dir.Path() / "PrintParameter.ini";
    {
        // The inner block closes the stream, so the text is on disk before LoadMotorSpeeds opens
        // the file.
        std::ofstream out(ini);
        out << "[MACHINE]\n";
        if (c.stored) {
            out << "MotorXSpeed=" << *c.stored << "\nMotorYSpeed=" << *c.stored
                << "\nMotorZSpeed=" << *c.stored << "\n";
        }
    }
    ZEMRMachine* machine = ZEMRMachine::GetMachine();

    machine->LoadMotorSpeeds(ini.string());

    const double x = c.expected < 0 ? ZEMRMachine::kDefaultSpeedX : c.expected;
    const double y = c.expected < 0 ? ZEMRMachine::kDefaultSpeedY : c.expected;
    const double z = c.expected < 0 ? ZEMRMachine::kDefaultSpeedZ : c.expected;
    EXPECT_DOUBLE_EQ(machine->GetMachineMotorX().GetSpeed(), x);
    EXPECT_DOUBLE_EQ(machine->GetMachineMotorY().GetSpeed(), y);
    EXPECT_DOUBLE_EQ(machine->GetMachineMotorZ().GetSpeed(), z);
}

// A number followed by other text counts up to that text, so "12.5mm" gives 12.5. 1e400 is beyond
// the range of a double and falls back to the default. The names become part of the test names, so
// they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Values, MotorSpeedFromFile,
    ::testing::Values(SpeedCase{"Whole", "250", 250.0}, SpeedCase{"WithUnit", "12.5mm", 12.5},
                      SpeedCase{"Missing", std::nullopt, -1}, SpeedCase{"Text", "fast", -1},
                      SpeedCase{"Negative", "-3", -1}, SpeedCase{"Zero", "0", -1},
                      SpeedCase{"Exponent", "1.5e2", 150.0}, SpeedCase{"Plus", "+40", 40.0},
                      SpeedCase{"Infinite", "1e400", -1}, SpeedCase{"NotANumber", "nan", -1}),
    [](const ::testing::TestParamInfo<SpeedCase>& info) { return info.param.name; });

TEST(MotorSpeed, SetSpeedIsWhatGetSpeedReads) {
    ZEMRMachineMotor& motor = ZEMRMachine::GetMachine()->GetMachineMotorY();
    const double before = motor.GetSpeed();

    // A negative speed is kept as given here, while the stored text "-3" yields the default when
    // loaded from a file.
    motor.SetSpeed(-3.7);
    const double set = ZEMRMachine::GetMachine()->GetMachineMotorY().GetSpeed();
    // The old speed goes back before the check, so the shared motor is restored even when the
    // check fails.
    motor.SetSpeed(before);

    EXPECT_DOUBLE_EQ(set, -3.7);
}

TEST(MotorSpeed, ParameterFileLiesBelowTheProgramDirectory) {
    const std::string program = Narrow(platform::ProgramFilePath());
    // Adding 1 keeps the trailing separator. Without any separator, npos + 1 wraps to 0 and the
    // directory is empty.
    const std::string directory = program.substr(0, program.find_last_of("\\/") + 1);
    const std::string expected =
        directory + "ini" + platform::kNativeSeparator + "PrintParameter.ini";

    EXPECT_EQ(ZEMRMachine::ParameterFilePath(), expected);
}

TEST(Point5D, ConstructsCopiesAndAssignsFiveIndependentValues) {
    const CPoint5D zero;
    const double values[CPoint5D::kAxisCount] = {1.0, -2.0, 3.5, 4.0, -5.25};
    CPoint5D given(values[0], values[1], values[2], values[3], values[4]);
    CPoint5D assigned;

    CPoint5D copied(given);
    assigned = given;
    // The source changes after both copies are made: storage shared with it would show 99 instead
    // of -2 at axis 1.
    given[1] = 99.0;

    for (int axis = 0; axis < CPoint5D::kAxisCount; ++axis) {
        EXPECT_EQ(zero[axis], 0.0) << axis;
        EXPECT_EQ(copied[axis], values[axis]) << axis;
        EXPECT_EQ(assigned[axis], values[axis]) << axis;
    }
    EXPECT_EQ(given[1], 99.0);
}

} // namespace
