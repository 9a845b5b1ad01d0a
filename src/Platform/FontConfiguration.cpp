#include "Platform/FontConfiguration.h"

#include <set>
#include <string_view>
#include <utility>

#include <fontconfig/fontconfig.h>

#include "Support/Text.h"

namespace Platform {

namespace {

bool isWebFont(const std::string& file)
{
    const auto dot = file.rfind('.');
    if (dot == std::string::npos)
        return false;
    const auto extension = Support::Text::lowercased(std::string_view(file).substr(dot + 1));
    return extension == "woff" || extension == "woff2";
}

std::string stringOf(FcPattern* pattern, const char* object)
{
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || value == nullptr)
        return {};
    return reinterpret_cast<const char*>(value);
}

std::vector<FontFace> listedFaces()
{
    std::vector<FontFace> faces;
    FcPattern* everything = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_FILE, nullptr);
    if (FcFontSet* set = FcFontList(nullptr, everything, objects)) {
        faces.reserve(static_cast<std::size_t>(set->nfont));
        for (int index = 0; index < set->nfont; ++index)
            faces.push_back({ stringOf(set->fonts[index], FC_FAMILY), stringOf(set->fonts[index], FC_STYLE),
                stringOf(set->fonts[index], FC_FILE) });
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(everything);
    return faces;
}

std::string xmlText(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// The configuration fontconfig loaded, read again with `files` rejected, made the current one.
// Left as it was when any step fails.
void rejectFiles(const std::vector<std::string>& files)
{
    std::string rules = "<?xml version=\"1.0\"?><!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">"
                        "<fontconfig><selectfont><rejectfont>";
    for (const auto& file : files)
        rules += "<glob>" + xmlText(file) + "</glob>";
    rules += "</rejectfont></selectfont></fontconfig>";
    FcConfig* narrowed = FcInitLoadConfig();
    if (narrowed == nullptr)
        return;
    if (FcConfigParseAndLoadFromMemory(narrowed, reinterpret_cast<const FcChar8*>(rules.c_str()), FcTrue)
        && FcConfigBuildFonts(narrowed))
        FcConfigSetCurrent(narrowed);
    FcConfigDestroy(narrowed);
}

} // namespace

std::vector<std::string> redundantWebFonts(const std::vector<FontFace>& faces)
{
    std::set<std::pair<std::string, std::string>> plain;
    for (const auto& face : faces)
        if (!face.file.empty() && !isWebFont(face.file))
            plain.emplace(face.family, face.style);
    std::vector<std::string> redundant;
    std::set<std::string> named;
    for (const auto& face : faces) {
        if (!isWebFont(face.file) || face.file.find_first_of("*?[") != std::string::npos)
            continue;
        if (plain.contains({ face.family, face.style }) && named.insert(face.file).second)
            redundant.push_back(face.file);
    }
    return redundant;
}

bool readFontConfiguration()
{
    if (!FcInit())
        return false;
    // Narrowed once: the rebuilt configuration lists no redundant file any more.
    const auto redundant = redundantWebFonts(listedFaces());
    if (!redundant.empty())
        rejectFiles(redundant);
    return true;
}

} // namespace Platform
