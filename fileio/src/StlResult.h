#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <system_error>

namespace zemr::stl {

//! Every way a load can fail; the text for a user comes from Describe.
enum class StlFailure {
    None,
    EmptyPath,           //!< no file name given
    Missing,             //!< no file at the path
    NotAFile,            //!< the path names a directory, a device, a FIFO or a socket
    Unreadable,          //!< the file exists but cannot be opened or read (systemError says why)
    NoTrueSize,          //!< the file gives other than the bytes its size says (/proc, /sys)
    TooShortForHeader,   //!< fewer than 84 bytes: no binary header and count
    NoFacetsCounted,     //!< binary facet count of 0, or of 2^31 or more (negative as stored)
    TooShortForCount,    //!< binary file holds fewer bytes than its facet count needs
    NotANumber,          //!< ASCII facet: a word where a number belongs does not convert
    MissingKeyword,      //!< ASCII facet: another word where a keyword belongs
    EndInsideFacet,      //!< ASCII facet: the file ends before the facet is complete
    KeywordOutsideFacet, //!< ASCII: a facet keyword with no "facet normal" before it
    Overlong,            //!< ASCII: a facet, or a word, of more than a mebibyte
    OutOfMemory,         //!< the facets need more memory than can be had
    NoAsciiFacet         //!< ASCII as the second reading: the text holds no facet
};

//! What a path names when it is not a regular file.
enum class StlFileKind { Directory, Fifo, CharacterDevice, BlockDevice, Socket, Other };

//! The form a file was read in; Unknown before the format check ran.
enum class StlFormat { Unknown, Ascii, Binary };

//! Outcome of one reader, with what a user needs to know about a failure.
struct StlResult {
    StlFailure failure = StlFailure::None;
    StlFormat format = StlFormat::Unknown;
    StlFileKind kind = StlFileKind::Other; //!< NotAFile
    std::uint64_t fileSize = 0;            //!< once the file is open
    std::uint32_t headerCount = 0;         //!< binary: the count word at offset 80, as stored
    std::uint64_t trailingBytes = 0;       //!< binary: bytes after the last counted facet
    std::string header;                    //!< binary: the 80 header bytes, as stored
    std::uint64_t attributeFacets = 0;     //!< binary: facets whose attribute bytes are not 0
    std::uint64_t neededBytes = 0;         //!< OutOfMemory: the size asked for
    std::uint64_t line = 0;                //!< ASCII failures: 1-based line of the offending word
    std::string found;                     //!< ASCII failures: the offending word (shortened)
    std::string expected;                  //!< MissingKeyword: the keyword that belongs there
    std::uint64_t bytesRead = 0;           //!< NoTrueSize: the bytes the file gave
    std::error_code systemError;           //!< Unreadable: the system's reason, when it gave one
    //! When this reading refused the file and the other reading, tried next, refused it too:
    //! the other reading's outcome.
    std::shared_ptr<const StlResult> otherReading;

    bool Ok() const { return failure == StlFailure::None; }
};

//! True when a reading refused what the file holds (its size, count or words), so that the
//! other reading may take it; not when the file could not be read or memory ran out.
bool RefusesContent(const StlResult& result);

//! One short sentence saying why a load failed ("" for success); after both readings,
//! "read as ASCII: ...; read as binary: ...", in the order they were tried.
std::string Describe(const StlResult& result);

} // namespace zemr::stl
