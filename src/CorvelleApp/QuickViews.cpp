#include "CorvelleApp/QuickViews.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

#include <dlfcn.h>

#include "Support/Log.h"

// Defined by the Qt Quick half (QuickViewsLibrary.cpp): present here when it is linked in (the
// suites), looked up in the views library otherwise (the program).
extern "C" CorvelleApp::QuickViews* corvelle_quick_views() __attribute__((weak));

namespace CorvelleApp {

namespace {

namespace fs = std::filesystem;

// The views library beside the running executable, else under <prefix>/lib/corvelle; none when
// it is in neither place.
std::optional<fs::path> findViewsLibrary()
{
    std::error_code error;
    const fs::path folder = fs::read_symlink("/proc/self/exe", error).parent_path();
    if (error) {
        return std::nullopt;
    }
    for (const fs::path& candidate :
        { folder / viewsLibraryName, (folder / ".." / "lib" / "corvelle" / viewsLibraryName).lexically_normal() }) {
        if (fs::is_regular_file(candidate, error)) {
            return candidate;
        }
    }
    return std::nullopt;
}

void sayCannotLoad(const std::string& path, const std::string& reason)
{
    Support::Log::error("Corvelle views: cannot load the views library path={} reason={}", path, reason);
}

[[noreturn]] void cannotLoad(const std::string& path, const std::string& reason)
{
    sayCannotLoad(path, reason);
    // Nothing but the ghost could be shown from here on. The store keeps every committed write
    // through an abrupt end, as through a kill.
    std::_Exit(1);
}

bool softwareDrawing = false;

QuickViews& load()
{
    if (corvelle_quick_views != nullptr) {
        return *corvelle_quick_views();
    }
    const auto path = findViewsLibrary();
    if (!path) {
        cannotLoad(viewsLibraryName, "missing");
    }
    const auto start = std::chrono::steady_clock::now();
    // Every symbol bound now: a library that does not fit this executable fails here, not at
    // some later call.
    void* handle = ::dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = ::dlerror();
        cannotLoad(path->string(), reason != nullptr ? reason : "unknown");
    }
    using Entry = QuickViews* (*)();
    const auto entry = reinterpret_cast<Entry>(::dlsym(handle, "corvelle_quick_views"));
    QuickViews* views = entry != nullptr ? entry() : nullptr;
    if (views == nullptr) {
        cannotLoad(path->string(), "no views in the library");
    }
    const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    Support::Log::info("Corvelle views: loaded path={} ms={}", path->string(), static_cast<long>(ms));
    return *views;
}

} // namespace

const std::shared_ptr<CorvelleUI::PanelViews>& LazyPanelViews::get()
{
    if (!views_) {
        views_ = quickViews().makePanelViews();
    }
    return views_;
}

bool isQuickHalfFile(std::string_view file)
{
    const auto slash = file.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? file : file.substr(slash + 1);
    if (name == viewsLibraryName) {
        return true;
    }
    // Qt's own: libQt6Quick*.so.6 (Templates2, Controls2 and their kin) and libQt6Qml*.so.6
    // (Models, WorkerScript), and any library under a QML import folder ("/qml/QtQuick/…").
    const bool qtQuickOrQml = name.starts_with("libQt6Quick") || name.starts_with("libQt6Qml");
    return (qtQuickOrQml && name.find(".so") != std::string_view::npos)
        || (file.find("/qml/") != std::string_view::npos && name.ends_with(".so"));
}

bool hasQuickViews()
{
    if (corvelle_quick_views != nullptr || findViewsLibrary()) {
        return true;
    }
    sayCannotLoad(viewsLibraryName, "missing");
    return false;
}

QuickViews& quickViews()
{
    static QuickViews& views = []() -> QuickViews& {
        auto& loaded = load();
        if (softwareDrawing) {
            loaded.drawInSoftware();
        }
        return loaded;
    }();
    return views;
}

void drawQuickViewsInSoftware()
{
    softwareDrawing = true;
}

} // namespace CorvelleApp
