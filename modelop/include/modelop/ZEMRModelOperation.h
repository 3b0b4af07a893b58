#pragma once

#include <modelop/CPrintEntityAutoLayout.h>
#include <modelop/ZEMRModelEdit.h>
#include <modelop/ZEMRModelTolerances.h>
#include <modelop/ZEMRTextConversion.h>
