#include "AppCore/SkinCatalog.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <numeric>
#include <set>
#include <string>
#include <system_error>

#include "AppCore/ResourceBundle.h"
#include "Support/Log.h"
#include "Support/Text.h"

namespace AppCore {

namespace fs = std::filesystem;
using Support::Json::json;

namespace {

// Places inside the bundle, in the order they are searched.
const std::array<fs::path, 2> places { fs::path("Skins"), fs::path() };

// Text order by Unicode scalar values after canonical normalisation: byte order of the NFC
// form, since UTF-8 keeps scalar order.
std::vector<std::string> sortKeys(const std::vector<std::string>& texts)
{
    std::vector<std::string> keys;
    keys.reserve(texts.size());
    for (const auto& text : texts)
        keys.push_back(Support::Text::nfc(text));
    return keys;
}

// The whole file, or no value with `error` describing why it could not be read.
std::optional<std::string> readFile(const fs::path& path, std::string& error)
{
    std::error_code status;
    if (!fs::is_regular_file(path, status)) {
        error = "not a readable file";
        return std::nullopt;
    }
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        error = std::error_code(errno, std::generic_category()).message();
        return std::nullopt;
    }
    std::string content { std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>() };
    if (stream.bad()) {
        error = "the file could not be read to its end";
        return std::nullopt;
    }
    return content;
}

// The ".json" files whose names begin with "skin_", first occurrence of each name winning,
// sorted by file name.
std::vector<fs::path> manifestFiles(const fs::path& bundle)
{
    std::vector<fs::path> files;
    std::set<std::string> seen;
    for (const auto& place : places) {
        std::error_code error;
        fs::directory_iterator entries(bundle / place, error);
        if (error)
            continue; // a missing folder lists nothing
        std::vector<fs::path> listed;
        for (const auto& entry : entries) {
            if (entry.path().extension() == ".json")
                listed.push_back(entry.path());
        }
        // Directory order is arbitrary; taking each place's files in name order keeps the
        // result independent of it.
        std::sort(listed.begin(), listed.end());
        for (const auto& path : listed) {
            std::string name = path.filename().string();
            if (name.starts_with("skin_") && seen.insert(name).second)
                files.push_back(path);
        }
    }
    std::vector<std::string> names;
    for (const auto& file : files)
        names.push_back(file.filename().string());
    auto keys = sortKeys(names);
    std::vector<std::size_t> order(files.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](auto a, auto b) { return keys[a] < keys[b]; });
    std::vector<fs::path> sorted;
    for (auto index : order)
        sorted.push_back(files[index]);
    return sorted;
}

// A name that stays inside the place it is looked up in.
bool isBareFileName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos
        && name.find('\0') == std::string_view::npos;
}

} // namespace

SkinCatalog::SkinCatalog(std::vector<SkinSpec> skins)
{
    std::vector<std::string> ids;
    for (const auto& skin : skins)
        ids.push_back(skin.id);
    auto keys = sortKeys(ids);
    std::vector<std::size_t> order(skins.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](auto a, auto b) {
        if (skins[a].family != skins[b].family)
            return skins[a].family < skins[b].family;
        return keys[a] < keys[b];
    });
    all.reserve(skins.size());
    for (auto index : order)
        all.push_back(std::move(skins[index]));
}

SkinCatalog SkinCatalog::loadFromBundle()
{
    return loadFromBundle(ResourceBundle::folder());
}

SkinCatalog SkinCatalog::loadFromBundle(const fs::path& bundle)
{
    std::vector<SkinSpec> skins;
    for (const auto& file : manifestFiles(bundle)) {
        std::string name = file.filename().string();
        std::string error;
        auto content = readFile(file, error);
        if (!content) {
            Support::Log::error("SkinCatalog: skipping malformed manifest {} — {}", name, error);
            continue;
        }
        try {
            skins.push_back(json::parse(*content).get<SkinSpec>());
        } catch (const std::exception& failure) {
            Support::Log::error("SkinCatalog: skipping malformed manifest {} — {}", name, failure.what());
        }
    }
    return SkinCatalog(std::move(skins));
}

std::optional<SkinSpec> SkinCatalog::skin(std::string_view id) const
{
    for (const auto& spec : all) {
        if (spec.id == id)
            return spec;
    }
    return std::nullopt;
}

std::optional<DecodedImage> SkinCatalog::textureImage(std::string_view baseName, const ImageDecoding& decoder)
{
    return textureImage(ResourceBundle::folder(), baseName, decoder);
}

std::optional<DecodedImage> SkinCatalog::textureImage(
    const fs::path& bundle, std::string_view baseName, const ImageDecoding& decoder)
{
    // Texture names come from manifest files; one that could leave its folder is refused.
    if (!isBareFileName(baseName))
        return std::nullopt;
    for (const char* extension : { "jpg", "jpeg", "png" }) {
        for (const auto& place : places) {
            fs::path file = bundle / place / (std::string(baseName) + "." + extension);
            std::string error;
            auto content = readFile(file, error);
            if (!content)
                continue;
            auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(content->data()), content->size());
            if (auto image = decoder.decode(bytes))
                return image;
        }
    }
    return std::nullopt;
}

} // namespace AppCore
