#pragma once

#include <common/CPoint5D.h>
#include <common/Package.h>
#include <common/ZEMRMachinePackages.h>
#include <common/ZEMRMessages.h>
#include <common/ZEMRPrintModelFunctions.h>
#include <common/ZEMRSkfParameterCmdLines.h>
