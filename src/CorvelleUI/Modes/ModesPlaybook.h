#pragma once

#include <cstddef>
#include <string>

#include <QString>

namespace CorvelleUI::ModesPlaybook {

// The most user-perceived characters a lens's playbook holds.
inline constexpr std::size_t characterLimit = 12'000;

// The text's first `characterLimit` user-perceived characters; the text itself when it has no
// more. A character is never split. Pure.
std::string cut(const std::string& text);

// The counter's digits: groups of three from the right joined by ",", whatever the locale; a
// negative value counts as 0.
QString groupedCount(long long value);

// The counter under the playbook for a draft of `length` characters ("1,234 / 12,000"), and what
// assistive technology reads for it.
QString counterText(long long length);
QString counterAccessibleName(long long length);

} // namespace CorvelleUI::ModesPlaybook
