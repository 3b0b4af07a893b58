#pragma once

// Every public header of the geometry kernel.
#include <geometry/ZEMRGeConvexHull.h>
#include <geometry/ZEMRGeFootprint.h>
#include <geometry/ZEMRGeLine.h>
#include <geometry/ZEMRGeMatrix3d.h>
#include <geometry/ZEMRGePlane.h>
#include <geometry/ZEMRGePoint3d.h>
#include <geometry/ZEMRGePrint.h>
#include <geometry/ZEMRGeTolerance.h>
#include <geometry/ZEMRGeVector3d.h>
#include <geometry/ZEMRGeometryExport.h>
