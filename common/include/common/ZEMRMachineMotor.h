#pragma once

#include <common/ZEMRMachineOperationExport.h>

// Selects one of the machine's motors.
enum MotorModel : int { MotorX = 0, MotorY = 1, MotorZ = 2 };

// One motor of the machine description.
class ZEMRMACHINEOPERATION_EXPORT ZEMRMachineMotor {
public:
    explicit ZEMRMachineMotor(double speed = 0.0);

    // The motor's speed in mm/s.
    double GetSpeed() const;
    // Sets the motor's speed in mm/s.
    void SetSpeed(double speed);

private:
    double m_speed;
};
