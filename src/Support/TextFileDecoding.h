#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace Support::TextFileDecoding {

// The most a text file read through here yields: a longer file is read this far.
inline constexpr std::size_t readLimit = 1024 * 1024;

// The text of a file's bytes as UTF-8: the bytes themselves when they are UTF-8 (a leading byte
// order mark dropped), else their conversion from the encoding ICU's charset detector names.
// None for bytes that are no text in either reading: a NUL byte outside UTF-16, or control
// characters other than tab, line feed, form feed and carriage return in the result. When
// `cutShort` is set the bytes are the start of a longer file, so an incomplete character at
// their end is dropped rather than refused. Pure; any thread.
std::optional<std::string> decode(std::string_view bytes, bool cutShort = false);

// Reads the regular file at `path`, at most `readLimit` bytes of it, and decodes them as above.
// None for a path that cannot be opened, is not a regular file (a pipe, a device, a folder: it
// is not read, so it cannot block), or holds no text. Blocking: never on the UI thread.
std::optional<std::string> readRegularFile(const std::string& path, std::size_t limit = readLimit);

} // namespace Support::TextFileDecoding
