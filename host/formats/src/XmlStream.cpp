#include "XmlStream.h"

#include <formats/ReadLimits.h>

#include <expat.h>

#include <climits>
#include <stdexcept>

namespace formats {

XmlStream::XmlStream(XmlElementHandler& handler, std::string part, Failure& failure)
    : m_handler(handler)
    , m_part(std::move(part))
    , m_failure(failure) {
    m_parser = XML_ParserCreateNS("UTF-8", ' ');
    if (m_parser == nullptr) {
        throw std::bad_alloc();
    }
    XML_SetUserData(m_parser, this);
    XML_SetElementHandler(m_parser, &XmlStream::OnStart, &XmlStream::OnEnd);
    // Everything else (text, comments, declarations) goes here, entities still expanded.
    XML_SetDefaultHandlerExpand(m_parser, &XmlStream::OnOther);
    XML_SetStartDoctypeDeclHandler(m_parser, &XmlStream::OnDoctype);
    XML_SetParamEntityParsing(m_parser, XML_PARAM_ENTITY_PARSING_NEVER);
}

XmlStream::~XmlStream() {
    XML_ParserFree(m_parser);
}

bool XmlStream::Feed(std::string_view bytes, bool last) {
    while (!m_failure.Failed()) {
        const std::size_t piece = std::min<std::size_t>(bytes.size(), INT_MAX / 2);
        const bool final = last && piece == bytes.size();
        if (XML_Parse(m_parser, bytes.data(), static_cast<int>(piece), final ? 1 : 0) ==
            XML_STATUS_ERROR) {
            if (!m_failure.Failed()) {
                m_failure.Set(ReadProblem::MalformedXml,
                              m_part + " is not well-formed XML at line " +
                                  std::to_string(XML_GetCurrentLineNumber(m_parser)) + ": " +
                                  XML_ErrorString(XML_GetErrorCode(m_parser)));
            }
            return false;
        }
        m_fed += piece;
        bytes.remove_prefix(piece);
        if (m_fed - m_seen > kMaxTokenBytes) {
            Fail(ReadProblem::MalformedXml,
                 "it holds an XML token longer than " + std::to_string(kMaxTokenBytes) + " bytes");
            return false;
        }
        if (bytes.empty()) {
            break;
        }
    }
    return !m_failure.Failed();
}

void XmlStream::Fail(ReadProblem problem, const std::string& why) {
    m_failure.Set(problem, m_part + ": " + why);
    XML_StopParser(m_parser, XML_FALSE);
}

std::uint64_t XmlStream::Line() const {
    return XML_GetCurrentLineNumber(m_parser);
}

void XmlStream::Seen() {
    m_seen = static_cast<std::uint64_t>(XML_GetCurrentByteIndex(m_parser)) +
             static_cast<std::uint64_t>(XML_GetCurrentByteCount(m_parser));
}

void XmlStream::OnStart(void* self, const char* name, const char** attributes) {
    auto* stream = static_cast<XmlStream*>(self);
    if (stream->m_failure.Failed()) {
        return;
    }
    stream->Seen();
    if (++stream->m_depth > kMaxElementDepth) {
        stream->Fail(ReadProblem::MalformedXml,
                     "its elements are nested deeper than " + std::to_string(kMaxElementDepth));
        return;
    }
    stream->m_handler.Start(name, attributes);
}

void XmlStream::OnEnd(void* self, const char* name) {
    auto* stream = static_cast<XmlStream*>(self);
    if (stream->m_failure.Failed()) {
        return;
    }
    stream->Seen();
    --stream->m_depth;
    stream->m_handler.End(name);
}

void XmlStream::OnOther(void* self, const char* /*text*/, int /*length*/) {
    static_cast<XmlStream*>(self)->Seen();
}

void XmlStream::OnDoctype(void* self, const char* /*name*/, const char* /*system*/,
                          const char* /*pub*/, int /*internal*/) {
    static_cast<XmlStream*>(self)->Fail(
        ReadProblem::DocumentType,
        "it holds a document type definition (DTD), which a 3MF never needs");
}

} // namespace formats
