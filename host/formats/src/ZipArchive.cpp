#include "ZipArchive.h"

#include "NoCase.h"

#include <formats/ReadLimits.h>

#include <zip.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace formats {

namespace {

// Inflated bytes handed to the sink at a time.
constexpr std::size_t kChunkBytes = 256 * 1024;

std::string ZipErrorText(zip_error_t* error) {
    return zip_error_strerror(error);
}

struct FileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

} // namespace

ZipArchive::~ZipArchive() {
    if (m_archive != nullptr) {
        zip_discard(m_archive);
    }
}

bool ZipArchive::OpenFile(const std::string& path, Failure& failure) {
    int code = 0;
    zip* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (archive == nullptr) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const bool system = zip_error_system_type(&error) == ZIP_ET_SYS || code == ZIP_ER_NOENT ||
                            code == ZIP_ER_OPEN || code == ZIP_ER_READ;
        failure.Set(system ? ReadProblem::Unreadable : ReadProblem::NotAnArchive,
                    system ? ZipErrorText(&error)
                           : "not a readable ZIP archive (" + ZipErrorText(&error) + ")");
        zip_error_fini(&error);
        return false;
    }
    return Opened(archive, failure);
}

bool ZipArchive::OpenBytes(std::string_view bytes, Failure& failure) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    zip* archive = source == nullptr ? nullptr : zip_open_from_source(source, ZIP_RDONLY, &error);
    if (archive == nullptr) {
        if (source != nullptr) {
            zip_source_free(source);
        }
        failure.Set(ReadProblem::NotAnArchive,
                    "not a readable ZIP archive (" + ZipErrorText(&error) + ")");
        zip_error_fini(&error);
        return false;
    }
    zip_error_fini(&error);
    return Opened(archive, failure);
}

bool ZipArchive::Opened(zip* archive, Failure& failure) {
    m_archive = archive;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    try {
        m_names.reserve(static_cast<std::size_t>(std::max<zip_int64_t>(count, 0)));
        for (zip_int64_t i = 0; i < count; ++i) {
            const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
            m_names.emplace_back(name == nullptr ? "" : name);
        }
    } catch (const std::bad_alloc&) {
        failure.Set(ReadProblem::OutOfMemory, "too little memory for the archive's directory");
        return false;
    }
    return true;
}

std::int64_t ZipArchive::Find(const std::string& name) const {
    for (std::size_t i = 0; i < m_names.size(); ++i) {
        if (EqualNoCase(m_names[i], name)) {
            return static_cast<std::int64_t>(i);
        }
    }
    return -1;
}

std::uint64_t ZipArchive::StatedSize(std::int64_t index) const {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(m_archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0 ||
        (stat.valid & ZIP_STAT_SIZE) == 0) {
        return 0;
    }
    return stat.size;
}

bool ZipArchive::Read(std::int64_t index, std::uint64_t limit,
                      const std::function<bool(std::string_view)>& sink, Failure& failure) const {
    const std::string& name = m_names[static_cast<std::size_t>(index)];
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(m_archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0 ||
        (stat.valid & (ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE)) !=
            (ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE)) {
        failure.Set(ReadProblem::DamagedPart, "the archive's entry for " + name + " is damaged");
        return false;
    }
    if (stat.size > limit) {
        failure.Set(ReadProblem::PartTooLarge, name + " inflates to " + std::to_string(stat.size) +
                                                   " bytes, more than the limit of " +
                                                   std::to_string(limit));
        return false;
    }
    if (stat.size > kRatioFreeBytes && stat.size / kMaxInflationRatio > stat.comp_size) {
        failure.Set(ReadProblem::PartTooLarge,
                    name + " inflates from " + std::to_string(stat.comp_size) + " to " +
                        std::to_string(stat.size) + " bytes, more than " +
                        std::to_string(kMaxInflationRatio) + " times its packed size");
        return false;
    }
    const std::unique_ptr<zip_file_t, FileCloser> file(
        zip_fopen_index(m_archive, static_cast<zip_uint64_t>(index), 0));
    if (!file) {
        failure.Set(ReadProblem::DamagedPart,
                    name + " cannot be read: " + ZipErrorText(zip_get_error(m_archive)));
        return false;
    }
    std::unique_ptr<char[]> buffer;
    try {
        buffer = std::make_unique<char[]>(kChunkBytes);
    } catch (const std::bad_alloc&) {
        failure.Set(ReadProblem::OutOfMemory, "too little memory to read " + name);
        return false;
    }
    std::uint64_t done = 0;
    for (;;) {
        const zip_int64_t got = zip_fread(file.get(), buffer.get(), kChunkBytes);
        if (got < 0) {
            failure.Set(ReadProblem::DamagedPart,
                        name + " is damaged: " + ZipErrorText(zip_file_get_error(file.get())));
            return false;
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::uint64_t>(got);
        if (done > stat.size) {
            failure.Set(ReadProblem::PartTooLarge, name + " inflates beyond the " +
                                                       std::to_string(stat.size) +
                                                       " bytes the archive states");
            return false;
        }
        if (!sink(std::string_view(buffer.get(), static_cast<std::size_t>(got)))) {
            return false;
        }
    }
    if (done != stat.size) {
        failure.Set(ReadProblem::DamagedPart, name + " is shorter than the archive states");
        return false;
    }
    return true;
}

} // namespace formats
