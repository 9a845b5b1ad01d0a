#include "Platform/RenderCaches.h"

#include <cstdlib>

namespace Platform {

void keepRenderCachesSafe()
{
    ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
}

} // namespace Platform
