#pragma once

#include <string_view>

namespace CorvelleUI {

// Whether an OpenGL renderer string (GL_RENDERER) names a rasterizer that draws on the
// processor: Mesa's llvmpipe, softpipe and swrast, or a driver that calls itself a software
// rasterizer. A virtual machine's forwarding drivers (virgl, SVGA3D) draw on the host's GPU.
bool isSoftwareRasterizer(std::string_view glRenderer);

} // namespace CorvelleUI
