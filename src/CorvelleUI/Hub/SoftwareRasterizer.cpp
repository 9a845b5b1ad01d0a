#include "CorvelleUI/Hub/SoftwareRasterizer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace CorvelleUI {

bool isSoftwareRasterizer(std::string_view glRenderer)
{
    std::string lower(glRenderer);
    std::transform(
        lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static constexpr std::array<std::string_view, 4> names { "llvmpipe", "softpipe", "swrast", "software rasterizer" };
    return std::any_of(
        names.begin(), names.end(), [&](std::string_view name) { return lower.find(name) != std::string::npos; });
}

} // namespace CorvelleUI
