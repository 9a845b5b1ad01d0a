#include <gtest/gtest.h>

#include "CorvelleUI/Hub/SoftwareRasterizer.h"

namespace {

TEST(SoftwareRasterizer, NamesTheRasterizersThatDrawOnTheProcessor)
{
    struct Case {
        const char* renderer;
        bool software;
    };
    const Case cases[] = {
        { "llvmpipe (LLVM 15.0.6, 256 bits)", true },
        { "LLVMPIPE (LLVM 11.0.1, 128 bits)", true },
        { "softpipe", true },
        { "Mesa X11 swrast", true },
        { "Software Rasterizer", true },
        { "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false },
        { "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false },
        { "NVIDIA GeForce GTX 1650/PCIe/SSE2", false },
        { "virgl (Mesa Intel(R) Xe Graphics)", false },
        { "SVGA3D; build: RELEASE;  LLVM;", false },
        { "", false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CorvelleUI::isSoftwareRasterizer(c.renderer), c.software) << c.renderer;
    }
}

} // namespace
