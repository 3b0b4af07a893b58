/*
 * Holds one speed value, set at construction and replaced by SetSpeed.
 */
#include <common/ZEMRMachineMotor.h>

ZEMRMachineMotor::ZEMRMachineMotor(double speed)
    : m_speed(speed) {}

double ZEMRMachineMotor::GetSpeed() const {
    return m_speed;
}

void ZEMRMachineMotor::SetSpeed(double speed) {
    m_speed = speed;
}
