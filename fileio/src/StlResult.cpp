#include "StlResult.h"

#include "StlBinary.h"

namespace zemr::stl {

namespace {

std::string AtLine(const StlResult& result) {
    return "malformed facet at line " + std::to_string(result.line) + ": ";
}

} // namespace

std::string Describe(const StlResult& result) {
    switch (result.failure) {
    case StlFailure::None:
        return {};
    case StlFailure::EmptyPath:
        return "no file name was given";
    case StlFailure::Missing:
        return "the file does not exist";
    case StlFailure::NotAFile:
        return "the path names a directory, not a file";
    case StlFailure::Unreadable:
        return "the file cannot be read";
    case StlFailure::TooShortForHeader:
        return "the file holds " + std::to_string(result.fileSize) +
               " bytes, fewer than the 84 of a binary STL header";
    case StlFailure::NoFacetsCounted:
        return "the binary facet count is " + std::to_string(result.facetCount) +
               ", so the file holds no facet";
    case StlFailure::TooShortForCount:
        return "the file holds " + std::to_string(result.fileSize) + " bytes but its " +
               std::to_string(result.facetCount) + " facets need " +
               std::to_string(BinaryFileSize(result.facetCount));
    case StlFailure::NotANumber:
        return AtLine(result) + "'" + result.found + "' is not a number";
    case StlFailure::MissingKeyword:
        return AtLine(result) + "expected '" + result.expected + "' but found '" + result.found +
               "'";
    case StlFailure::EndInsideFacet:
        return AtLine(result) + "the file ends inside the facet that starts there";
    case StlFailure::KeywordOutsideFacet:
        return AtLine(result) + "'" + result.found + "' stands outside a facet";
    }
    return "unknown failure";
}

} // namespace zemr::stl
