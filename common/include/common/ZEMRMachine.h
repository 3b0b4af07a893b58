#pragma once

#include <common/ZEMRMachineMotor.h>
#include <common/ZEMRMachineOperationExport.h>

#include <string>

// The description of the machine: its three motors. On creation each motor's
// speed is read from the print-parameter file (program directory, then
// ini/PrintParameter.ini with the native separator), section "MACHINE", keys
// "MotorXSpeed", "MotorYSpeed" and "MotorZSpeed"; a key that is missing or
// holds no positive number leaves the motor at its default speed.
class ZEMRMACHINEOPERATION_EXPORT ZEMRMachine {
public:
    // The one instance.
    static ZEMRMachine* GetMachine();

    ZEMRMachineMotor& GetMachineMotorX();
    ZEMRMachineMotor& GetMachineMotorY();
    ZEMRMachineMotor& GetMachineMotorZ();

    // Sets every motor to its default speed, then takes the speeds the INI
    // file at path holds (see the class comment).
    void LoadMotorSpeeds(const std::string& path);
    // The print-parameter file below the program directory.
    static std::string ParameterFilePath();

    static constexpr double kDefaultSpeedX = 100.0;
    static constexpr double kDefaultSpeedY = 100.0;
    static constexpr double kDefaultSpeedZ = 10.0;

private:
    ZEMRMachine();

    static ZEMRMachine* m_machine;

    ZEMRMachineMotor m_motorX;
    ZEMRMachineMotor m_motorY;
    ZEMRMachineMotor m_motorZ;
};
