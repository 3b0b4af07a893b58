#pragma once

#include <geometry/ZEMRGePrint.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace formats {

// The model file formats read besides STL.
enum class ModelFormat { ThreeMf, Obj };

// The platform's width and depth in millimetres. A 3MF keeps its build items in bed
// coordinates, with the origin at the bed's front-left corner; the platform has its centre at
// the origin, so a read moves each item by minus half of these and a write by plus half.
struct BedSize {
    double width = 0;
    double depth = 0;
};

// What a read skipped, counted for a note; none of it is an error.
struct IgnoredContent {
    std::size_t materials = 0;  // 3MF material groups; OBJ usemtl and mtllib lines
    std::size_t colours = 0;    // 3MF colour groups; OBJ vertices carrying a colour
    std::size_t textures = 0;   // 3MF texture groups and texture parts
    std::size_t thumbnails = 0; // images in a 3MF archive
    std::size_t metadata = 0;   // 3MF metadata elements and slicer configuration parts
    std::size_t groups = 0;     // OBJ g, o and s lines
    std::size_t other = 0;      // elements, parts or lines of any other kind

    // All of them together.
    std::size_t Total() const {
        return materials + colours + textures + thumbnails + metadata + groups + other;
    }
};

// One model a file gives: a build item of a 3MF, the whole of an OBJ.
struct ReadModel {
    // The 3MF object's name; for an object without one the file's name and the item's
    // number ("plate.3mf#2"); for an OBJ the file's name.
    std::string name;
    // The facets in platform coordinates, in millimetres; each normal is the unit normal of
    // the facet's winding (zero for a facet of no area).
    std::vector<Triangle> facets;
};

// Why a read failed.
enum class ReadProblem {
    None,
    Unavailable,       // this build reads and writes STL only
    Unreadable,        // the file could not be opened or read (system reason in why)
    NotAnArchive,      // not a ZIP archive, or a damaged one
    MissingStartPart,  // no 3D model relationship, or its part is not in the archive
    PathLeavesArchive, // a part name climbs above the archive's root
    PartTooLarge,      // a part states or inflates to more than the limits allow
    DamagedPart,       // a part's data does not inflate or its checksum fails
    MalformedXml,      // not well-formed XML, or an XML construct of no use here
    DocumentType,      // a DTD or an entity definition
    MalformedValue,    // an attribute or OBJ value that is no number of the kind needed
    UnknownUnit,       // a 3MF unit other than the six known
    VertexOutOfRange,  // a triangle or face names a vertex that does not exist
    FaceTooShort,      // an OBJ face with fewer than 3 vertices
    BadCoordinate,     // a coordinate not finite, or beyond the limit
    BadTransform,      // a transform not finite, or singular
    ComponentCycle,    // an object made, directly or not, of itself
    ComponentsTooDeep, // components within components deeper than the limit
    UnknownObject,     // an object id that names no object
    TooManyFacets,     // more facets than the limit, counted with every component
    NoModel,           // nothing to build: no build item, or no facet at all
    OutOfMemory
};

// The outcome of a read: the models, or the problem and its reason.
struct ModelFileRead {
    ModelFormat format = ModelFormat::ThreeMf;
    std::vector<ReadModel> models; // in the file's order; empty on failure
    IgnoredContent ignored;
    std::uint64_t fileSize = 0;
    ReadProblem problem = ReadProblem::None;
    std::string why; // on failure one short reason for a person; empty on success

    // True when the file was read.
    bool Ok() const { return problem == ReadProblem::None; }
};

} // namespace formats
