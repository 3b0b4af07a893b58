// Reads whose chunks are large enough to be read ahead on a second thread: run under
// ThreadSanitizer with the other tests labelled "threads".
#include "StlFixtures.h"

#include "StlAscii.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zemr::stl;

namespace {

TEST(ReadAsciiStl, ChunksReadAheadGiveTheSameFacetsAndFailures) {
    // Chunks large enough to be read ahead on a second thread, with facets cut anywhere.
    std::vector<Triangle> triangles;
    std::string text = "solid big\n";
    for (int i = 0; i < 4000; ++i) {
        triangles.push_back(stlfixture::MakeTriangle(0.001 * i * i - 3.0));
        text += stlfixture::AsciiFacet(triangles.back());
    }
    const std::string good = text + "endsolid big\n";
    // A name longer than any chunk, and a facet whose spaces are: kept bytes that outgrow
    // the room before a chunk.
    const std::string longWords =
        "solid " + std::string(200000, 'n') + "\n" + stlfixture::AsciiFacet(triangles[0]) +
        "facet normal" + std::string(150000, ' ') + stlfixture::AsciiFacet(triangles[1]).substr(14);
    const std::string bad = text + "facet normal 0 0 1 outer loop vertex 1 2 3 vertex x 5 6\n";
    const std::size_t lines = 1 + 4000 * 7 + 1;
    for (const std::size_t chunk : {std::size_t(64 * 1024), std::size_t(64 * 1024 + 7),
                                    std::size_t(100003), good.size() - 1}) {
        std::vector<Triangle> read;
        const StlResult result = ReadAsciiStl(good, read, chunk);
        ASSERT_TRUE(result.Ok()) << chunk << ": " << Describe(result);
        EXPECT_TRUE(stlfixture::Same(read, triangles)) << chunk;
        const StlResult longRead = ReadAsciiStl(longWords, read, chunk);
        ASSERT_TRUE(longRead.Ok()) << chunk << ": " << Describe(longRead);
        EXPECT_TRUE(stlfixture::Same(read, {triangles[0], triangles[1]})) << chunk;
        const StlResult failed = ReadAsciiStl(bad, read, chunk);
        EXPECT_EQ(failed.failure, StlFailure::NotANumber) << chunk;
        EXPECT_EQ(failed.line, lines) << chunk;
    }
}

TEST(ReadAsciiStl, FacetsShorterThanTheFirstOnesStillAllFit) {
    // Room is reserved from the length of the first facets; far shorter ones after them
    // outgrow it, and the sequence grows again from the length of the later ones.
    std::vector<Triangle> triangles;
    std::string text = "solid uneven\n";
    const std::string wide(300, ' ');
    for (int i = 0; i < 30000; ++i) {
        Triangle t{};
        t.normal.z = 1.0;
        t.vertex[0].x = i;
        t.vertex[2].y = -i;
        triangles.push_back(t);
        const std::string gap = i < 10000 ? wide : " ";
        text += "facet normal 0 0 1" + gap + "outer loop vertex " + std::to_string(i) +
                " 0 0 vertex 0 0 0 vertex 0 -" + std::to_string(i) + " 0 endloop endfacet\n";
    }
    for (const std::size_t chunk : {std::size_t(4096), kDefaultChunkSize}) {
        std::vector<Triangle> read;
        const StlResult result = ReadAsciiStl(text, read, chunk);
        ASSERT_TRUE(result.Ok()) << Describe(result);
        EXPECT_TRUE(stlfixture::Same(read, triangles)) << chunk;
    }
}

} // namespace
