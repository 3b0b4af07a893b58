#pragma once

#include <cstdint>

namespace zemr::stl {

//! Told how far a reader or a writer has got, once a chunk: the bytes of its source a
//! reader is done with, the facets a writer has written. Called on the reader's or the
//! writer's thread; must not throw.
class StlProgressListener {
public:
    virtual ~StlProgressListener() = default;

    //! done never goes down within one pass over a source or a mesh.
    virtual void Reached(std::uint64_t done) = 0;
};

} // namespace zemr::stl
