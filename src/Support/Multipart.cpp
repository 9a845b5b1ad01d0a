#include <Support/Multipart.h>

#include <Support/Uuid.h>

#include <stdexcept>

namespace Support {

namespace {

constexpr std::string_view contentTypeLabel = "Content-Type: ";
constexpr std::string_view headEnd = "\r\n\r\n";
constexpr std::string_view lineEnd = "\r\n";

std::string quotedName(std::string_view name)
{
    std::string result;
    result.reserve(name.size());
    for (char c : name) {
        switch (c) {
        case '"':
            result += "%22";
            break;
        case '\r':
            result += "%0D";
            break;
        case '\n':
            result += "%0A";
            break;
        default:
            result += c;
        }
    }
    return result;
}

} // namespace

Multipart::Multipart()
    : boundary_("corvelle-" + newUuidString())
{
}

Multipart::Multipart(std::string boundary)
    : boundary_(std::move(boundary))
{
    if (boundary_.empty()) {
        throw std::invalid_argument("multipart boundary is empty");
    }
    for (char c : boundary_) {
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F) {
            throw std::invalid_argument("multipart boundary has a character outside printable ASCII");
        }
    }
}

void Multipart::addField(std::string_view name, std::string_view value)
{
    appendDelimiter();
    parts_ += "Content-Disposition: form-data; name=\"" + quotedName(name) + "\"\r\n\r\n";
    parts_ += value;
    parts_ += "\r\n";
}

void Multipart::appendFileHead(
    std::string_view name, std::string_view fileName, std::string_view contentType, std::size_t bytesToFollow)
{
    if (contentType.find_first_of("\r\n") != std::string_view::npos) {
        throw std::invalid_argument("multipart content type contains a line break");
    }
    const std::string disposition = "Content-Disposition: form-data; name=\"" + quotedName(name) + "\"; filename=\""
        + quotedName(fileName) + "\"\r\n";
    parts_.reserve(parts_.size() + delimiterSize() + disposition.size() + contentTypeLabel.size() + contentType.size()
        + headEnd.size() + bytesToFollow);
    appendDelimiter();
    parts_ += disposition;
    parts_ += contentTypeLabel;
    parts_ += contentType;
    parts_ += headEnd;
}

void Multipart::addFile(
    std::string_view name, std::string_view fileName, std::string_view contentType, std::string_view bytes)
{
    // An audio file is most of the body: one allocation for it and everything that follows.
    appendFileHead(name, fileName, contentType, bytes.size() + lineEnd.size() + closingSize());
    parts_ += bytes;
    parts_ += lineEnd;
}

Multipart::BodyAroundFile Multipart::bodyEndingWithFile(
    std::string_view name, std::string_view fileName, std::string_view contentType) &&
{
    appendFileHead(name, fileName, contentType, 0);
    std::string tail(lineEnd);
    appendClosing(tail);
    return { std::move(parts_), std::move(tail) };
}

std::string Multipart::contentType() const
{
    return "multipart/form-data; boundary=" + boundary_;
}

std::string Multipart::body() const&
{
    std::string whole;
    whole.reserve(parts_.size() + closingSize());
    whole = parts_;
    appendClosing(whole);
    return whole;
}

std::string Multipart::body() &&
{
    appendClosing(parts_);
    return std::move(parts_);
}

std::size_t Multipart::delimiterSize() const
{
    return 2 + boundary_.size() + 2;
}

std::size_t Multipart::closingSize() const
{
    return 2 + boundary_.size() + 4;
}

void Multipart::appendDelimiter()
{
    parts_ += "--";
    parts_ += boundary_;
    parts_ += "\r\n";
}

void Multipart::appendClosing(std::string& body) const
{
    body += "--";
    body += boundary_;
    body += "--\r\n";
}

} // namespace Support
