#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace CharacterKit {

// An immutable text shared by every copy: copying it never allocates, so records that carry it
// (the engine's inputs and frames) can be copied on every animation step. Compared by its text.
class SharedText {
public:
    SharedText() = default;
    SharedText(std::string text)
        : text_(text.empty() ? nullptr : std::make_shared<const std::string>(std::move(text)))
    {
    }
    SharedText(const char* text)
        : SharedText(std::string(text))
    {
    }

    std::string_view view() const { return text_ ? std::string_view(*text_) : std::string_view(); }
    std::string str() const { return std::string(view()); }
    bool empty() const { return view().empty(); }

    friend bool operator==(const SharedText& a, const SharedText& b)
    {
        return a.text_ == b.text_ || a.view() == b.view();
    }

private:
    std::shared_ptr<const std::string> text_;
};

} // namespace CharacterKit
