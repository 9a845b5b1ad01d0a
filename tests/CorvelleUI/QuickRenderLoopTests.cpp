#include "CorvelleUI/QuickWindowWarmUp.h"

#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

// The loop is Qt's to read at the first window; these cases only look at what is chosen.
TEST(QuickRenderLoop, TheUIThreadRendersUnlessTheEnvironmentAlreadyChoseALoop)
{
    const char* before = std::getenv("QSG_RENDER_LOOP");
    const std::optional<std::string> kept = before != nullptr ? std::optional<std::string>(before) : std::nullopt;
    const struct {
        const char* set;
        const char* chosen;
    } rows[] = { { nullptr, "basic" }, { "", "basic" }, { "threaded", "threaded" } };
    for (const auto& row : rows) {
        if (row.set != nullptr) {
            ::setenv("QSG_RENDER_LOOP", row.set, 1);
        } else {
            ::unsetenv("QSG_RENDER_LOOP");
        }
        CorvelleUI::chooseQuickRenderLoop();
        const char* now = std::getenv("QSG_RENDER_LOOP");
        ASSERT_NE(now, nullptr);
        EXPECT_STREQ(now, row.chosen) << (row.set != nullptr ? row.set : "(unset)");
    }
    if (kept) {
        ::setenv("QSG_RENDER_LOOP", kept->c_str(), 1);
    } else {
        ::unsetenv("QSG_RENDER_LOOP");
    }
}
