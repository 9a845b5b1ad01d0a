#pragma once

// Live-call panels for the view tests: each over a transcript, a live note and a selection of its
// own, with callbacks that record what reached them, an Enhance the test answers when it likes,
// and timers that stand still until the test moves them.

#include <memory>
#include <vector>

#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantList>

#include "CharacterKit/FakeGhostDesktop.h"
#include "CorvelleUI/Calls/LiveCallPanelInputs.h"
#include "CorvelleUI/Calls/LiveNoteModel.h"
#include "CorvelleUI/Calls/LiveTranscriptListModel.h"

class LivePanels : public QObject {
    Q_OBJECT
    // Each call as "name:first:second", oldest first.
    Q_PROPERTY(QStringList calls MEMBER calls_ NOTIFY changed)
    Q_PROPERTY(QStringList enhanceRequests MEMBER enhanceRequests_ NOTIFY changed)
    Q_PROPERTY(bool shareVisible MEMBER shareVisible_ NOTIFY changed)

public:
    // A panel's inputs with an empty transcript and note; `askViewModel` may be null.
    Q_INVOKABLE QObject* make(QObject* askViewModel = nullptr, const QString& notes = QString())
    {
        calls_.clear();
        enhanceRequests_.clear();
        shareVisible_ = true;
        Q_EMIT changed();
        auto panel = std::make_shared<Panel>();
        panel->transcript = std::make_shared<CallPipeline::LiveTranscript>();
        panel->lines = std::make_shared<CorvelleUI::LiveTranscriptListModel>(panel->transcript);
        panel->note = std::make_shared<CorvelleUI::LiveNoteModel>();
        panel->selection = std::make_shared<CorvelleUI::LiveCallPanelSelection>();
        QQmlEngine::setObjectOwnership(panel->lines.get(), QQmlEngine::CppOwnership);
        QQmlEngine::setObjectOwnership(panel->note.get(), QQmlEngine::CppOwnership);
        QQmlEngine::setObjectOwnership(panel->selection.get(), QQmlEngine::CppOwnership);
        std::shared_ptr<QObject> ask(askViewModel, [](QObject*) {});
        CorvelleUI::LiveCallPanelInputs::Callbacks callbacks;
        callbacks.run = [this](const QString& name, const QString& first, const QString& second) {
            calls_.append(name + ":" + first + ":" + second);
            if (name == QStringLiteral("toggleShareVisibility")) {
                shareVisible_ = !shareVisible_;
            }
            Q_EMIT changed();
        };
        callbacks.lenses = [] {
            return std::vector<CorvelleUI::LensChoice> { { "lens-sales", "Sales call" },
                { "lens-onboarding", "Onboarding review" } };
        };
        callbacks.shareVisible = [this] { return shareVisible_; };
        callbacks.enhance = [this](const QString& text, std::function<void(std::optional<QString>)> done) {
            enhanceRequests_.append(text);
            pendingEnhance_ = std::move(done);
            Q_EMIT changed();
        };
        callbacks.timers = timers_;
        panel->inputs = std::make_unique<CorvelleUI::LiveCallPanelInputs>(
            panel->lines, panel->note, ask, panel->selection, notes, std::move(callbacks));
        QQmlEngine::setObjectOwnership(panel->inputs.get(), QQmlEngine::CppOwnership);
        QObject* made = panel->inputs.get();
        panels_.push_back(std::move(panel));
        return made;
    }

    // A final line of "you" or "them" at `startMs`.
    Q_INVOKABLE void say(QObject* inputs, const QString& side, const QString& text, int startMs)
    {
        find(inputs).transcript->appendFinal({ { text.toStdString(), true, startMs, startMs + 500 } },
            side == QStringLiteral("you") ? CallPipeline::CallSpeaker::you : CallPipeline::CallSpeaker::them);
    }
    Q_INVOKABLE void mark(QObject* inputs, const QString& text)
    {
        find(inputs).transcript->appendMarker(text.toStdString());
    }
    Q_INVOKABLE void interim(QObject* inputs, const QString& side, const QString& text)
    {
        find(inputs).transcript->setInterim(text.toStdString(),
            side == QStringLiteral("you") ? CallPipeline::CallSpeaker::you : CallPipeline::CallSpeaker::them);
    }
    // The model's note text ("## key_points", "- bullet @12:34", "‹unsure›").
    Q_INVOKABLE void note(QObject* inputs, const QString& text)
    {
        find(inputs).note->setNote(CallPipeline::LiveNote::parse(text.toStdString()));
    }
    Q_INVOKABLE void clock(QObject* inputs, int seconds, bool paused)
    {
        auto& selection = *find(inputs).selection;
        selection.setRecordingSeconds(seconds);
        selection.setPaused(paused);
    }
    // A ribbon of design · Weekly sync, type Standup, two people recording, one alternative.
    Q_INVOKABLE void ribbon(
        QObject* inputs, const QStringList& agenda, const QString& title = QStringLiteral("Weekly sync"))
    {
        CorvelleUI::CallRibbonState ribbon;
        ribbon.channelName = "design";
        ribbon.meetingTitle = title.toStdString();
        ribbon.typeName = "Standup";
        ribbon.typeColorToken = "teal";
        ribbon.presence = { { "u1", "first" }, { "u2", "second" } };
        ribbon.alternatives = { { "m2", "Design retro" } };
        for (const QString& item : agenda) {
            ribbon.agendaItems.push_back(item.toStdString());
        }
        find(inputs).selection->setRibbon(ribbon);
    }
    Q_INVOKABLE void shareTargets(QObject* inputs)
    {
        find(inputs).selection->setAdHocShareTargets({ { "c1", "general", {} },
            { "c2", "design", { { "t1", "Standup", "☀️" }, { std::nullopt, "Any call", std::nullopt } } } });
    }
    Q_INVOKABLE void flags(QObject* inputs, bool watchdog, bool coverage)
    {
        auto& selection = *find(inputs).selection;
        selection.setAudioWatchdogFired(watchdog);
        selection.setLiveCoverageBelowFloor(coverage);
    }
    // Answers the Enhance in flight; an empty `text` with `hasText` false is no result.
    Q_INVOKABLE void answerEnhance(const QString& text, bool hasText = true)
    {
        auto done = std::move(pendingEnhance_);
        pendingEnhance_ = nullptr;
        if (done) {
            done(hasText ? std::optional(text) : std::nullopt);
        }
    }
    Q_INVOKABLE void advance(double seconds) { timers_->advance(seconds); }

Q_SIGNALS:
    void changed();

private:
    struct Panel {
        std::shared_ptr<CallPipeline::LiveTranscript> transcript;
        std::shared_ptr<CorvelleUI::LiveTranscriptListModel> lines;
        std::shared_ptr<CorvelleUI::LiveNoteModel> note;
        std::shared_ptr<CorvelleUI::LiveCallPanelSelection> selection;
        std::unique_ptr<CorvelleUI::LiveCallPanelInputs> inputs;
    };
    Panel& find(QObject* inputs)
    {
        for (auto& panel : panels_) {
            if (panel->inputs.get() == inputs) {
                return *panel;
            }
        }
        qFatal("not a live panel of these fixtures");
    }

    std::vector<std::shared_ptr<Panel>> panels_;
    std::shared_ptr<CharacterKit::FakeMainThreadTimers> timers_
        = std::make_shared<CharacterKit::FakeMainThreadTimers>();
    std::function<void(std::optional<QString>)> pendingEnhance_;
    QStringList calls_;
    QStringList enhanceRequests_;
    bool shareVisible_ = true;
};
