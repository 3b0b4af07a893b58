#pragma once

#include "ZipArchive.h"

#include <cstdint>
#include <string>
#include <string_view>

struct XML_ParserStruct;

namespace formats {

// Hears the elements of an XML stream. Names come as "namespace local" (a space between), or
// the bare local name outside any namespace; attributes as name, value pairs ending in null.
class XmlElementHandler {
public:
    virtual ~XmlElementHandler() = default;
    // An element starts.
    virtual void Start(std::string_view name, const char** attributes) = 0;
    // The element last started and not yet ended ends.
    virtual void End(std::string_view name) = 0;
};

// A namespace-aware, streaming XML parser (expat) that refuses what a 3MF never needs and
// what would make it hold much memory: a document type (and so any entity definition),
// elements nested deeper than kMaxElementDepth, a token longer than kMaxTokenBytes.
class XmlStream {
public:
    // Parses into handler; part names the stream in reasons.
    XmlStream(XmlElementHandler& handler, std::string part, Failure& failure);
    ~XmlStream();
    XmlStream(const XmlStream&) = delete;
    XmlStream& operator=(const XmlStream&) = delete;

    // Parses the next bytes; last marks the end of the document. false once the stream failed.
    bool Feed(std::string_view bytes, bool last);
    // Stops the parse with a failure found by the handler.
    void Fail(ReadProblem problem, const std::string& why);
    // The line of the element being handled, for reasons.
    std::uint64_t Line() const;
    // The stream's name, as given.
    const std::string& Part() const { return m_part; }

private:
    static void OnStart(void* self, const char* name, const char** attributes);
    static void OnEnd(void* self, const char* name);
    static void OnOther(void* self, const char* text, int length);
    static void OnDoctype(void* self, const char* name, const char* system, const char* pub,
                          int internal);
    void Seen();

    XmlElementHandler& m_handler;
    std::string m_part;
    Failure& m_failure;
    XML_ParserStruct* m_parser = nullptr;
    int m_depth = 0;
    std::uint64_t m_fed = 0;
    std::uint64_t m_seen = 0;
};

} // namespace formats
