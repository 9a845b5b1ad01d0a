#include "CorvelleUI/Panels/NotepadPanel.h"

#include <exception>

#include "AppCore/Recording.h"
#include "CorvelleUI/Library/NoteTitle.h"
#include "CorvelleUI/Panels/NotepadNoteModel.h"
#include "Store/RecordingStore.h"
#include "Support/Clock.h"
#include "Support/Log.h"
#include "Support/MainThreadTimers.h"
#include "Support/Screens.h"
#include "Support/Text.h"
#include "Support/Uuid.h"

namespace CorvelleUI {

namespace {

std::string trimmed(const std::string& text)
{
    return Support::Text::trimmed(text);
}

// A failing read counts as no recording.
std::optional<AppCore::Recording> lookUp(Store::RecordingStore& store, const std::string& id)
{
    try {
        return store.recording(id);
    } catch (const std::exception& error) {
        Support::Log::info("Corvelle notepad read failed: {}", error.what());
        return std::nullopt;
    }
}

bool save(Store::RecordingStore& store, const AppCore::Recording& recording)
{
    try {
        store.saveRecording(recording);
        return true;
    } catch (const std::exception& error) {
        Support::Log::info("Corvelle notepad save failed: {}", error.what());
        return false;
    }
}

} // namespace

std::shared_ptr<NotepadPanel> NotepadPanel::create(Services services)
{
    return std::shared_ptr<NotepadPanel>(new NotepadPanel(std::move(services)));
}

NotepadPanel::NotepadPanel(Services services)
    : services_(std::move(services))
{
}

bool NotepadPanel::isShown() const
{
    return services_.host && services_.host->isShown();
}

std::optional<AppCore::Recording> NotepadPanel::storedNote() const
{
    return noteID_ ? lookUp(*services_.store, *noteID_) : std::nullopt;
}

void NotepadPanel::appendDictation(const std::string& text)
{
    const std::string take = trimmed(text);
    if (take.empty()) {
        return;
    }
    // The note may have been edited in the library since the last save; when the user has not
    // typed since, continue from the library's text.
    if (noteID_ && !lastPersistedBody_.empty()) {
        if (const auto stored = storedNote();
            stored && stored->transcript != lastPersistedBody_ && body_ == lastPersistedBody_) {
            body_ = stored->transcript;
        }
    }
    body_ = body_.empty() ? take : body_ + "\n\n" + take;
    if (!noteID_) {
        noteID_ = Support::newUuidString();
    }
    persist();
    show();
}

bool NotepadPanel::persist()
{
    const std::string text = trimmed(body_);
    if (!noteID_ || text.empty()) {
        return true;
    }
    const auto now = services_.clock->now();
    AppCore::Recording recording;
    if (auto stored = storedNote()) {
        // Changed elsewhere since our last save, and nothing new here: theirs stays.
        if (stored->transcript != lastPersistedBody_ && text == lastPersistedBody_) {
            return true;
        }
        recording = std::move(*stored);
    } else {
        // Deleted elsewhere and nothing new typed: it is not brought back.
        if (!lastPersistedBody_.empty() && text == lastPersistedBody_) {
            return true;
        }
        recording = AppCore::Recording { .id = *noteID_, .kind = AppCore::Recording::Kind::note, .createdAt = now };
    }
    recording.transcript = text;
    recording.title = NoteTitle::make(text);
    recording.updatedAt = now;
    const bool saved = save(*services_.store, recording);
    if (services_.written) {
        services_.written(*noteID_, text, saved);
    }
    if (!saved) {
        return false;
    }
    lastPersistedBody_ = text;
    return true;
}

void NotepadPanel::show()
{
    if (!noteID_) {
        noteID_ = Support::newUuidString();
    }
    refresh();
}

void NotepadPanel::refresh()
{
    const std::weak_ptr<NotepadPanel> weak = weak_from_this();
    model_ = std::make_shared<NotepadNoteModel>(
        [weak] {
            const auto self = weak.lock();
            return self ? self->body_ : std::string();
        },
        [weak](std::string text) {
            if (const auto self = weak.lock()) {
                self->body_ = std::move(text);
            }
        });

    const auto host = services_.host;
    const auto screens = services_.screens;
    PanelContent content;
    content.view = QStringLiteral("NotepadPanelView");
    const HubPalette palette = services_.palette ? services_.palette() : HubPalette::day();
    content.properties.insert(QStringLiteral("palette"), QVariant::fromValue(palette));
    content.properties.insert(QStringLiteral("title"), QString::fromStdString(NoteTitle::make(body_)));
    content.model = model_;
    content.actions.emplace(QStringLiteral("onCopy"), [weak] {
        const auto self = weak.lock();
        if (self && self->services_.pasteboard && !self->services_.pasteboard(self->body_)) {
            Support::Log::info("Corvelle notepad copy refused");
        }
    });
    content.actions.emplace(QStringLiteral("onInsert"), [weak] {
        const auto self = weak.lock();
        if (self && self->services_.insert) {
            self->services_.insert(self->body_);
        }
    });
    content.actions.emplace(QStringLiteral("onClose"), [weak] {
        if (const auto self = weak.lock()) {
            self->close();
        }
    });
    content.actions.emplace(QStringLiteral("onEditorPressed"), [weak] {
        const auto self = weak.lock();
        if (self && self->services_.onEditorPressed) {
            self->services_.onEditorPressed();
        }
    });

    Support::Log::info("Corvelle notepad shown reopened={}", host->isShown() ? "y" : "n");
    // Where the user left it while it is open; centred on the primary screen's available area
    // when it opens.
    host->show(std::move(content), [host, screens](const Support::Size& plate) {
        if (const auto frame = host->frame()) {
            return frame->origin;
        }
        const auto screen = screens ? screens->mainScreen() : std::nullopt;
        const Support::Rect area = screen ? screen->visibleFrame : Support::Rect();
        return Support::Point { area.midX() - plate.width / 2, area.midY() - plate.height / 2 };
    });
}

void NotepadPanel::close()
{
    if (!isShown()) {
        return;
    }
    services_.host->close();
    closed();
}

void NotepadPanel::closed()
{
    model_.reset();
    // The next note's view is made while nothing waits, so that routed text has less to do
    // before the notepad is on screen.
    services_.host->prepare(QStringLiteral("NotepadPanelView"));
    if (!persist()) {
        // The note stays open: the next append or show brings it back, and the next save
        // writes it again.
        if (services_.notice) {
            services_.notice(saveFailedNotice);
        }
        return;
    }
    std::string text = trimmed(body_);
    const auto id = noteID_;
    body_.clear();
    lastPersistedBody_.clear();
    noteID_.reset();
    if (!text.empty() && id) {
        askForTitle(std::move(text), *id);
    }
}

void NotepadPanel::askForTitle(std::string text, std::string id)
{
    if (!services_.requestTitle || !services_.executor) {
        return;
    }
    // Holds copies of what it needs, never the panel: the panel has moved on to a new note.
    titleRequest_ = services_.executor->spawn([request = services_.requestTitle, store = services_.store,
                                                  text = std::move(text), id = std::move(id)](std::stop_token stop) {
        std::string title;
        try {
            title = trimmed(request(text, stop));
        } catch (const std::exception& error) {
            Support::Log::info("Corvelle notepad title failed: {}", error.what());
            return;
        }
        if (title.empty() || stop.stop_requested()) {
            return;
        }
        auto recording = lookUp(*store, id);
        if (!recording) {
            return;
        }
        recording->title = title;
        save(*store, *recording);
    });
}

} // namespace CorvelleUI
