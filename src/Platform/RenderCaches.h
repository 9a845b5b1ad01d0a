#pragma once

namespace Platform {

// Keeps the caches the graphics stack writes while it draws from ending the process on a full
// disk. Mesa's shader cache keeps its index in a file mapped into memory (in its single-file
// form too): when a page of it cannot be had on a full disk, the render thread touching it dies
// of SIGBUS, and a new panel compiles new shaders. The cache is turned off; the toolkit's own
// caches (compiled QML, shader programs) write whole files and read only complete ones, so a
// full disk only makes them miss. A choice the user made in the environment
// ("MESA_SHADER_CACHE_DISABLE") is left as it is. Call before any thread starts and before the
// toolkit loads its graphics driver.
void keepRenderCachesSafe();

} // namespace Platform
