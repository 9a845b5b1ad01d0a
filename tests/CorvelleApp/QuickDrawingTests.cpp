#include "CorvelleApp/QuickDrawing.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Backend = CorvelleApp::QuickDrawing::Backend;

struct Case {
    const char* what;
    std::map<std::string, std::string> variables;
    bool onX11 = true;
    bool directRendering = false;
    bool vendorOpenGL = false;
    bool deviceNode = false;
    Backend expected;
};

} // namespace

TEST(QuickDrawing, DrawsInSoftwareOnlyWhereOpenGLCouldComeFromNothingButTheProcessor)
{
    const std::vector<Case> cases {
        { "a virtual X server without direct rendering, as on a headless desktop", {}, true, false, false, false,
            Backend::software },
        { "direct rendering offered but no device this user may open", {}, true, true, false, false,
            Backend::software },
        { "a device node but a server without direct rendering (a remote display)", {}, true, false, false, true,
            Backend::software },
        { "direct rendering on a usable device", {}, true, true, false, true, Backend::openGL },
        { "the vendor's own OpenGL in the server, without direct rendering nodes", {}, true, false, true, false,
            Backend::openGL },
        { "software OpenGL asked for by the user on a capable desktop", { { "LIBGL_ALWAYS_SOFTWARE", "1" } }, true,
            true, false, true, Backend::software },
        { "software OpenGL turned off in words", { { "LIBGL_ALWAYS_SOFTWARE", "false" } }, true, true, false, true,
            Backend::openGL },
        { "software OpenGL turned off by 0", { { "LIBGL_ALWAYS_SOFTWARE", "0" } }, true, true, false, true,
            Backend::openGL },
        { "an empty software OpenGL setting", { { "LIBGL_ALWAYS_SOFTWARE", "" } }, true, true, false, true,
            Backend::openGL },
        { "Qt Quick's backend named by the user", { { "QT_QUICK_BACKEND", "software" } }, true, true, false, true,
            Backend::userChoice },
        { "the graphics interface named by the user on a software-only desktop",
            { { "QSG_RHI_BACKEND", "opengl" } }, true, false, false, false, Backend::userChoice },
        { "the older scene graph setting named by the user", { { "QMLSCENE_DEVICE", "softwarecontext" } }, true, false,
            false, false, Backend::userChoice },
        { "an empty backend setting counts as unset", { { "QT_QUICK_BACKEND", "" } }, true, false, false, false,
            Backend::software },
        { "not on X11: Qt's default", {}, false, false, false, false, Backend::openGL },
    };
    for (const auto& test : cases) {
        CorvelleApp::QuickDrawing::Desktop desktop;
        desktop.onX11 = test.onX11;
        desktop.variable = [&test](const std::string& name) -> std::optional<std::string> {
            const auto found = test.variables.find(name);
            return found != test.variables.end() ? std::optional<std::string>(found->second) : std::nullopt;
        };
        desktop.serverOffersDirectRendering = test.directRendering;
        desktop.serverOffersVendorOpenGL = test.vendorOpenGL;
        desktop.deviceNodeUsable = test.deviceNode;
        const auto choice = CorvelleApp::QuickDrawing::choose(desktop);
        EXPECT_EQ(choice.backend, test.expected) << test.what;
        EXPECT_FALSE(choice.reason.empty()) << test.what;
    }
}
