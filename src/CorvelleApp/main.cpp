#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include <fmt/format.h>

#include "AppCore/BuiltinModes.h"
#include "AppCore/CallLens.h"
#include "AppCore/SkinCatalog.h"
#include "Store/RecordingSearcher.h"
#include "Store/SQLiteStore.h"
#include "Support/Date.h"
#include "Support/Uuid.h"

namespace {

// A self-check of what the program holds: its built-in data, and a scratch database that
// saves, reads and finds one dictation. Prints one line per check; exits non-zero on failure.
int runSmoke()
{
    int failures = 0;
    auto check = [&](const std::string& name, bool ok, const std::string& detail) {
        std::printf("%s %s%s%s\n", ok ? "ok" : "FAIL", name.c_str(), detail.empty() ? "" : " — ", detail.c_str());
        failures += ok ? 0 : 1;
    };

    auto modes = AppCore::BuiltinModes::all();
    check("built-in modes", modes.size() == 8, fmt::format("{} modes", modes.size()));
    auto lenses = AppCore::BuiltinCallLenses::all();
    check("call lenses", lenses.size() == 5, fmt::format("{} lenses", lenses.size()));
    auto skins = AppCore::SkinCatalog::loadFromBundle();
    check("skin catalogue", skins.skin(std::string(AppCore::SkinCatalog::commonSkinID)).has_value(),
        fmt::format("{} skins", skins.all.size()));

    std::string pattern = (std::filesystem::temp_directory_path() / "corvelle-smoke-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        check("scratch folder", false, "mkdtemp failed");
        return 1;
    }
    std::filesystem::path scratch(pattern);
    try {
        auto store = std::make_shared<Store::SQLiteStore>((scratch / "Corvelle" / "quorrel.sqlite").string());
        auto now = Support::Date::now();
        AppCore::Recording take(Support::newUuidString(), AppCore::Recording::Kind::dictation, std::nullopt,
            "Café com leite às três — don't forget", std::nullopt, 2.5, now, std::nullopt, "builtin.cleanup",
            std::nullopt, std::nullopt, std::nullopt, std::nullopt, now, std::nullopt, std::nullopt, std::nullopt,
            std::nullopt);
        store->saveRecording(take);
        check("store round trip", store->recording(take.id) == take, "");
        Store::RecordingSearcher searcher(store);
        auto hits = searcher.search("leite", std::nullopt, std::nullopt, 10);
        check("full-text search", hits.size() == 1 && hits.front().recordingID == take.id,
            fmt::format("{} hit(s)", hits.size()));
    } catch (const std::exception& error) {
        check("store", false, error.what());
    }
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::set<std::string> arguments(argv + 1, argv + argc);
    if (arguments.count("--smoke") || arguments.count("--headless"))
        return runSmoke();

    std::puts("Corvelle 0.1.0");
    for (const auto& mode : AppCore::BuiltinModes::all())
        std::printf("mode %s — %s\n", mode.id.c_str(), mode.name.c_str());
    return 0;
}
