#pragma once

#include <health/MeshHealth.h>

#include <geometry/ZEMRGePrint.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace health {

// The part of the shortest edge (of those longer than the weld distance) up to which the weld
// is widened, step by step, while open edges remain.
inline constexpr double kWidestWeldFraction = 0.25;

// What the repair may do beyond its fixed steps.
struct RepairOptions {
    // The weld distance, as HealthOptions::weldDistance (unset: the default; 0: corners stored
    // equal only, and no widening).
    std::optional<double> weldDistance;
    // Shells of fewer facets than this are removed, the largest shell never; 0 (the default)
    // keeps every shell.
    std::size_t smallShellFacets = 0;
};

// What the repair did to one model, step by step, and what it left.
struct RepairReport {
    // Why the repair stopped (too many facets, out of memory); empty when it ran to the end.
    // The facets then hold the steps done so far.
    std::string error;
    // Facets of the model as given, and as repaired.
    std::size_t facetsBefore = 0;
    std::size_t facetsAfter = 0;
    // The weld distance asked for, and the widest at which the widening joined corners (0 when
    // it joined none).
    double weldDistance = 0;
    double widestWeld = 0;
    // Distinct stored corners joined to another vertex (their corners moved onto it).
    std::size_t verticesWelded = 0;
    // Facets removed: with two equal vertices or no area, with the vertices of another, or in a
    // small shell (with RepairOptions::smallShellFacets).
    std::size_t degenerateFacetsRemoved = 0;
    std::size_t duplicateFacetsRemoved = 0;
    std::size_t smallShellsRemoved = 0;
    std::size_t smallShellFacetsRemoved = 0;
    // Facets of the model that face the other way now.
    std::size_t facetsReversed = 0;
    // Facets on non-manifold edges that bound no solid with any other facet there.
    std::size_t unpairedFacetEdges = 0;
    // Edges whose facets no orientation makes agree (a one-sided shell).
    std::size_t unorientableEdges = 0;
    // Boundary loops closed, the facets that closed them, and the loops that could not be.
    std::size_t holesFilled = 0;
    std::size_t facetsAdded = 0;
    std::size_t holesLeftOpen = 0;
    // Facets split where a facet without area had closed a gap along their edge.
    std::size_t facetsSplit = 0;
    // Stored normals of the model's facets that disagreed with their final winding.
    std::size_t normalsFixed = 0;
    // Closed shells that enclose no volume: a sheet (a loose facet, a flat part) closed on
    // itself. They face no way and print nothing.
    std::size_t flatShells = 0;
    // Shells of the model as given (after the weld), and as repaired.
    std::size_t shellsBefore = 0;
    std::size_t shellsAfter = 0;
    // Signed volumes of the model as given and as repaired.
    double volumeBefore = 0;
    double volumeAfter = 0;
    // The health of the repaired facets, corners matched as stored.
    MeshHealth after;

    // Whether any facet or stored normal changed.
    bool Changed() const;
    // Whether the repaired model is closed, oriented, outward, without degenerate facets, and
    // each of its shells encloses a volume.
    bool Complete() const;
};

// Repairs the facets in place, in this order: welds vertices closer than the weld distance
// (and, while open edges remain, ever closer ones up to kWidestWeldFraction of the shortest
// edge); removes degenerate and duplicate facets (and, when asked, small shells); orients every
// shell so that each edge runs once each way; closes every boundary loop with facets that follow
// the surface around it; turns closed shells outward, or inward where they lie inside an odd
// number of others (voids); sets the stored normals from the winding. A model that needs none
// of this keeps its facets as they are. Extra memory is about ten 32-bit integers per facet,
// and the facets' own array grows once when facets are added. Throws nothing.
RepairReport RepairMesh(std::vector<Triangle>& facets, const RepairOptions& options = {});

// One figure of a repair report, for the text and JSON views.
struct RepairFigure {
    // The JSON key, in snake_case: "vertices_welded".
    const char* key;
    // As a person reads it: "vertices welded".
    const char* label;
    double value;
    // A count (else a length or a volume).
    bool count;
};

// The report's figures in the order of the steps, the volumes last.
std::vector<RepairFigure> RepairFigures(const RepairReport& report);

// The report in one line: "welded 12 vertices, removed 2 facets (1 degenerate, 1 duplicate),
// reversed 12 facets, filled 2 holes with 40 facets"; "nothing to repair" when nothing changed.
std::string SummarizeRepair(const RepairReport& report);

// What the repair could not mend, for a warning: "1 hole left open, 2 unpaired facet edges";
// empty when the model is complete.
std::string DescribeUnrepaired(const RepairReport& report);

} // namespace health
