#pragma once

#include <string>
#include <vector>

namespace Platform {

// Reads the desktop's font configuration and font caches (fontconfig's initialisation), which
// the toolkit's font database otherwise reads on the UI thread at the first text it lays out.
// Any thread, before the toolkit's font database is first asked; fontconfig initialises once
// and the toolkit then uses what was read. A face installed both as a plain font file and as a
// compressed web font (WOFF, WOFF2) is listed through its plain file only (`redundantWebFonts`):
// the toolkit opens a face once in every thread that draws text, and a WOFF2 file is
// decompressed at each opening (milliseconds, where a plain file takes a tenth of one). False
// when fontconfig could not be initialised.
bool readFontConfiguration();

// One face of the font list: its first family and style names and the file it is read from.
struct FontFace {
    std::string family;
    std::string style;
    std::string file;
};

// The web font files (".woff", ".woff2", in any case) of `faces` whose family and style are
// also read from a file that is not one, in the order given; none twice. A file name holding a
// glob's wildcard ('*', '?', '[') is never named: fontconfig's rule would match other files.
std::vector<std::string> redundantWebFonts(const std::vector<FontFace>& faces);

} // namespace Platform
