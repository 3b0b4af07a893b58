#pragma once

#include <entitydb/ZEMDBEntityDatabase.h>
#include <entitydb/ZEMRDBEntity.h>
#include <entitydb/ZEMRDBEntityReset.h>
#include <entitydb/ZEMRDBPrint.h>
#include <entitydb/ZEMRPlatformBounds.h>
