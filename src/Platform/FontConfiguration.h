#pragma once

namespace Platform {

// Reads the desktop's font configuration and font caches (fontconfig's initialisation), which
// the toolkit's font database otherwise reads on the UI thread at the first text it lays out.
// Any thread, before or after the application object exists; fontconfig initialises once and
// the toolkit then uses what was read. Asks the fontconfig the toolkit itself loaded; false when
// there is none (a toolkit built without it), which leaves the reading to the toolkit.
bool readFontConfiguration();

} // namespace Platform
