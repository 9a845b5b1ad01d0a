// The skin catalogue of a bundle whose manifests the input writes: every manifest that decodes
// is in the catalogue, in catalogue order, a manifest that does not is left out, a name in
// "Skins" hides the same name at the top level, and a lookup finds the first skin of an id.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AppCore/SkinCatalog.h"
#include "FuzzCheck.h"
#include "Support/Json.h"
#include "Support/Log.h"

namespace fs = std::filesystem;
using AppCore::SkinCatalog;
using AppCore::SkinSpec;

namespace {

// Log lines of the manifests left out are expected by the thousand: kept from the terminal.
class Silence : public Support::LogSink {
public:
    void write(Support::LogLevel, std::string_view) override { }
};

// The scratch bundle of this process, removed when it exits.
struct Bundle {
    fs::path folder;

    Bundle()
    {
        const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        folder = base / ("corvelle-skin-catalog-" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "Skins");
        Support::Log::setSink(std::make_shared<Silence>());
    }
    ~Bundle()
    {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

const fs::path& bundle()
{
    static const Bundle instance;
    return instance.folder;
}

std::optional<SkinSpec> decoded(const std::string& text)
{
    const auto value = Support::Json::parse(text);
    if (!value)
        return std::nullopt;
    try {
        return value->get<SkinSpec>();
    } catch (const Support::Json::DecodeError&) {
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Up to six manifests, each "<place byte><name byte><text up to NUL>": the place byte picks
    // "Skins" or the top level, the name byte one of four file names.
    // The bundle holds nothing but these eight names, so removing them empties it for the input
    // without making its folders again.
    const fs::path& root = bundle();
    for (const char* place : { "Skins/", "" }) {
        for (char letter = 'a'; letter < 'a' + 4; ++letter)
            std::remove((root / (std::string(place) + "skin_" + letter + ".json")).c_str());
    }
    Fuzz::Reader input(Fuzz::bytes(data, size));
    std::map<std::string, std::string> inSkins, atTop;
    for (int i = 0; i < 6 && !input.empty(); ++i) {
        const bool skins = input.byte() % 2 == 0;
        const std::string name = "skin_" + std::string(1, static_cast<char>('a' + input.byte() % 4)) + ".json";
        const std::string text(input.until('\0'));
        std::ofstream(root / (skins ? "Skins" : "") / name, std::ios::binary) << text;
        (skins ? inSkins : atTop)[name] = text;
    }

    // What the catalogue must hold: each name once, "Skins" first, in file-name order.
    std::map<std::string, std::string> byName = atTop;
    for (const auto& [name, text] : inSkins)
        byName[name] = text;
    std::vector<SkinSpec> expected;
    for (const auto& [name, text] : byName) {
        if (auto spec = decoded(text))
            expected.push_back(std::move(*spec));
    }
    const SkinCatalog catalog = SkinCatalog::loadFromBundle(root);
    Fuzz::check(catalog == SkinCatalog(expected), "the catalogue is not the bundle's decodable manifests in order");
    Fuzz::check(SkinCatalog(catalog.all) == catalog, "sorting a catalogue again changes it");
    for (const auto& spec : catalog.all) {
        const auto found = catalog.skin(spec.id);
        Fuzz::check(found.has_value() && found->id == spec.id, "a skin of the catalogue is not found by its id");
    }
    return 0;
}
