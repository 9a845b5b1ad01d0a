#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

#include "CorvelleApp/SmokeHarness.h"

using CorvelleApp::shortestDecimal;

TEST(SmokeHarness, WritesEachNumberAsTheShortestTextThatReadsBackTheSameDouble)
{
    struct Case {
        double value;
        const char* text;
    };
    const std::vector<Case> cases {
        { 0.99, "0.99" },
        { 1, "1" },
        { 0, "0" },
        { 0.1 + 0.2, "0.30000000000000004" },
        { 0.0025, "0.0025" },
        { 1e-05, "1e-05" },
        { -0.5, "-0.5" },
        { 0.9912345678901234, "0.9912345678901234" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shortestDecimal(c.value), c.text);
        EXPECT_EQ(std::strtod(shortestDecimal(c.value).c_str(), nullptr), c.value) << c.text;
    }
    EXPECT_EQ(shortestDecimal(std::numeric_limits<double>::quiet_NaN()), "nan");
    EXPECT_EQ(shortestDecimal(std::numeric_limits<double>::infinity()), "inf");
}

TEST(SmokeHarness, TheOverlayAndPerchFailureLineCarriesEveryValueAndEndsInTheArmFlag)
{
    EXPECT_EQ(CorvelleApp::overlayPerchFailureLine(false, 0.995, 0.0025, 1, 0.1 + 0.2),
        "  ✗ overlay session/perch failed (session=false settle=0.995 forced=0.0025 climbed=1 "
        "released=0.30000000000000004 arm=true)");
    EXPECT_EQ(CorvelleApp::overlayPerchFailureLine(true, 0.5, 0, 0.99, 0.01),
        "  ✗ overlay session/perch failed (session=true settle=0.5 forced=0 climbed=0.99 released=0.01 arm=true)");
}
