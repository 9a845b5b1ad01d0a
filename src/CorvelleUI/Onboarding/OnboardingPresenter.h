#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "CorvelleUI/Onboarding/OnboardingModel.h"

namespace CorvelleUI {

// Holds the first-run tour being shown: the hub's root view lays the tour over its content
// exactly while `model` is set, and fades it out when it is cleared. The application sets the
// model at once; `dismiss` clears it after a delay. UI thread only.
class OnboardingPresenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(QObject* model READ qmlModel NOTIFY modelChanged)

public:
    // Runs `action` once on the UI thread after `seconds`; nothing once the presenter is gone.
    using Delay = std::function<void(double seconds, std::function<void()> action)>;

    // Without a delay, a timer of the event loop waits.
    explicit OnboardingPresenter(Delay delay = nullptr, QObject* parent = nullptr);
    ~OnboardingPresenter() override;

    const std::shared_ptr<OnboardingModel>& model() const { return model_; }
    QObject* qmlModel() const { return model_.get(); }
    void setModel(std::shared_ptr<OnboardingModel> model);
    // Clears the model `seconds` from now, if the model shown then is still the one shown now.
    void dismiss(double seconds);

Q_SIGNALS:
    void modelChanged();

private:
    Delay delay_;
    std::shared_ptr<OnboardingModel> model_;
    // Lets a delayed dismissal know the presenter still exists.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace CorvelleUI
