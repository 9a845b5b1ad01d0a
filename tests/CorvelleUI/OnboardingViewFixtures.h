#pragma once

// What the tour's view tests hand to QML: tour models of a use case whose permission asks are
// answered as the test says (granted or refused, each answer held until the test releases it),
// with every action the tour calls written down. Everything they make is kept here.
#include <memory>
#include <string>
#include <vector>

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringList>

#include "CorvelleUI/Onboarding/OnboardingModel.h"
#include "EventLoopQueue.h"
#include "Support/Executor.h"

class OnboardingFixtures : public QObject {
    Q_OBJECT
    // Each action the tours called, oldest first ("start", "stop", "celebrate", "name Momo",
    // "plant", "done", "ask mic").
    Q_PROPERTY(QStringList calls MEMBER calls_ NOTIFY changed)

public:
    // A tour for "dictation", "calls" or "both"; asks answer `grant`.
    Q_INVOKABLE QObject* tour(const QString& useCase, bool grant)
    {
        CorvelleUI::OnboardingModel::Actions actions;
        const auto ask = [this, grant](const char* kind) {
            return [this, grant, kind] {
                QMetaObject::invokeMethod(this, [this, kind] { note(QStringLiteral("ask ") + QString::fromUtf8(kind)); });
                return grant;
            };
        };
        actions.requestMic = ask("mic");
        actions.requestScreen = ask("screen");
        actions.requestAccessibility = ask("accessibility");
        actions.startDictationDemo = [this] { note(QStringLiteral("start")); };
        actions.stopDictationDemo = [this] { note(QStringLiteral("stop")); };
        actions.celebrate = [this] { note(QStringLiteral("celebrate")); };
        actions.setGhostName = [this](const std::string& name) { note(QStringLiteral("name ") + QString::fromStdString(name)); };
        actions.plantFirstCallMission = [this] { note(QStringLiteral("plant")); };
        actions.markDone = [this] { QMetaObject::invokeMethod(this, [this] { note(QStringLiteral("done")); }); };
        const auto parsed = CorvelleUI::OnboardingScript::useCaseFromString(useCase.toStdString());
        auto model = CorvelleUI::OnboardingModel::create(parsed.value_or(CorvelleUI::OnboardingModel::UseCase::dictation),
            std::move(actions), { executor_, queue_, "right Super" });
        QQmlEngine::setObjectOwnership(model.get(), QQmlEngine::CppOwnership);
        tours_.push_back(model);
        return model.get();
    }
    // Hands a demonstration's partial transcript to a tour.
    Q_INVOKABLE void hear(QObject* tour, const QString& text)
    {
        if (auto* model = qobject_cast<CorvelleUI::OnboardingModel*>(tour)) {
            model->updateDemo(text.toStdString());
        }
    }
    Q_INVOKABLE void clear()
    {
        calls_.clear();
        Q_EMIT changed();
    }

Q_SIGNALS:
    void changed();

private:
    void note(const QString& call)
    {
        calls_.append(call);
        Q_EMIT changed();
    }

    std::shared_ptr<Support::Executor> executor_ = std::make_shared<Support::ThreadPoolExecutor>(2);
    std::shared_ptr<EventLoopQueue> queue_ = std::make_shared<EventLoopQueue>();
    std::vector<std::shared_ptr<CorvelleUI::OnboardingModel>> tours_;
    QStringList calls_;
};
