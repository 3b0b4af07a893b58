#pragma once

#include <fileio/ZEMRFileIni.h>
#include <fileio/ZEMRFileIniBase.h>
#include <fileio/ZEMRFileLog.h>
#include <fileio/ZEMRPrintMode.h>
#include <fileio/ZEMRPrintSettings.h>
#include <fileio/ZEMRStlProgress.h>
