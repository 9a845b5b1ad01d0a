#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Support {

// Builds a multipart/form-data body part by part, in the order the parts are added:
//   "--" boundary CRLF, the part's header lines, CRLF, its content, CRLF
// for every part, then "--" boundary "--" CRLF. Field names and file names are written inside
// double quotes with '"', CR and LF percent-encoded (%22, %0D, %0A), so no name can add a header
// line or end the part early.
class Multipart {
public:
    // A boundary of "corvelle-" and a new random identifier (45 characters), which no content
    // is expected to contain.
    Multipart();
    // A boundary chosen by the caller (tests that compare bytes). Throws std::invalid_argument
    // for an empty boundary or one with characters outside the printable ASCII range.
    explicit Multipart(std::string boundary);

    // Content-Disposition: form-data; name="<name>", then the value.
    void addField(std::string_view name, std::string_view value);
    // Content-Disposition: form-data; name="<name>"; filename="<fileName>",
    // Content-Type: <contentType>, then the bytes. Throws std::invalid_argument when the
    // content type contains a line break. Room for the closing delimiter is kept as well, so
    // a body that ends with its file is copied once, here, and never again.
    void addFile(
        std::string_view name, std::string_view fileName, std::string_view contentType, std::string_view bytes);

    // The body of the parts added so far and a last file part whose bytes stay where they are:
    // `head` runs up to the file's bytes (its header lines included), `tail` follows them (the
    // part's line end and the closing delimiter), so head, bytes and tail in a row are the
    // body that addFile and body() would give. Throws as addFile does.
    struct BodyAroundFile {
        std::string head;
        std::string tail;
    };
    BodyAroundFile bodyEndingWithFile(std::string_view name, std::string_view fileName, std::string_view contentType) &&;

    const std::string& boundary() const { return boundary_; }
    // "multipart/form-data; boundary=" followed by the boundary.
    std::string contentType() const;
    // The whole body with its closing delimiter.
    std::string body() const&;
    // The same, written in place and moved out: no copy of the parts.
    std::string body() &&;

private:
    // "--" boundary CRLF, and "--" boundary "--" CRLF.
    std::size_t delimiterSize() const;
    std::size_t closingSize() const;
    void appendDelimiter();
    // The delimiter and header lines of a file part, reserving room for `bytesToFollow` more.
    void appendFileHead(std::string_view name, std::string_view fileName, std::string_view contentType,
        std::size_t bytesToFollow);
    void appendClosing(std::string& body) const;

    std::string boundary_;
    std::string parts_;
};

} // namespace Support
