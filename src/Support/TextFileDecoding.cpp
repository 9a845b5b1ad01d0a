#include "Support/TextFileDecoding.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

#include <unicode/ucnv.h>
#include <unicode/ucsdet.h>
#include <unicode/utf8.h>

namespace Support::TextFileDecoding {

namespace {

// The length of the longest prefix of `bytes` that is well-formed UTF-8, and whether the rest
// is only the start of one more character.
struct Utf8Scan {
    std::size_t validLength = 0;
    bool restIsPartialCharacter = false;
};

Utf8Scan scanUtf8(std::string_view bytes)
{
    Utf8Scan scan;
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const auto length = static_cast<std::int32_t>(bytes.size());
    std::int32_t offset = 0;
    while (offset < length) {
        const auto start = offset;
        UChar32 codePoint = 0;
        U8_NEXT(data, offset, length, codePoint);
        if (codePoint < 0) {
            scan.validLength = static_cast<std::size_t>(start);
            // A lead byte whose trail bytes run past the end is a character cut short, no fault.
            const auto lead = data[start];
            const auto needed = static_cast<std::int32_t>(U8_COUNT_TRAIL_BYTES(lead)) + 1;
            scan.restIsPartialCharacter = needed > 1 && start + needed > length && offset == length;
            return scan;
        }
    }
    scan.validLength = bytes.size();
    return scan;
}

// Text, as opposed to data: no control characters but the four a text file uses.
bool textFileDecodingLooksLikeText(std::string_view utf8)
{
    const auto* data = reinterpret_cast<const std::uint8_t*>(utf8.data());
    const auto length = static_cast<std::int32_t>(utf8.size());
    std::int32_t offset = 0;
    while (offset < length) {
        UChar32 codePoint = 0;
        U8_NEXT(data, offset, length, codePoint);
        if (codePoint < 0)
            return false;
        const bool c0 = codePoint < 0x20 && codePoint != '\t' && codePoint != '\n' && codePoint != '\f'
            && codePoint != '\r';
        const bool c1 = codePoint >= 0x7F && codePoint <= 0x9F;
        if (c0 || c1)
            return false;
    }
    return true;
}

bool startsWithUtf16Mark(std::string_view bytes)
{
    return bytes.size() >= 2
        && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF'));
}

std::optional<std::string> convertDetected(std::string_view bytes)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCharsetDetector, decltype(&ucsdet_close)> detector(ucsdet_open(&status), &ucsdet_close);
    if (U_FAILURE(status))
        return std::nullopt;
    ucsdet_setText(detector.get(), bytes.data(), static_cast<std::int32_t>(bytes.size()), &status);
    const UCharsetMatch* match = ucsdet_detect(detector.get(), &status);
    if (U_FAILURE(status) || !match)
        return std::nullopt;
    const char* name = ucsdet_getName(match, &status);
    if (U_FAILURE(status) || !name)
        return std::nullopt;
    std::unique_ptr<UConverter, decltype(&ucnv_close)> converter(ucnv_open(name, &status), &ucnv_close);
    if (U_FAILURE(status))
        return std::nullopt;
    // A byte the encoding has no character for makes the whole reading fail.
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status))
        return std::nullopt;
    std::vector<UChar> utf16(bytes.size() * 2 + 2);
    const auto utf16Length = ucnv_toUChars(converter.get(), utf16.data(), static_cast<std::int32_t>(utf16.size()),
        bytes.data(), static_cast<std::int32_t>(bytes.size()), &status);
    if (U_FAILURE(status))
        return std::nullopt;
    std::unique_ptr<UConverter, decltype(&ucnv_close)> toUtf8(ucnv_open("UTF-8", &status), &ucnv_close);
    if (U_FAILURE(status))
        return std::nullopt;
    std::string utf8(static_cast<std::size_t>(utf16Length) * 3 + 1, '\0');
    const auto utf8Length = ucnv_fromUChars(
        toUtf8.get(), utf8.data(), static_cast<std::int32_t>(utf8.size()), utf16.data(), utf16Length, &status);
    if (U_FAILURE(status))
        return std::nullopt;
    utf8.resize(static_cast<std::size_t>(utf8Length));
    if (utf8.rfind("\xEF\xBB\xBF", 0) == 0)
        utf8.erase(0, 3);
    return utf8;
}

} // namespace

std::optional<std::string> decode(std::string_view bytes, bool cutShort)
{
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0)
        bytes.remove_prefix(3);
    const auto scan = scanUtf8(bytes);
    if (scan.validLength == bytes.size() || (cutShort && scan.restIsPartialCharacter)) {
        const auto text = bytes.substr(0, scan.validLength);
        if (textFileDecodingLooksLikeText(text))
            return std::string(text);
        return std::nullopt;
    }
    if (!startsWithUtf16Mark(bytes) && bytes.find('\0') != std::string_view::npos)
        return std::nullopt;
    auto converted = convertDetected(bytes);
    if (!converted || !textFileDecodingLooksLikeText(*converted))
        return std::nullopt;
    return converted;
}

std::optional<std::string> readRegularFile(const std::string& path, std::size_t limit)
{
    // Not blocking on the open, so a named pipe with no writer is turned down, not waited on.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0)
        return std::nullopt;
    const std::unique_ptr<int, void (*)(int*)> closer(new int(descriptor), [](int* held) {
        ::close(*held);
        delete held;
    });
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    std::string bytes;
    bytes.resize(limit + 1);
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const auto got = ::read(descriptor, bytes.data() + filled, bytes.size() - filled);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (got == 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    const bool cutShort = filled > limit;
    bytes.resize(cutShort ? limit : filled);
    return decode(bytes, cutShort);
}

} // namespace Support::TextFileDecoding
