#pragma once

#include <functional>
#include <optional>
#include <string>

namespace CorvelleApp {

// How the panels and the hub are drawn, chosen once at launch before the first Qt Quick window.
// On a desktop whose OpenGL could only come from a software rasterizer, Qt Quick's own software
// backend draws the same pages on the processor without loading the OpenGL driver (on Mesa that
// is libLLVM and its code generator, which a process keeps mapped once loaded).
struct QuickDrawing {
    enum class Backend {
        // Qt's own default: OpenGL where the desktop has it.
        openGL,
        software,
        // The user's environment names a backend for Qt Quick: Qt follows it.
        userChoice,
    };

    // What the launch reads about the desktop; found without loading an OpenGL driver.
    struct Desktop {
        bool onX11 = false;
        // The value of a variable of the user's environment, none when unset.
        std::function<std::optional<std::string>(const std::string&)> variable;
        bool serverOffersDirectRendering = false;
        bool serverOffersVendorOpenGL = false;
        bool deviceNodeUsable = false;
    };

    Backend backend = Backend::openGL;
    // Why, for the launch's log line.
    std::string reason;

    static QuickDrawing choose(const Desktop& desktop);
};

// Reads this desktop, makes the choice, logs it once and hands it to the Qt Quick half. UI thread, after
// the application object and before any Qt Quick window exists.
QuickDrawing::Backend chooseQuickDrawing();

} // namespace CorvelleApp
