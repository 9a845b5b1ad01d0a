#pragma once

#include <string>
#include <string_view>

namespace CallPipeline {

// The text without leading and trailing spaces (the space-separator class) and tabs; line breaks
// and carriage returns stay. How the model's notes and replies are read.
std::string trimSpacesAndTabs(std::string_view text);

} // namespace CallPipeline
