#include "DictationCore/GlobalHotkey.h"

#include <utility>

namespace DictationCore {

using Source = DictationCore::GlobalKeySource;

std::string_view toString(ZibboChord chord)
{
    switch (chord) {
    case ZibboChord::optSpace:
        return "optSpace";
    case ZibboChord::ctrlSpace:
        return "ctrlSpace";
    case ZibboChord::ctrlOptSpace:
        return "ctrlOptSpace";
    case ZibboChord::shiftCmdSpace:
        return "shiftCmdSpace";
    }
    return "optSpace";
}

std::string_view desktopName(ZibboChord chord)
{
    switch (chord) {
    case ZibboChord::optSpace:
        return "Alt+Space";
    case ZibboChord::ctrlSpace:
        return "Ctrl+Space";
    case ZibboChord::ctrlOptSpace:
        return "Ctrl+Alt+Space";
    case ZibboChord::shiftCmdSpace:
        return "Shift+Super+Space";
    }
    return "Alt+Space";
}

ZibboChord zibboChordChoice(const std::function<bool(const std::string& flag)>& readFlag)
{
    if (!readFlag) {
        return ZibboChord::optSpace;
    }
    static constexpr std::pair<const char*, ZibboChord> flags[] {
        { "hotkey.zibbo.ctrlSpace", ZibboChord::ctrlSpace },
        { "hotkey.zibbo.ctrlOptSpace", ZibboChord::ctrlOptSpace },
        { "hotkey.zibbo.shiftCmdSpace", ZibboChord::shiftCmdSpace },
    };
    for (const auto& [flag, chord] : flags) {
        if (readFlag(flag)) {
            return chord;
        }
    }
    return ZibboChord::optSpace;
}

std::optional<ZibboChord> zibboChordFromString(std::string_view text)
{
    for (auto chord : allZibboChords()) {
        if (toString(chord) == text) {
            return chord;
        }
    }
    return std::nullopt;
}

const std::vector<ZibboChord>& allZibboChords()
{
    static const std::vector<ZibboChord> chords { ZibboChord::optSpace, ZibboChord::ctrlSpace, ZibboChord::ctrlOptSpace,
        ZibboChord::shiftCmdSpace };
    return chords;
}

std::uint32_t keyCode(ZibboChord)
{
    return Source::KeyCodes::space;
}

std::uint32_t modifiers(ZibboChord chord)
{
    switch (chord) {
    case ZibboChord::optSpace:
        return Source::ChordModifiers::option;
    case ZibboChord::ctrlSpace:
        return Source::ChordModifiers::control;
    case ZibboChord::ctrlOptSpace:
        return Source::ChordModifiers::control | Source::ChordModifiers::option;
    case ZibboChord::shiftCmdSpace:
        return Source::ChordModifiers::shift | Source::ChordModifiers::command;
    }
    return Source::ChordModifiers::option;
}

std::shared_ptr<GlobalHotkey> GlobalHotkey::create(std::shared_ptr<DictationCore::GlobalKeySource> source,
    std::uint32_t keyCode, std::uint32_t modifiers, std::uint32_t id, std::function<void()> onPress,
    std::function<void()> onRelease)
{
    return std::make_shared<GlobalHotkey>(
        std::move(source), keyCode, modifiers, id, std::move(onPress), std::move(onRelease));
}

GlobalHotkey::GlobalHotkey(std::shared_ptr<DictationCore::GlobalKeySource> source, std::uint32_t keyCode,
    std::uint32_t modifiers, std::uint32_t id, std::function<void()> onPress, std::function<void()> onRelease)
    : source_(std::move(source))
    , keyCode_(keyCode)
    , modifiers_(modifiers)
    , onPress_(std::move(onPress))
    , onRelease_(std::move(onRelease))
    , registeredID_(id)
{
}

GlobalHotkey::~GlobalHotkey()
{
    // A handler left installed would call into a dead object.
    unregister();
}

bool GlobalHotkey::registerHotKey()
{
    std::weak_ptr<GlobalHotkey> weak = weak_from_this();
    auto handler = source_->installChordHandler([weak](const Source::ChordEvent& event) {
        auto self = weak.lock();
        if (!self) {
            return Source::HandlerResult::notHandled;
        }
        return self->handle(event);
    });
    if (!handler) {
        return false;
    }
    handlerRef_ = handler;
    auto registration = source_->registerChord(keyCode_, modifiers_, { hotKeySignature, registeredID_ });
    if (!registration) {
        source_->removeChordHandler(*handlerRef_);
        handlerRef_.reset();
        return false;
    }
    hotKeyRef_ = registration;
    return true;
}

void GlobalHotkey::unregister()
{
    if (hotKeyRef_) {
        source_->unregisterChord(*hotKeyRef_);
        hotKeyRef_.reset();
    }
    if (handlerRef_) {
        source_->removeChordHandler(*handlerRef_);
        handlerRef_.reset();
    }
}

Source::HandlerResult GlobalHotkey::handle(const Source::ChordEvent& event)
{
    if (!event.identifier || event.identifier->signature != hotKeySignature || event.identifier->id != registeredID_) {
        // Not ours: let it go on to the next handler.
        return Source::HandlerResult::notHandled;
    }
    if (event.kind == static_cast<int>(Source::ChordEventKind::pressed)) {
        if (onPress_) {
            onPress_();
        }
    } else if (event.kind == static_cast<int>(Source::ChordEventKind::released)) {
        if (onRelease_) {
            onRelease_();
        }
    }
    return Source::HandlerResult::handled;
}

} // namespace DictationCore
