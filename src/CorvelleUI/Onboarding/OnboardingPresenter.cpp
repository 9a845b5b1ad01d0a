#include "CorvelleUI/Onboarding/OnboardingPresenter.h"

#include <QTimer>

namespace CorvelleUI {

OnboardingPresenter::OnboardingPresenter(Delay delay, QObject* parent)
    : QObject(parent)
    , delay_(std::move(delay))
{
    if (!delay_) {
        delay_ = [this](double seconds, std::function<void()> action) {
            QTimer::singleShot(static_cast<int>(seconds * 1000), this, std::move(action));
        };
    }
}

OnboardingPresenter::~OnboardingPresenter() = default;

void OnboardingPresenter::setModel(std::shared_ptr<OnboardingModel> model)
{
    if (model == model_) {
        return;
    }
    // The views read the model through a property, so it stays the presenter's. The old one lives
    // until the views have let go of it.
    auto old = std::exchange(model_, std::move(model));
    Q_EMIT modelChanged();
    if (old) {
        QTimer::singleShot(0, this, [old]() mutable { old.reset(); });
    }
}

void OnboardingPresenter::dismiss(double seconds)
{
    std::weak_ptr<bool> alive = alive_;
    std::weak_ptr<OnboardingModel> shown = model_;
    delay_(seconds, [this, alive, shown] {
        if (alive.expired()) {
            return;
        }
        const auto current = shown.lock();
        if (current && current == model_) {
            setModel(nullptr);
        }
    });
}

} // namespace CorvelleUI
