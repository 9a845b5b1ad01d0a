// A skin manifest: any JSON value decodes to a skin or is refused with SkinDecodingError and a
// coding path; a decoded skin encodes with normalised colours and reads back equal.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "AppCore/SkinSpec.h"
#include "FuzzCheck.h"
#include "Support/Json.h"

using AppCore::SkinSpec;
using Support::Json::json;

namespace {

void checkHex(const std::string& hex)
{
    Fuzz::check(hex.size() == 7 && hex[0] == '#', "a colour that is not #RRGGBB");
    for (std::size_t i = 1; i < hex.size(); ++i)
        Fuzz::check((hex[i] >= '0' && hex[i] <= '9') || (hex[i] >= 'A' && hex[i] <= 'F'),
            "a colour with a digit that is not upper-case hexadecimal");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto value = Support::Json::parse(Fuzz::bytes(data, size));
    if (!value)
        return 0;
    std::optional<SkinSpec> spec;
    try {
        spec = value->get<SkinSpec>();
    } catch (const AppCore::SkinDecodingError& error) {
        Fuzz::check(error.what()[0] != '\0', "a decoding error without a description");
        return 0;
    }
    Fuzz::check(!spec->id.empty(), "a skin without an id");
    for (char c : spec->id)
        Fuzz::check((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_', "an id outside its alphabet");
    Fuzz::check(spec->material.bodyStops.size() >= 2, "a body with fewer than two stops");
    for (const auto& stop : spec->material.bodyStops)
        checkHex(stop.hex);
    checkHex(spec->material.outlineHex);
    checkHex(spec->material.inkHex);
    for (const auto& hex : { spec->material.inkEdgeHex, spec->material.glowHex }) {
        if (hex)
            checkHex(*hex);
    }
    Fuzz::check(spec->material.bodyAxis == "vertical" || spec->material.bodyAxis == "diagonal", "an unknown axis");

    const json encoded = *spec;
    Fuzz::check(encoded.get<SkinSpec>() == *spec, "a skin written and read back differs");
    const auto text = Support::Json::compact(encoded);
    Fuzz::check(json::parse(text).get<SkinSpec>() == *spec, "a skin written as text and read back differs");
    return 0;
}
