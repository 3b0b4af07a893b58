#pragma once

#include <common/CPoint5D.h>
#include <common/Package.h>
#include <common/ZEMRCommonExport.h>
#include <common/ZEMRMachineMotor.h>

#include <string>
#include <vector>

// Helpers over the machine-control library. Every packet the library fills is
// handed to it zeroed; none of the library's results is looked at.
namespace ZEMRCAD {

// The packet the library makes of the G-code line.
ZEMRCOMMON_EXPORT Package GetPack(std::string line);
// The stop packet: Length 5, bytes D5 02 16 03 A4, zeros after, Extra 0.
ZEMRCOMMON_EXPORT Package GetAbortPack();
// The stop packet alone in a vector.
ZEMRCOMMON_EXPORT std::vector<Package> GetMoveStopPack();
// Makes the line's packet and inserts it into the queue. Returns 0.
ZEMRCOMMON_EXPORT int InsertPackage(std::string line);
// Inserts all packets into the queue, even none. Returns 1.
ZEMRCOMMON_EXPORT int InsertPackage(std::vector<Package> packs);
// Inserts the packet into the queue. Returns 0.
ZEMRCOMMON_EXPORT int InsertPackage(Package pack);
// Makes the line's packet and adds it to the queue. Returns 0.
ZEMRCOMMON_EXPORT int AddPackage(std::string line);
// Adds the packet to the queue. Returns 0.
ZEMRCOMMON_EXPORT int AddPackage(Package pack);
// Inserts the extruder head's move packet for the three values. Returns 0.
ZEMRCOMMON_EXPORT int InsertStartExtrude(int head, float speed, int distance);
// Inserts the extruder head's abort packet. Returns 0.
ZEMRCOMMON_EXPORT int InsertStopExtrude();
// For MotorX, MotorY or MotorZ: first = distance, second = the motor's speed
// truncated toward zero to a 32-bit integer (saturated at the integer's
// limits, NaN gives 0). Other models write neither. Returns 1.
ZEMRCOMMON_EXPORT int GetMotorMMtoStepsAndSpeed(double distance, MotorModel model, double& first,
                                                double& second);

} // namespace ZEMRCAD
