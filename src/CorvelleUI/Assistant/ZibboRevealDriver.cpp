#include "CorvelleUI/Assistant/ZibboRevealDriver.h"

#include <algorithm>
#include <chrono>

#include <QTimer>

#include "CorvelleUI/Assistant/ZibboStyledText.h"
#include "CorvelleUI/Assistant/ZibboViewModel.h"

namespace CorvelleUI {

namespace Typewriter = ZibboCore::ZibboTypewriter;

// The fade of the last step before the reveal counts as over.
static double tailAfter(const Typewriter::Step& step)
{
    return step.isBlock ? Typewriter::blockFade : Typewriter::wordFade;
}

ZibboRevealDriver::ZibboRevealDriver(QObject* parent)
    : QObject(parent)
{
}

ZibboRevealDriver::~ZibboRevealDriver() = default;

double ZibboRevealDriver::now() const
{
    if (clock_) {
        return clock_();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void ZibboRevealDriver::setViewModel(ZibboViewModel* model)
{
    if (model == viewModel_) {
        return;
    }
    QObject::disconnect(revealConnection_);
    viewModel_ = model;
    if (model != nullptr) {
        loadFacesFrom(0);
        revealConnection_ = QObject::connect(
            model, &ZibboViewModel::revealingMessageIDChanged, this, &ZibboRevealDriver::restart);
    }
    Q_EMIT viewModelChanged();
    restart();
}

void ZibboRevealDriver::loadFacesFrom(std::size_t look)
{
    // The pane opens long before its first reply: the faces of a reply's styles are loaded now,
    // so that the reveal's frames do not load each as it first shows. One look a turn of the event
    // loop (a millisecond or two each the first time), so that no frame of the opening waits for
    // all of them.
    const auto& looks = ZibboStyledText::replyLooks();
    if (look >= looks.size()) {
        return;
    }
    ZibboStyledText::loadFaces({ looks[look] });
    QTimer::singleShot(0, this, [this, look] { loadFacesFrom(look + 1); });
}

void ZibboRevealDriver::setReduceMotion(bool reduce)
{
    if (reduce == reduceMotion_) {
        return;
    }
    reduceMotion_ = reduce;
    Q_EMIT reduceMotionChanged();
    if (reduce && running_ && viewModel_) {
        viewModel_->finishReveal();
    }
}

void ZibboRevealDriver::restart()
{
    const auto id = viewModel_ ? viewModel_->revealingMessageID() : std::nullopt;
    running_ = false;
    if (!id) {
        revealID_.reset();
        schedule_.clear();
        revealStep_ = 0;
        revealedText_.clear();
        wordAlphas_.clear();
        blockAlpha_ = -1;
        Q_EMIT frameChanged();
        return;
    }
    const auto& messages = viewModel_->transcript()->messages();
    const auto found = std::find_if(
        messages.begin(), messages.end(), [&](const Store::ZibboMessage& message) { return message.id == *id; });
    if (reduceMotion_ || found == messages.end()) {
        // Clearing the id comes back here with none.
        viewModel_->finishReveal();
        return;
    }
    content_ = found->content;
    schedule_ = Typewriter::steps(content_);
    revealID_ = id;
    revealStep_ = 0;
    start_ = now();
    endTime_ = schedule_.empty() ? 0 : schedule_.back().time + tailAfter(schedule_.back());
    running_ = true;
    revealedText_.clear();
    wordAlphas_.clear();
    blockAlpha_ = -1;
    Q_EMIT frameChanged();
    tick();
}

void ZibboRevealDriver::tick()
{
    if (!running_ || !viewModel_) {
        return;
    }
    if (viewModel_->revealingMessageID() != revealID_) {
        running_ = false;
        Q_EMIT frameChanged();
        return;
    }
    const double elapsed = now() - start_;
    const auto frame = Typewriter::frame(schedule_, elapsed);
    revealStep_ = static_cast<int>(frame.revealed);
    const auto text = Typewriter::revealedText(content_, schedule_, frame.revealed);
    revealedText_ = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    wordAlphas_.clear();
    for (double alpha : frame.wordAlphas) {
        wordAlphas_.push_back(alpha);
    }
    blockAlpha_ = frame.blockAlpha.value_or(-1);
    if (elapsed >= endTime_) {
        running_ = false;
        revealedText_ = QString::fromStdString(content_);
        wordAlphas_.clear();
        blockAlpha_ = -1;
        Q_EMIT frameChanged();
        viewModel_->finishReveal();
        return;
    }
    Q_EMIT frameChanged();
}

void ZibboRevealDriver::skipFor(const QString& id)
{
    if (viewModel_ && viewModel_->revealingMessageID() == std::optional(id.toStdString())) {
        viewModel_->finishReveal();
    }
}

} // namespace CorvelleUI

#include "moc_ZibboRevealDriver.cpp"
