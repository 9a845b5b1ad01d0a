// The files whose pages the program hands back once the hub is let go: the views library and Qt's
// Qt Quick half, never what the ghost and the rest of the program run.
#include <gtest/gtest.h>

#include "CorvelleApp/QuickViews.h"

TEST(QuickHalfFiles, OnlyTheViewsLibraryAndQtQuicksOwnFilesAreTheQuickHalfs)
{
    const struct Case {
        const char* file;
        bool quickHalf;
    } cases[] = {
        { "/opt/corvelle/bin/libcorvelle-views.so", true },
        { "/usr/lib/corvelle/libcorvelle-views.so", true },
        { "/usr/lib/x86_64-linux-gnu/libQt6Quick.so.6.4.2", true },
        { "/usr/lib/x86_64-linux-gnu/libQt6QuickTemplates2.so.6.4.2", true },
        { "/usr/lib/x86_64-linux-gnu/libQt6Qml.so.6.4.2", true },
        { "/usr/lib/x86_64-linux-gnu/libQt6QmlModels.so.6.4.2", true },
        { "/usr/lib/x86_64-linux-gnu/qt6/qml/QtQuick/Controls/Fusion/libqtquickcontrols2fusionstyleplugin.so", true },
        // The ghost's and the rest of the program's.
        { "/opt/corvelle/bin/corvelle", false },
        { "/opt/corvelle/bin/libcorvelle-views.so.old", false },
        { "/opt/corvelle/bin/libcorvelle.so", false },
        { "/usr/lib/x86_64-linux-gnu/libQt6Gui.so.6.4.2", false },
        { "/usr/lib/x86_64-linux-gnu/libQt6Core.so.6.4.2", false },
        { "/usr/lib/x86_64-linux-gnu/libQt6Widgets.so.6.4.2", false },
        { "/usr/lib/x86_64-linux-gnu/qt6/plugins/platforms/libqxcb.so", false },
        { "/usr/lib/x86_64-linux-gnu/libicudata.so.72.1", false },
        { "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", false },
        // A QML import folder's other files: documents read whole, not mapped code.
        { "/usr/lib/x86_64-linux-gnu/qt6/qml/QtQuick/Controls/qmldir", false },
        { "", false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CorvelleApp::isQuickHalfFile(c.file), c.quickHalf) << c.file;
    }
}
