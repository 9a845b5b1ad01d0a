#include "CorvelleApp/Overlays/LiveTranscriptOverlay.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "CorvelleUI/BalloonPlacement.h"
#include "CorvelleUI/Settings/ShareVisibility.h"
#include "Support/Log.h"

namespace CorvelleApp {
namespace {

using CharacterKit::Point;
using CharacterKit::Rect;
using CharacterKit::Size;

constexpr double chipMargin = 24;
const Rect fallbackVisibleFrame(0, 0, 1440, 900);

// A decimal number, the whole text of it; anything else (blank, words, inf, nan) is none.
std::optional<double> number(const std::optional<std::string>& text)
{
    if (!text || text->empty()) {
        return std::nullopt;
    }
    double value = 0;
    const char* begin = text->data();
    const char* end = begin + text->size();
    auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || ptr != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::string> readFrom(
    const std::function<std::optional<std::string>(const std::string&)>& read, const std::string& key)
{
    return read ? read(key) : std::nullopt;
}

Rect interpolate(const Rect& from, const Rect& to, double t)
{
    auto mix = [t](double a, double b) { return a + (b - a) * t; };
    return Rect(mix(from.minX(), to.minX()), mix(from.minY(), to.minY()), mix(from.width(), to.width()),
        mix(from.height(), to.height()));
}

} // namespace

LiveTranscriptOverlay::LiveTranscriptOverlay(Desktop desktop)
    : desktop_(std::move(desktop))
    , selection_(std::make_shared<CorvelleUI::LiveCallPanelSelection>())
    , chip_(std::make_shared<CollapsedChipPanel>(desktop_.windows.makeChip))
{
}

LiveTranscriptOverlay::~LiveTranscriptOverlay()
{
    QObject::disconnect(shareModelSub_);
}

std::shared_ptr<LiveTranscriptOverlay> LiveTranscriptOverlay::create(Desktop desktop)
{
    return std::shared_ptr<LiveTranscriptOverlay>(new LiveTranscriptOverlay(std::move(desktop)));
}

Size LiveTranscriptOverlay::savedSize(const std::function<std::optional<std::string>(const std::string&)>& read)
{
    const auto width = number(readFrom(read, "jottle.size.w"));
    if (!width) {
        return defaultSize;
    }
    const auto height = number(readFrom(read, "jottle.size.h"));
    if (!height) {
        return defaultSize;
    }
    return { std::max(*width, defaultSize.width), std::max(*height, defaultSize.height) };
}

Rect LiveTranscriptOverlay::targetFrame(
    const std::optional<Rect>& bar, const Size& size, const Support::ScreenList* screens)
{
    const double w = size.width;
    const double h = size.height;
    if (!bar) {
        const auto main = screens ? screens->mainScreen() : std::nullopt;
        const Rect v = main ? main->visibleFrame : fallbackVisibleFrame;
        return Rect(v.maxX() - w - 24, v.midY() - h / 2, w, h);
    }
    CorvelleUI::BalloonPlacement::BesideGhost rule;
    rule.level = CorvelleUI::BalloonPlacement::BesideGhost::Level::tops;
    rule.sideInset = 16;
    rule.topInset = 40;
    rule.bottomInset = 0;
    rule.smallest = smallestSize;
    return CorvelleUI::BalloonPlacement::panelBesideGhost(
        size, bar, screens, CorvelleUI::BalloonPlacement::CentreIn::visibleFrame, rule);
}

Point LiveTranscriptOverlay::chipOrigin(
    const std::function<std::optional<std::string>(const std::string&)>& read, const Rect& v)
{
    const double w = CorvelleUI::CollapsedChipText::width;
    const double h = CorvelleUI::CollapsedChipText::height;
    const auto x = number(readFrom(read, "jottle.chip.x"));
    const auto y = number(readFrom(read, "jottle.chip.y"));
    if (x && y) {
        return { std::min(std::max(*x, v.minX()), v.maxX() - w), std::min(std::max(*y, v.minY()), v.maxY() - h) };
    }
    return { v.maxX() - w - chipMargin, v.maxY() - h - chipMargin };
}

std::string LiveTranscriptOverlay::settingText(double value)
{
    return fmt::format("{}", static_cast<long long>(std::round(value)));
}

Rect LiveTranscriptOverlay::visibleFrame() const
{
    if (desktop_.screens) {
        if (auto screen = desktop_.screens->mainScreen()) {
            return screen->visibleFrame;
        }
    }
    return fallbackVisibleFrame;
}

void LiveTranscriptOverlay::prepare()
{
    if (desktop_.windows.prepare) {
        desktop_.windows.prepare();
    }
}

void LiveTranscriptOverlay::show(std::shared_ptr<QObject> transcript, const QString& notes,
    std::shared_ptr<QObject> insights, std::shared_ptr<QObject> askViewModel)
{
    if (panel_) {
        if (boundTranscript_.lock() == transcript) {
            expand();
            return;
        }
        debounceTimer_.reset(); // the old call's pending save is dropped
    } else {
        const auto size = savedSize(readSetting);
        const auto v = visibleFrame();
        panel_ = desktop_.windows.makePanel(
            Rect(v.maxX() - size.width - 24, v.midY() - size.height / 2, size.width, size.height), smallestSize);
        std::weak_ptr<LiveTranscriptOverlay> weak = weak_from_this();
        panel_->setEvents({ [weak] {
                               if (auto self = weak.lock()) {
                                   self->persistSizeUnlessSuppressed();
                               }
                           },
            [weak] {
                if (auto self = weak.lock()) {
                    self->reportFrame();
                }
            },
            [weak] {
                if (auto self = weak.lock(); self && self->panel_) {
                    self->windowWillClose();
                }
            } });
    }
    buildContent(notes, std::move(transcript), std::move(insights), std::move(askViewModel));
    expand();
}

void LiveTranscriptOverlay::buildContent(const QString& notes, std::shared_ptr<QObject> transcript,
    std::shared_ptr<QObject> insights, std::shared_ptr<QObject> askViewModel)
{
    notesText_ = notes;
    selection_ = std::make_shared<CorvelleUI::LiveCallPanelSelection>();
    boundTranscript_ = transcript;

    std::weak_ptr<LiveTranscriptOverlay> weak = weak_from_this();
    auto action = [weak](auto body) {
        return [weak, body](const QString& first, const QString& second) {
            if (auto self = weak.lock()) {
                body(*self, first, second);
            }
        };
    };
    auto optionalText = [](const QString& text) { return text.isEmpty() ? std::nullopt : std::optional(text); };
    LiveCallPanelContent content;
    content.transcript = std::move(transcript);
    content.insights = std::move(insights);
    content.askViewModel = std::move(askViewModel);
    content.selection = selection_;
    content.notes = notes;
    content.actions = {
        { "lensPicked", action([optionalText](LiveTranscriptOverlay& self, const QString& id, const QString&) {
             if (self.onLensPicked) {
                 self.onLensPicked(optionalText(id));
             }
         }) },
        { "notesChanged",
            action([](LiveTranscriptOverlay& self, const QString& text, const QString&) { self.notesChanged(text); }) },
        { "stop", action([](LiveTranscriptOverlay& self, const QString&, const QString&) {
             if (self.onStopRequested) {
                 self.onStopRequested();
             }
         }) },
        { "pauseToggled", action([](LiveTranscriptOverlay& self, const QString&, const QString&) {
             if (self.onPauseToggled) {
                 self.onPauseToggled();
             }
         }) },
        { "collapse", action([](LiveTranscriptOverlay& self, const QString&, const QString&) { self.collapse(); }) },
        { "toggleShareVisibility", action([](LiveTranscriptOverlay& self, const QString&, const QString&) {
             if (self.onToggleShareVisibility) {
                 self.onToggleShareVisibility();
             }
         }) },
        { "noteNow", action([](LiveTranscriptOverlay& self, const QString&, const QString&) {
             if (self.onNoteNow) {
                 self.onNoteNow();
             }
         }) },
        { "ribbonPicked", action([](LiveTranscriptOverlay& self, const QString& id, const QString&) {
             if (self.onRibbonPicked) {
                 self.onRibbonPicked(id);
             }
         }) },
        { "adHocShare", action([](LiveTranscriptOverlay& self, const QString& channelID, const QString& typeID) {
             if (self.onAdHocShare) {
                 self.onAdHocShare(channelID, typeID);
             }
         }) },
    };
    content.lenses = [weak] {
        auto self = weak.lock();
        return self && self->lenses ? self->lenses() : std::vector<CorvelleUI::LensChoice> {};
    };
    content.timers = desktop_.timers;
    content.shareVisible = [weak] {
        auto self = weak.lock();
        return self && self->shareVisible ? self->shareVisible() : false;
    };
    content.enhance = [weak](const QString& text, std::function<void(std::optional<QString>)> done) {
        auto self = weak.lock();
        if (!self || !self->onEnhanceNotes) {
            done(std::nullopt);
            return;
        }
        self->onEnhanceNotes(text, std::move(done));
    };
    panel_->setContent(std::move(content));

    chip_->onTap = [weak] {
        if (auto self = weak.lock()) {
            self->expand();
        }
    };
    chip_->onMoved = [weak](Point origin) {
        auto self = weak.lock();
        if (self && self->writeSetting) {
            self->writeSetting("jottle.chip.x", settingText(origin.x));
            if (self->writeSetting) {
                self->writeSetting("jottle.chip.y", settingText(origin.y));
            }
        }
    };
    chip_->show(selection_, chipOrigin(readSetting, visibleFrame()));
}

void LiveTranscriptOverlay::expand()
{
    if (!panel_) {
        return;
    }
    chip_->orderOut();
    if (isExpanded_) {
        panel_->orderFront();
        return;
    }
    isExpanded_ = true;
    const auto bar = barFrame ? barFrame() : std::nullopt;
    const auto target = targetFrame(bar, savedSize(readSetting), desktop_.screens.get());
    suppressSizePersist_ = true;
    unsuppressTimer_.reset();
    if (bar) {
        panel_->setFrame(*bar);
        panel_->orderFront();
        if (onExpansionChanged) {
            onExpansionChanged(target);
        }
        animate(*bar, target, 1);
    } else {
        panel_->setFrame(target);
        panel_->orderFront();
        if (onExpansionChanged) {
            onExpansionChanged(target);
        }
        endAnimation();
    }
}

// One step of the growth out of the bar, eased out; the last one lands on the target.
void LiveTranscriptOverlay::animate(Rect from, Rect to, int step)
{
    const int steps = static_cast<int>(std::ceil(expandDuration / expandStep));
    std::weak_ptr<LiveTranscriptOverlay> weak = weak_from_this();
    animationTimer_ = desktop_.timers->schedule(expandStep, [weak, from, to, step, steps] {
        auto self = weak.lock();
        if (!self || !self->panel_) {
            return;
        }
        const double t = static_cast<double>(step) / steps;
        const double eased = 1 - (1 - t) * (1 - t);
        self->panel_->setFrame(step >= steps ? to : interpolate(from, to, eased));
        if (step >= steps) {
            self->animationTimer_.reset();
            self->endAnimation();
        } else {
            self->animate(from, to, step + 1);
        }
    });
}

void LiveTranscriptOverlay::endAnimation()
{
    std::weak_ptr<LiveTranscriptOverlay> weak = weak_from_this();
    unsuppressTimer_ = desktop_.timers->schedule(0.05, [weak] {
        if (auto self = weak.lock()) {
            self->unsuppressTimer_.reset();
            self->suppressSizePersist_ = false;
        }
    });
}

void LiveTranscriptOverlay::collapse()
{
    if (!panel_ || !isExpanded_) {
        return;
    }
    persistSizeUnlessSuppressed();
    // A collapse during the growth stops it where it is; its frames are never stored.
    if (animationTimer_) {
        animationTimer_.reset();
        unsuppressTimer_.reset();
        suppressSizePersist_ = false;
    }
    isExpanded_ = false;
    panel_->orderOut();
    chip_->orderFront();
    if (onExpansionChanged) {
        onExpansionChanged(std::nullopt);
    }
}

void LiveTranscriptOverlay::notesChanged(const QString& text)
{
    notesText_ = text;
    std::weak_ptr<LiveTranscriptOverlay> weak = weak_from_this();
    debounceTimer_ = desktop_.timers->schedule(notesDebounce, [weak] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        self->debounceTimer_.reset();
        if (self->onNotesSave) {
            self->onNotesSave(self->notesText_);
        }
    });
}

void LiveTranscriptOverlay::flushNotes()
{
    debounceTimer_.reset();
    if (onNotesSave) {
        onNotesSave(notesText_);
    }
}

void LiveTranscriptOverlay::closePanel()
{
    if (!panel_) {
        return;
    }
    auto panel = panel_;
    windowWillClose();
    panel->close();
}

void LiveTranscriptOverlay::windowWillClose()
{
    flushNotes();
    persistSizeUnlessSuppressed();
    animationTimer_.reset();
    unsuppressTimer_.reset();
    suppressSizePersist_ = false;
    chip_->hide();
    panel_.reset();
    boundTranscript_.reset();
    isExpanded_ = false;
    if (onExpansionChanged) {
        onExpansionChanged(std::nullopt);
    }
}

void LiveTranscriptOverlay::reportFrame()
{
    if (isExpanded_ && panel_ && onExpansionChanged) {
        onExpansionChanged(panel_->frame());
    }
}

void LiveTranscriptOverlay::persistSizeUnlessSuppressed()
{
    if (panel_ && !suppressSizePersist_) {
        persistSize(panel_->frame().size);
    }
}

void LiveTranscriptOverlay::persistSize(const Size& size)
{
    if (writeSetting) {
        writeSetting("jottle.size.w", settingText(std::max(size.width, defaultSize.width)));
    }
    if (writeSetting) {
        writeSetting("jottle.size.h", settingText(std::max(size.height, defaultSize.height)));
    }
}

void LiveTranscriptOverlay::attachShareModel(CorvelleUI::ShareVisibilityModel* model)
{
    QObject::disconnect(shareModelSub_);
    shareModelSub_ = {};
    if (model == nullptr) {
        return;
    }
    std::weak_ptr<LiveTranscriptOverlay> weak = weak_from_this();
    shareModelSub_ = QObject::connect(model, &CorvelleUI::ShareVisibilityModel::changed, model, [weak] {
        if (auto self = weak.lock()) {
            self->selection_->bumpShareRenderTick();
        }
    });
}

} // namespace CorvelleApp
