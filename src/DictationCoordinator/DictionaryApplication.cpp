#include "DictationCoordinator/DictionaryApplication.h"

#include <string>

#include "Support/Text.h"

namespace DictationCoordinator {

namespace {

// Rules an entry out when its case-folded wrong form is not inside the case-folded running text.
// A case-insensitive match is one whose full case folding equals that of the wrong form, and
// folding goes code point by code point, so every match leaves the folded form in the folded
// text: nothing that could match is ruled out. The word boundaries are left to the pattern,
// since folding can turn a mark into a letter (U+0345 folds to iota).
class FoldedSubstringScreen final : public AppCore::DictionaryReplacer::Screen {
public:
    void look(std::string_view runningText) override { folded_ = Support::Text::caseFolded(runningText); }
    bool mayMatch(std::string_view, std::string_view foldedWrong) override
    {
        return folded_.find(foldedWrong) != std::string::npos;
    }

private:
    std::string folded_;
};

} // namespace

AppCore::DictionaryReplacer::Outcome applyDictionary(
    const std::vector<AppCore::DictionaryEntry>& entries, std::string_view text)
{
    FoldedSubstringScreen screen;
    return AppCore::DictionaryReplacer::apply(entries, text, screen);
}

} // namespace DictationCoordinator
