#include "CorvelleApp/Calls/CallBalloons.h"

#include "CallCapture/KnownCallApps.h"
#include "CallCapture/RadarSettings.h"
#include "CorvelleApp/Companion/CompanionPanels.h"
#include "CorvelleUI/Panels/CallQuickAsks.h"
#include "CorvelleUI/Panels/ShareCardCopy.h"
#include "Store/ModeStore.h"
#include "Support/Executor.h"
#include "Support/Log.h"

namespace CorvelleApp {

using CorvelleUI::RecordConfirmKind;
using CorvelleUI::TransientBalloon;

std::shared_ptr<CallBalloons> CallBalloons::create(Dependencies dependencies)
{
    auto balloons = std::shared_ptr<CallBalloons>(new CallBalloons(std::move(dependencies)));
    const std::weak_ptr<CallBalloons> weak = balloons;
    balloons->dependencies_.transient->add(TransientBalloon::callPrompt, [weak] {
        if (const auto self = weak.lock()) {
            self->callPrompt_->dismiss();
        }
    });
    balloons->dependencies_.transient->add(TransientBalloon::recordConfirm, [weak] {
        if (const auto self = weak.lock()) {
            self->recordConfirm_->dismiss();
        }
    });
    balloons->dependencies_.transient->add(TransientBalloon::askOfferChip, [weak] {
        if (const auto self = weak.lock()) {
            self->askOfferChip_->dismiss();
        }
    });
    return balloons;
}

std::shared_ptr<CallBalloons> CallBalloons::beside(const std::shared_ptr<CompanionPanels>& panels,
    std::shared_ptr<Store::ModeStore> flags, std::shared_ptr<Support::Executor> executor)
{
    const std::weak_ptr<CompanionPanels> weak = panels;
    return create({
        .panelServices = [weak] { return weak.lock()->balloonServices(); },
        .anchor =
            [weak] {
                const auto alive = weak.lock();
                return alive ? alive->anchor() : std::nullopt;
            },
        .transient = &panels->transientBalloons(),
        .flags = std::move(flags),
        .ghostName =
            [weak] {
                const auto alive = weak.lock();
                return alive ? alive->ghostName() : std::string("Zib");
            },
        .executor = std::move(executor),
    });
}

CallBalloons::CallBalloons(Dependencies dependencies)
    : dependencies_(std::move(dependencies))
    , callPrompt_(CorvelleUI::CallPromptPanel::create(dependencies_.panelServices()))
    , recordConfirm_(CorvelleUI::RecordConfirmPanel::create(dependencies_.panelServices()))
    , askOfferChip_(CorvelleUI::AskOfferChipPanel::create(dependencies_.panelServices()))
    , notesHint_(std::make_unique<CorvelleUI::NotesHintPanel>(dependencies_.panelServices()))
    , shareOffer_(std::make_unique<CorvelleUI::ShareOfferCardPanel>(dependencies_.panelServices()))
    , sharedUndo_(std::make_unique<CorvelleUI::SharedUndoCardPanel>(dependencies_.panelServices()))
    , undoFailedPin_(std::make_unique<CorvelleUI::UndoFailedPinPanel>(dependencies_.panelServices()))
{
    if (dependencies_.ghostName) {
        callPrompt_->ghostName = dependencies_.ghostName;
        recordConfirm_->ghostName = dependencies_.ghostName;
    }
}

void CallBalloons::callNoticed(const CallCapture::KnownCallApp& app, std::function<void()> record)
{
    const auto anchor = dependencies_.anchor();
    if (!anchor) {
        return;
    }
    dependencies_.transient->dismiss(TransientBalloon::callPrompt);
    callPrompt_->onRecord = std::move(record);
    callPrompt_->onNotNow = nullptr;
    callPrompt_->onDontAsk = [this, muteKey = CallCapture::RadarSettings::muteKey(app.bundleID)] {
        setFlagOffThread(muteKey, "Corvelle radar: mute flag not saved: ");
    };
    callPrompt_->show(app.displayName, *anchor);
}

void CallBalloons::setFlagOffThread(const std::string& key, const char* failure) const
{
    if (!dependencies_.flags) {
        return;
    }
    // Nothing waits for the write: its failure is only logged (the flag is asked again later).
    dependencies_.executor->spawn([flags = dependencies_.flags, key, failure](std::stop_token) {
        try {
            flags->setFlag(key);
        } catch (const std::exception& error) {
            Support::Log::error(std::string(failure) + error.what());
        }
    });
}

void CallBalloons::showRecordConfirm(
    RecordConfirmKind kind, const std::optional<std::string>& appName, std::function<void()> primary)
{
    const auto anchor = dependencies_.anchor();
    if (!anchor) {
        return;
    }
    dependencies_.transient->dismiss(TransientBalloon::recordConfirm);
    recordConfirm_->onPrimary = std::move(primary);
    recordConfirm_->onSecondary = nullptr;
    recordConfirm_->show(kind, appName, *anchor);
    Support::Log::info(
        "Corvelle balloon shown kind=recordConfirm ask={}", kind == RecordConfirmKind::start ? "start" : "stop");
}

void CallBalloons::recordAction(bool recording, const std::optional<std::string>& radarAppName,
    std::function<void()> start, std::function<void()> stop)
{
    if (const auto showing = recordConfirm_->showingKind()) {
        // A second press confirms what the balloon asks.
        recordConfirm_->dismiss();
        const std::function<void()>& confirm = *showing == RecordConfirmKind::start ? start : stop;
        if (confirm) {
            confirm();
        }
        return;
    }
    if (recording) {
        showRecordConfirm(RecordConfirmKind::stop, std::nullopt, std::move(stop));
    } else {
        showRecordConfirm(RecordConfirmKind::start, radarAppName, std::move(start));
    }
}

void CallBalloons::recordingStarted()
{
    // Each call's insights count their questions from the start again.
    askOfferPolicy_.consumedToken = 0;
    callPrompt_->dismiss();
    recordConfirm_->dismiss();
    sharedUndo_->dismiss();
    shareOffer_->close();
    const auto anchor = dependencies_.anchor();
    if (!anchor || !dependencies_.flags) {
        return;
    }
    try {
        if (dependencies_.flags->isFlagSet(notesHintShownKey)) {
            return;
        }
    } catch (const std::exception& error) {
        // Without its flag the hint could come back at every call: better not shown at all.
        Support::Log::error("Corvelle notes hint: flag unreadable: {}", error.what());
        return;
    }
    setFlagOffThread(notesHintShownKey, "Corvelle notes hint: flag not saved: ");
    notesHint_->show(*anchor);
}

void CallBalloons::recordingStopped()
{
    recordConfirm_->dismiss();
    notesHint_->dismiss();
    askOfferChip_->dismiss();
}

void CallBalloons::openQuestionPublished(bool openQuestion, std::int64_t token, AskTarget target)
{
    if (!askOfferPolicy_.consume(openQuestion, token) || target.overlayExpanded) {
        return;
    }
    const auto anchor = dependencies_.anchor();
    if (!anchor) {
        return;
    }
    askOfferChip_->onTap = [openAskTab = std::move(target.openAskTab), send = std::move(target.send)] {
        if (openAskTab) {
            openAskTab();
        }
        if (send) {
            send(CorvelleUI::CallQuickAsks::answer().prompt);
        }
    };
    dependencies_.transient->dismiss(TransientBalloon::askOfferChip);
    askOfferChip_->show(*anchor);
}

void CallBalloons::offerShare(const std::string& label, std::function<void()> share)
{
    sharedUndo_->dismiss();
    const auto anchor = dependencies_.anchor();
    if (!anchor) {
        return;
    }
    shareOffer_->show(label, std::move(share), *anchor);
}

void CallBalloons::shared(const std::string& label, std::function<void()> undo)
{
    shareOffer_->close();
    const auto anchor = dependencies_.anchor();
    if (!anchor) {
        return;
    }
    sharedUndo_->show(label, std::move(undo), *anchor);
}

void CallBalloons::undoFailed()
{
    sharedUndo_->dismiss();
    shareOffer_->close();
    const auto anchor = dependencies_.anchor();
    if (!anchor) {
        return;
    }
    undoFailedPin_->show(CorvelleUI::ShareCardCopy::undoFailed, *anchor);
}

} // namespace CorvelleApp
