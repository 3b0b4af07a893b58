// Broken models made from clean ones, for the repair's tests and its benchmark: the same cases
// for our repair and for the peers it is measured against.
#pragma once

#include <geometry/ZEMRGePrint.h>

#include <string>
#include <vector>

namespace repaircases {

// A clean model: closed, outward, without degenerate facets.
struct CleanModel {
    std::string name;
    std::vector<Triangle> facets;
    ZEMRGePoint3d inside;    // a point of the solid with room around it
    double room = 0;         // the half side of a cube around inside that stays in the solid
    bool manyFacets = false; // enough facets for a patch of tens of them to be cut out
    bool hundreds = false;   // enough for a patch of a few hundred
};

// The sample models of examples/ (read from the folder given) and a generated torus.
std::vector<CleanModel> CleanModels(const std::string& examplesFolder);

// One broken model and what its repair must come back to.
struct DefectCase {
    std::string name;             // model and defect: "TorusOneFacetRemoved"
    std::vector<Triangle> broken; // what the repair is given
    double cleanVolume = 0;       // the clean model's volume, a void's taken off
};

// Every defect applied to every model it suits.
std::vector<DefectCase> DefectCases(const std::string& examplesFolder);

// Whether the facets count as repaired: watertight, oriented, outward, free of degenerate
// facets (corners matched as stored), and of a volume within 2 % of the clean one. why says
// what fails.
bool IsRepaired(const std::vector<Triangle>& facets, double cleanVolume, std::string& why);

// A cube of the given half side about the centre, wound outward, normals along the winding.
std::vector<Triangle> Cube(const ZEMRGePoint3d& centre, double half);

// The facet with its winding and normal turned the other way.
Triangle Reversed(Triangle t);

} // namespace repaircases
