#include <common/ZEMRMachine.h>

#include <platform/CString.h>
#include <platform/CodePage.h>
#include <platform/LeadingNumber.h>
#include <platform/Module.h>
#include <platform/Profile.h>

#include <cmath>
#include <mutex>

ZEMRMachine* ZEMRMachine::m_machine = nullptr;

namespace {

constexpr const char* kSection = "MACHINE";
constexpr unsigned kValueBufferSize = 260;

// The speed a key holds: its leading decimal number when that is positive and
// finite; otherwise fallback.
double ReadSpeed(const std::string& path, const char* key, double fallback) {
    char buffer[kValueBufferSize] = {};
    platform::GetPrivateProfileStringA(kSection, key, "", buffer, kValueBufferSize, path.c_str());
    const double value = platform::ReadLeadingNumber(buffer, platform::NumberRule::Decimal).value;
    if (!(value > 0.0) || !std::isfinite(value)) {
        return fallback;
    }
    return value;
}

} // namespace

ZEMRMachine* ZEMRMachine::GetMachine() {
    static std::once_flag created;
    std::call_once(created, [] { m_machine = new ZEMRMachine(); });
    return m_machine;
}

ZEMRMachine::ZEMRMachine() {
    LoadMotorSpeeds(ParameterFilePath());
}

ZEMRMachineMotor& ZEMRMachine::GetMachineMotorX() {
    return m_motorX;
}

ZEMRMachineMotor& ZEMRMachine::GetMachineMotorY() {
    return m_motorY;
}

ZEMRMachineMotor& ZEMRMachine::GetMachineMotorZ() {
    return m_motorZ;
}

void ZEMRMachine::LoadMotorSpeeds(const std::string& path) {
    m_motorX.SetSpeed(ReadSpeed(path, "MotorXSpeed", kDefaultSpeedX));
    m_motorY.SetSpeed(ReadSpeed(path, "MotorYSpeed", kDefaultSpeedY));
    m_motorZ.SetSpeed(ReadSpeed(path, "MotorZSpeed", kDefaultSpeedZ));
}

std::string ZEMRMachine::ParameterFilePath() {
    return platform::WideToAnsiString(
        platform::FixedFilePath(platform::FixedFile::PrintParameters));
}
