// A playbook file's bytes as the modes page reads them (Support::TextFileDecoding::decode), the
// first byte choosing whether the bytes are the start of a longer file: a result is well-formed
// UTF-8 with no control characters but tab, line feed, form feed and carriage return; bytes that
// are such text already read as themselves (a leading byte order mark dropped); a result reads
// back as itself; the same bytes give the same result.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "Support/TextFileDecoding.h"

namespace {

bool playbookFuzzerIsText(std::string_view text)
{
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\f' && byte != '\r')
            return false;
        if (byte == 0x7F)
            return false;
        // C1 controls, U+0080 to U+009F: C2 80 to C2 9F.
        if (byte == 0xC2 && at + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[at + 1]);
            if (next >= 0x80 && next <= 0x9F)
                return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool cutShort = (data[0] & 1) != 0;
    auto bytes = Fuzz::bytes(data + 1, size - 1);
    const auto decoded = Support::TextFileDecoding::decode(bytes, cutShort);
    const auto again = Support::TextFileDecoding::decode(bytes, cutShort);
    Fuzz::check(decoded == again, "the same bytes decode differently");

    auto withoutMark = bytes;
    if (withoutMark.substr(0, 3) == "\xEF\xBB\xBF")
        withoutMark.remove_prefix(3);
    if (Fuzz::isWellFormedUtf8(withoutMark) && playbookFuzzerIsText(withoutMark))
        Fuzz::check(decoded && *decoded == withoutMark, "text in UTF-8 does not read as itself");

    if (decoded) {
        Fuzz::check(Fuzz::isWellFormedUtf8(*decoded), "a result is ill-formed UTF-8");
        Fuzz::check(playbookFuzzerIsText(*decoded), "a result holds a control character");
        if (decoded->substr(0, 3) != "\xEF\xBB\xBF") {
            const auto reread = Support::TextFileDecoding::decode(*decoded, false);
            Fuzz::check(reread && *reread == *decoded, "a result does not read back as itself");
        }
    }
    return 0;
}
