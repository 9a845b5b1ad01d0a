#pragma once

// What the reply view's tests hand to QML: an opener that only records the addresses it gets,
// the assistant's drafts whose note saves succeed or fail on demand, and the typewriter's frame
// of a text at a moment of a manual clock.
#include <memory>
#include <vector>

#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantMap>

#include "CorvelleUI/Assistant/ZibboStyledText.h"
#include "CorvelleUI/Assistant/ZibboDrafts.h"
#include "ZibboCore/ZibboTypewriter.h"

class RecordingLinkOpener : public CorvelleUI::LinkOpener {
    Q_OBJECT
    Q_PROPERTY(QStringList opened MEMBER opened_ NOTIFY changed)

public:
    void open(const QUrl& url) override
    {
        opened_.append(url.toString());
        Q_EMIT changed();
    }
    Q_INVOKABLE void reset()
    {
        opened_.clear();
        Q_EMIT changed();
    }

Q_SIGNALS:
    void changed();

private:
    QStringList opened_;
};

class ReplyFixtures : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool savesSucceed MEMBER savesSucceed_ NOTIFY changed)
    Q_PROPERTY(int savedNotes MEMBER savedNotes_ NOTIFY changed)

public:
    // The assistant's drafts, whose notes save as `savesSucceed` says; owned here.
    Q_INVOKABLE QObject* viewModel()
    {
        auto model = std::make_shared<CorvelleUI::ZibboDrafts>(CorvelleUI::ZibboDrafts::Actions {
            .saveNote =
                [this](const std::string&, const std::string&) {
                    if (savesSucceed_) {
                        ++savedNotes_;
                        Q_EMIT changed();
                    }
                    return savesSucceed_;
                },
            .sendEmail = [](const ZibboCore::EmailDraft&, const std::optional<std::string>&) { return true; },
            .scheduleEvent = [](const ZibboCore::EventDraft&) { return true; },
            .recordingText = {},
        });
        models_.push_back(model);
        QQmlEngine::setObjectOwnership(model.get(), QQmlEngine::CppOwnership);
        return model.get();
    }

    // The reveal of `text` at `t` seconds: { "text": what to draw, "wordAlphas", "blockAlpha" (-1
    // for none), "duration" }.
    Q_INVOKABLE QVariantMap frame(const QString& text, double t) const
    {
        const std::string reply = text.toStdString();
        const auto schedule = ZibboCore::ZibboTypewriter::steps(reply);
        const auto frame = ZibboCore::ZibboTypewriter::frame(schedule, t);
        QVariantList alphas;
        for (double alpha : frame.wordAlphas)
            alphas.append(alpha);
        return {
            { QStringLiteral("text"),
                QString::fromStdString(
                    std::string(ZibboCore::ZibboTypewriter::revealedText(reply, schedule, frame.revealed))) },
            { QStringLiteral("wordAlphas"), alphas },
            { QStringLiteral("blockAlpha"), frame.blockAlpha.value_or(-1) },
            { QStringLiteral("duration"), ZibboCore::ZibboTypewriter::duration(schedule) },
        };
    }

Q_SIGNALS:
    void changed();

private:
    std::vector<std::shared_ptr<CorvelleUI::ZibboDrafts>> models_;
    bool savesSucceed_ = true;
    int savedNotes_ = 0;
};
