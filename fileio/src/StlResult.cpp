#include "StlResult.h"

#include "StlAscii.h"
#include "StlBinary.h"

namespace zemr::stl {

namespace {

std::string AtLine(const StlResult& result) {
    return "malformed facet at line " + std::to_string(result.line) + ": ";
}

const char* KindName(StlFileKind kind) {
    switch (kind) {
    case StlFileKind::Directory:
        return "a directory";
    case StlFileKind::Fifo:
        return "a FIFO (named pipe)";
    case StlFileKind::CharacterDevice:
        return "a character device";
    case StlFileKind::BlockDevice:
        return "a block device";
    case StlFileKind::Socket:
        return "a socket";
    case StlFileKind::Other:
        break;
    }
    return "something other than a file";
}

std::string NoFacets(const StlResult& result) {
    const std::string count = "the binary facet count is " + std::to_string(result.headerCount);
    if (result.headerCount == 0) {
        return count + ", so the file holds no facet";
    }
    return count + ", more than the " + std::to_string(kLargestBinaryCount) +
           " a binary STL can hold";
}

std::string NoMemory(const StlResult& result) {
    if (result.neededBytes == 0) {
        return "there is not enough memory to read the file";
    }
    std::string text = "there is not enough memory for ";
    if (result.format == StlFormat::Binary && result.headerCount > 0) {
        text += "the " + std::to_string(result.headerCount) + " facets of the file: ";
    } else {
        text += "the facets of the file: ";
    }
    return text + "they need " + std::to_string(result.neededBytes) + " bytes";
}

std::string Unreadable(const StlResult& result) {
    const std::string text = "the file cannot be read";
    return result.systemError ? text + ": " + result.systemError.message() : text;
}

std::string NoTrueSize(const StlResult& result) {
    const std::string reported = std::to_string(result.fileSize);
    const std::string gave = result.bytesRead > result.fileSize
                                 ? "the file reports " + reported + " bytes but gives more"
                                 : "the file ends after " + std::to_string(result.bytesRead) +
                                       " of the " + reported + " bytes it reports";
    return gave + ": a special file (as those of /proc and /sys) has no size, and is not read "
                  "as a model";
}

const char* ReadingName(StlFormat format) {
    return format == StlFormat::Ascii ? "read as ASCII: " : "read as binary: ";
}

std::string DescribeOne(const StlResult& result) {
    switch (result.failure) {
    case StlFailure::None:
        return {};
    case StlFailure::EmptyPath:
        return "no file name was given";
    case StlFailure::Missing:
        return "the file does not exist";
    case StlFailure::NotAFile:
        if (result.kind == StlFileKind::Directory) {
            return "the path names a directory, not a file";
        }
        return std::string("the path names ") + KindName(result.kind) + ", not a regular file";
    case StlFailure::Unreadable:
        return Unreadable(result);
    case StlFailure::NoTrueSize:
        return NoTrueSize(result);
    case StlFailure::TooShortForHeader:
        return "the file holds " + std::to_string(result.fileSize) +
               " bytes, fewer than the 84 of a binary STL header";
    case StlFailure::NoFacetsCounted:
        return NoFacets(result);
    case StlFailure::TooShortForCount:
        return "the file holds " + std::to_string(result.fileSize) + " bytes but its " +
               std::to_string(result.headerCount) + " facets need " +
               std::to_string(BinaryFileSize(result.headerCount));
    case StlFailure::NotANumber:
        return AtLine(result) + "'" + result.found + "' is not a number";
    case StlFailure::MissingKeyword:
        return AtLine(result) + "expected '" + result.expected + "' but found '" + result.found +
               "'";
    case StlFailure::EndInsideFacet:
        return AtLine(result) + "the file ends inside the facet that starts there";
    case StlFailure::KeywordOutsideFacet:
        return AtLine(result) + "'" + result.found + "' stands outside a facet";
    case StlFailure::Overlong:
        return AtLine(result) + "'" + result.found + "' starts a word or facet of more than " +
               std::to_string(kLongestPiece) + " bytes";
    case StlFailure::OutOfMemory:
        return NoMemory(result);
    case StlFailure::NoAsciiFacet:
        return "it holds no facet";
    }
    return "unknown failure";
}

} // namespace

bool RefusesContent(const StlResult& result) {
    switch (result.failure) {
    case StlFailure::TooShortForHeader:
    case StlFailure::NoFacetsCounted:
    case StlFailure::TooShortForCount:
    case StlFailure::NotANumber:
    case StlFailure::MissingKeyword:
    case StlFailure::EndInsideFacet:
    case StlFailure::KeywordOutsideFacet:
    case StlFailure::Overlong:
    case StlFailure::NoAsciiFacet:
        return true;
    default:
        return false;
    }
}

std::string Describe(const StlResult& result) {
    if (result.Ok() || result.otherReading == nullptr) {
        return DescribeOne(result);
    }
    const StlResult& other = *result.otherReading;
    return ReadingName(result.format) + DescribeOne(result) + "; " + ReadingName(other.format) +
           DescribeOne(other);
}

} // namespace zemr::stl
