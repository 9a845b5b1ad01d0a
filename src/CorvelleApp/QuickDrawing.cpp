#include "CorvelleApp/QuickDrawing.h"

#include <array>
#include <cstdlib>
#include <string_view>

#include <QGuiApplication>

#include "CorvelleApp/QuickViews.h"
#include "Platform/X11DirectRendering.h"
#include "Support/Log.h"

namespace CorvelleApp {

namespace {

bool isSet(const QuickDrawing::Desktop& desktop, const std::string& name)
{
    const auto value = desktop.variable ? desktop.variable(name) : std::nullopt;
    return value.has_value() && !value->empty();
}

// Mesa reads this one as a boolean: any value other than these means yes.
bool asksForSoftwareOpenGL(const QuickDrawing::Desktop& desktop)
{
    const auto value = desktop.variable ? desktop.variable("LIBGL_ALWAYS_SOFTWARE") : std::nullopt;
    if (!value || value->empty()) {
        return false;
    }
    static constexpr std::array<std::string_view, 4> no { "0", "false", "n", "no" };
    for (const auto word : no) {
        if (*value == word) {
            return false;
        }
    }
    return true;
}

std::string_view nameOf(QuickDrawing::Backend backend)
{
    switch (backend) {
    case QuickDrawing::Backend::openGL:
        return "OpenGL";
    case QuickDrawing::Backend::software:
        return "software";
    case QuickDrawing::Backend::userChoice:
        return "the backend the environment names";
    }
    return "OpenGL";
}

} // namespace

QuickDrawing QuickDrawing::choose(const Desktop& desktop)
{
    for (const char* name : { "QSG_RHI_BACKEND", "QT_QUICK_BACKEND", "QMLSCENE_DEVICE" }) {
        if (isSet(desktop, name)) {
            return { Backend::userChoice, std::string(name) + " is set" };
        }
    }
    if (!desktop.onX11) {
        return { Backend::openGL, "not an X11 desktop" };
    }
    if (asksForSoftwareOpenGL(desktop)) {
        return { Backend::software, "LIBGL_ALWAYS_SOFTWARE asks for software OpenGL" };
    }
    if (desktop.serverOffersVendorOpenGL) {
        return { Backend::openGL, "the X server has its vendor's OpenGL" };
    }
    if (!desktop.serverOffersDirectRendering) {
        return { Backend::software, "the X server offers no direct rendering" };
    }
    if (!desktop.deviceNodeUsable) {
        return { Backend::software, "no graphics device under /dev/dri is usable" };
    }
    return { Backend::openGL, "the X server renders directly on a graphics device" };
}

QuickDrawing::Backend chooseQuickDrawing()
{
    QuickDrawing::Desktop desktop;
    desktop.onX11 = QGuiApplication::platformName() == QStringLiteral("xcb");
    desktop.variable = [](const std::string& name) -> std::optional<std::string> {
        const char* value = std::getenv(name.c_str());
        return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    };
    if (desktop.onX11) {
        const auto found = Platform::X11DirectRendering::read();
        desktop.serverOffersDirectRendering = found.serverOffersDirectRendering;
        desktop.serverOffersVendorOpenGL = found.serverOffersVendorOpenGL;
        desktop.deviceNodeUsable = found.deviceNodeUsable;
    }
    const auto choice = QuickDrawing::choose(desktop);
    if (choice.backend == QuickDrawing::Backend::software) {
        drawQuickViewsInSoftware();
    }
    Support::Log::info("Corvelle launch: panels drawn with {} ({})", nameOf(choice.backend), choice.reason);
    return choice.backend;
}

} // namespace CorvelleApp
