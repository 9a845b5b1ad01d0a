#include "CorvelleUI/Panels/NotepadPanel.h"

#include <exception>

#include "AppCore/Recording.h"
#include "CorvelleUI/Library/NoteTitle.h"
#include "CorvelleUI/Panels/NotepadNoteModel.h"
#include "Store/RecordingStore.h"
#include "Support/AsyncFlow.h"
#include "Support/Clock.h"
#include "Support/Log.h"
#include "Support/MainQueue.h"
#include "Support/MainThreadTimers.h"
#include "Support/Screens.h"
#include "Support/SerialQueue.h"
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

using Written = NotepadPanel::Written;
using SaveRequest = NotepadPanel::SaveRequest;
using SaveAnswer = NotepadPanel::SaveAnswer;

// A save on the queue: the library's copy is read, the rules below decide whether there is
// anything to write, and `written` hears of each write.
SaveAnswer write(Store::RecordingStore& store, Written& written, const SaveRequest& request,
    const std::function<void(const std::string& id, const std::string& text, bool saved)>& told)
{
    const std::string last = written.id == request.id ? written.text : std::string();
    auto stored = lookUp(store, request.id);
    SaveAnswer answer { .body = request.body };
    if (!request.take.empty()) {
        // The note may have been edited in the library since the last save; when the user has
        // not typed since, continue from the library's text.
        if (!last.empty() && stored && stored->transcript != last && request.body == last) {
            answer.body = stored->transcript;
        }
        answer.body = answer.body.empty() ? request.take : answer.body + "\n\n" + request.take;
    }
    answer.text = trimmed(answer.body);
    if (answer.text.empty()) {
        return answer;
    }
    AppCore::Recording recording;
    if (stored) {
        // Changed elsewhere since our last save, and nothing new here: theirs stays.
        if (stored->transcript != last && answer.text == last) {
            return answer;
        }
        recording = std::move(*stored);
    } else {
        // Deleted elsewhere and nothing new typed: it is not brought back.
        if (!last.empty() && answer.text == last) {
            return answer;
        }
        recording = AppCore::Recording {
            .id = request.id, .kind = AppCore::Recording::Kind::note, .createdAt = request.now
        };
    }
    recording.transcript = answer.text;
    recording.title = NoteTitle::make(answer.text);
    recording.updatedAt = request.now;
    answer.wrote = true;
    answer.saved = save(store, recording);
    if (told) {
        told(request.id, answer.text, answer.saved);
    }
    if (answer.saved) {
        written = Written { request.id, answer.text };
    }
    return answer;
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

void NotepadPanel::appendDictation(const std::string& text)
{
    std::string take = trimmed(text);
    if (take.empty()) {
        return;
    }
    if (!noteID_) {
        noteID_ = Support::newUuidString();
    }
    // Shown at once with the take after what the panel has; the queue's answer may put it after
    // the library's text instead.
    const std::string before = body_;
    body_ = body_.empty() ? take : body_ + "\n\n" + take;
    const std::uint64_t edit = ++edits_;
    queueSave(SaveRequest { .id = *noteID_, .body = before, .take = std::move(take), .now = services_.clock->now() },
        [edit](NotepadPanel& self, const SaveAnswer& answer) {
            if (self.edits_ != edit || self.body_ == answer.body) {
                return;
            }
            self.body_ = answer.body;
            if (self.isShown()) {
                self.refresh();
            }
        });
    show();
}

void NotepadPanel::persist(std::function<void(bool saved)> then)
{
    if (!noteID_ || trimmed(body_).empty()) {
        if (then) {
            then(true);
        }
        return;
    }
    queueSave(SaveRequest { .id = *noteID_, .body = body_, .take = {}, .now = services_.clock->now() },
        [then = std::move(then)](NotepadPanel&, const SaveAnswer& answer) {
            if (then) {
                then(answer.saved);
            }
        });
}

void NotepadPanel::queueSave(SaveRequest request, std::function<void(NotepadPanel& self, const SaveAnswer& answer)> then)
{
    std::string id = request.id;
    auto answered = Support::onMainQueue(services_.mainQueue,
        [weak = weak_from_this(), id = std::move(id), then = std::move(then)](const SaveAnswer& answer) {
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            if (answer.wrote && answer.saved && self->noteID_ == id) {
                self->lastPersistedBody_ = answer.text;
            }
            then(*self, answer);
        });
    services_.queue->async([store = services_.store, written = written_, told = services_.written,
                               request = std::move(request), answered = std::move(answered)] {
        answered(write(*store, *written, request, told));
    });
}

std::function<void()> NotepadPanel::waitForSaves() const
{
    return [queue = services_.queue] { queue->sync([] {}); };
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
                self->setBody(std::move(text));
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
    // A new note begins at once; the closed one comes back if the library refused it.
    auto id = noteID_;
    std::string body = std::move(body_);
    body_.clear();
    ++edits_;
    lastPersistedBody_.clear();
    noteID_.reset();
    if (!id || trimmed(body).empty()) {
        return;
    }
    queueSave(SaveRequest { .id = *id, .body = body, .take = {}, .now = services_.clock->now() },
        [id = *id, body](NotepadPanel& self, const SaveAnswer& answer) {
            if (answer.saved) {
                if (answer.wrote) {
                    self.askForTitle(answer.text, id);
                }
                return;
            }
            // The note stays open when nothing was begun since: the next append or show brings
            // it back, and the next save writes it again.
            if (trimmed(self.body_).empty()) {
                self.noteID_ = id;
                self.body_ = body;
                ++self.edits_;
                if (self.isShown()) {
                    self.refresh();
                }
            }
            if (self.services_.notice) {
                self.services_.notice(saveFailedNotice);
            }
        });
}

void NotepadPanel::askForTitle(std::string text, std::string id)
{
    if (!services_.requestTitle || !services_.executor) {
        return;
    }
    // Holds copies of what it needs, never the panel: the panel has moved on to a new note.
    titleRequest_ = services_.executor->spawn([request = services_.requestTitle, store = services_.store,
                                                  queue = services_.queue, text = std::move(text),
                                                  id = std::move(id)](std::stop_token stop) {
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
        // After the saves asked before it, on the notepad's queue.
        queue->async([store, id, title = std::move(title)] {
            auto recording = lookUp(*store, id);
            if (!recording) {
                return;
            }
            recording->title = title;
            save(*store, *recording);
        });
    });
}

} // namespace CorvelleUI
