/*
 * Builds packets and passes them to the queue of the machine-control singleton, and reads motor
 * speeds from the machine singleton. Each builder starts from a zeroed packet and lets the library
 * fill it, or copies in the fixed stop bytes. Insert functions place packets at the front of the
 * queue, ahead of those already waiting, while add functions place them at the back.
 */
#include <common/ZEMRMachinePackages.h>

#include <common/ZEMRMachine.h>
#include <common/ZEMRMachineControl.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace {

// The stop packet's bytes, for aborting and for stopping motion alike.
constexpr unsigned char kStopBytes[] = {0xD5, 0x02, 0x16, 0x03, 0xA4};

Package ZeroedPackage() {
    Package pack;
    // The library leaves a packet as it was when it does not understand a line, so the zeros give
    // such a packet Length 0 instead of indeterminate bytes.
    std::memset(&pack, 0, sizeof(pack));
    return pack;
}

// Truncates toward zero into the 32-bit range; NaN gives 0.
int TruncateToInt(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    // Both limits are tested before the cast, since converting a double outside the int range is
    // undefined behaviour.
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    if (value <= static_cast<double>(std::numeric_limits<int>::min())) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(value);
}

} // namespace

namespace ZEMRCAD {

Package GetPack(std::string line) {
    Package pack = ZeroedPackage();
    ZEMRMachineControl::GetMachineControl()->GCodeParser(line, pack);
    return pack;
}

Package GetAbortPack() {
    Package pack = ZeroedPackage();
    pack.Length = static_cast<int>(sizeof(kStopBytes));
    std::memcpy(pack.Data, kStopBytes, sizeof(kStopBytes));
    return pack;
}

std::vector<Package> GetMoveStopPack() {
    return std::vector<Package>{GetAbortPack()};
}

int InsertPackage(std::string line) {
    // A line that was not understood is queued too, as an all-zero packet, because the parser's
    // result is not checked.
    ZEMRMachineControl::GetMachineControl()->InsertOperationPackage(GetPack(std::move(line)));
    return 0;
}

int InsertPackage(std::vector<Package> packs) {
    // The vector goes in as one call and keeps its order; inserting its packets one by one would
    // leave the last one in front.
    ZEMRMachineControl::GetMachineControl()->InsertOperationPackage(packs);
    return 1;
}

int InsertPackage(Package pack) {
    ZEMRMachineControl::GetMachineControl()->InsertOperationPackage(pack);
    return 0;
}

int AddPackage(std::string line) {
    ZEMRMachineControl::GetMachineControl()->AddOperationPackage(GetPack(std::move(line)));
    return 0;
}

int AddPackage(Package pack) {
    ZEMRMachineControl::GetMachineControl()->AddOperationPackage(pack);
    return 0;
}

int InsertStartExtrude(int head, float speed, int distance) {
    Package pack = ZeroedPackage();
    ZEMRMachineControl::GetMachineControl()->GetExtrudeHeaderMovePackage(head, speed, distance,
                                                                         pack);
    // The packet must be filled before this call, which hands over its contents as they are now.
    ZEMRMachineControl::GetMachineControl()->InsertOperationPackage(pack);
    return 0;
}

int InsertStopExtrude() {
    Package pack = ZeroedPackage();
    ZEMRMachineControl::GetMachineControl()->GetExtrudeHeaderAbortPackage(pack);
    ZEMRMachineControl::GetMachineControl()->InsertOperationPackage(pack);
    return 0;
}

int GetMotorMMtoStepsAndSpeed(double distance, MotorModel model, double& first, double& second) {
    ZEMRMachineMotor* motor = nullptr;
    switch (model) {
    case MotorX:
        motor = &ZEMRMachine::GetMachine()->GetMachineMotorX();
        break;
    case MotorY:
        motor = &ZEMRMachine::GetMachine()->GetMachineMotorY();
        break;
    case MotorZ:
        motor = &ZEMRMachine::GetMachine()->GetMachineMotorZ();
        break;
    default:
        // Returning here leaves both outputs unwritten and keeps the null motor from being
        // dereferenced below, so callers must set them beforehand for other models.
        return 1;
    }
    // The distance passes through unconverted; only the speed changes, so a motor at 99.9 gives
    // 99.0.
    first = distance;
    second = static_cast<double>(TruncateToInt(motor->GetSpeed()));
    return 1;
}

} // namespace ZEMRCAD
