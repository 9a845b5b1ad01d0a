#pragma once

#include <string>
#include <string_view>

namespace Store {

// Whether `bytes` is well-formed UTF-8 throughout (the forms of the Unicode standard's table of
// well-formed byte sequences, as ICU accepts them; the empty text is). Every text column the
// store reads is checked here, so on processors with AVX2 it checks 32 bytes a step.
bool isWellFormedUtf8(std::string_view bytes);

// UTF-8 text with every ill-formed sequence replaced by U+FFFD, as ICU's U8_NEXT delimits them;
// valid text comes back as is.
std::string repairedUtf8(std::string_view bytes);

namespace detail {
// `isWellFormedUtf8` as a processor without AVX2 runs it, word by word.
bool isWellFormedUtf8WithoutVectors(std::string_view bytes);
} // namespace detail

} // namespace Store
