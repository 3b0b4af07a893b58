#pragma once

#include "MeshAssembly.h"
#include "ZipArchive.h"

#include <formats/ModelRead.h>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace formats {

// A reference from a component or a build item to an object, perhaps in another model part.
struct ObjectReference {
    std::uint32_t objectId = 0;
    std::string part; // the entry name of the object's model part
    Affine transform;
    std::uint64_t line = 0; // where the reference stands, for reasons
};

// An object of a model part: a mesh, components, or (against the format) both or neither.
struct ModelObject {
    std::uint32_t id = 0;
    std::string name;
    IndexedMesh mesh;
    std::vector<ObjectReference> components;
    std::uint64_t line = 0;
};

// What one model part of a 3MF holds.
struct ModelPart {
    std::string entry;      // its entry name in the archive
    double unitScale = 1.0; // millimetres per unit of its model element
    std::vector<ModelObject> objects;
    std::unordered_map<std::uint32_t, std::size_t> objectIndex; // id to position in objects
    std::vector<ObjectReference> items;                         // its build, in order
};

// The millimetres in one unit of a 3MF model's unit attribute; false for an unknown unit.
bool UnitScale(std::string_view unit, double& millimetres);

// Reads the model part at index into part, counting what it skips in ignored and telling
// bytes of each inflated chunk; false with failure set when it cannot be read or is malformed.
bool ReadModelPart(const ZipArchive& archive, std::int64_t index, ModelPart& part,
                   IgnoredContent& ignored, const std::function<void(std::uint64_t)>& bytes,
                   Failure& failure);

} // namespace formats
