#pragma once

#include <optional>
#include <string>
#include <utility>

#include "DictationCore/TextInserting.h"

namespace DictationCore {

// Fixed answers, for the smoke harness and the coordinator's tests.
struct MockTextInserter final : TextInserting {
    MockTextInserter(bool hasFocusedField, std::optional<std::string> appTarget,
        std::optional<InsertionOutcome> forcedOutcome = std::nullopt, bool firesLateFailure = false)
        : hasFocusedField(hasFocusedField)
        , appTarget(std::move(appTarget))
        , forcedOutcome(std::move(forcedOutcome))
        , firesLateFailure(firesLateFailure)
    {
    }

    using TextInserting::insert;
    // Calls the handler at once when `firesLateFailure`; then answers `forcedOutcome`, else
    // inserted into `appTarget` when there is a focused field, else routedToNotepad.
    InsertionOutcome insert(std::string_view text, std::function<void()> onLateFailure) override;

    bool hasFocusedField;
    std::optional<std::string> appTarget;
    std::optional<InsertionOutcome> forcedOutcome;
    bool firesLateFailure;
};

} // namespace DictationCore
