#pragma once

#include <QColor>
#include <QString>
#include <string>

namespace CorvelleUI {

// The dictionary offer's texts.
namespace DictOfferCopy {

// "You corrected <wrong> → <right>. Learn it?" as plain text: the balloon's accessible name.
std::string prompt(const std::string& wrong, const std::string& right);
// The same sentence for `Text.StyledText`, in five runs: the wrong form in italics in
// `wrongColor`, the right form in bold; both forms escaped, so markup in them shows as typed.
QString styledPrompt(const std::string& wrong, const std::string& right, const QColor& wrongColor);
// The companion's name upper-cased, then " NOTICED".
std::string header(const std::string& ghostName);

inline constexpr const char* learn = "Learn";
inline constexpr const char* notNow = "Not now";

} // namespace DictOfferCopy

} // namespace CorvelleUI
