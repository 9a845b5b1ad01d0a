#include <Support/Multipart.h>

#include <Support/Uuid.h>

#include <stdexcept>

namespace Support {

namespace {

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
    parts_ += "--" + boundary_ + "\r\n";
    parts_ += "Content-Disposition: form-data; name=\"" + quotedName(name) + "\"\r\n\r\n";
    parts_ += value;
    parts_ += "\r\n";
}

void Multipart::addFile(
    std::string_view name, std::string_view fileName, std::string_view contentType, std::string_view bytes)
{
    if (contentType.find_first_of("\r\n") != std::string_view::npos) {
        throw std::invalid_argument("multipart content type contains a line break");
    }
    parts_ += "--" + boundary_ + "\r\n";
    parts_ += "Content-Disposition: form-data; name=\"" + quotedName(name) + "\"; filename=\"" + quotedName(fileName)
        + "\"\r\n";
    parts_ += "Content-Type: ";
    parts_ += contentType;
    parts_ += "\r\n\r\n";
    parts_ += bytes;
    parts_ += "\r\n";
}

std::string Multipart::contentType() const
{
    return "multipart/form-data; boundary=" + boundary_;
}

std::string Multipart::body() const
{
    return parts_ + "--" + boundary_ + "--\r\n";
}

} // namespace Support
