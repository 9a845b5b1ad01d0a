#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Support {
class SerialQueue;
}

namespace CorvelleApp {

// The text of notes the library refused to save (a full disk, a locked database), kept in a small
// file of our own so that it outlives the process: "unsaved-notes.json" in the program's data
// folder, or, when that cannot be written either, in our folder under $XDG_RUNTIME_DIR. Each
// write is the whole state, made as a private file (0600) in a private folder (0700), synced and
// renamed over the old one; the copy in the other place is then removed, so the newest state is
// the only one. A note kept again replaces its older text; a note that saved is forgotten; with
// nothing kept, no file is left.
//
// Bounded: at most `maxNotes` notes and `maxBytes` of text in all. Past that the oldest notes go
// and a text longer than the whole cap keeps its start; the state then says it was `cut`, so the
// user is told that not everything fit.
//
// Every call returns at once from any thread; the reads and writes run in order on a serial
// queue of its own. What the last run left is read first, before anything this run keeps.
class UnsavedNotes {
public:
    struct Note {
        std::string id;
        std::string text;
        bool operator==(const Note&) const = default;
    };
    struct Kept {
        std::vector<Note> notes;
        // Some text did not fit under the cap and is gone.
        bool cut = false;
        bool operator==(const Kept&) const = default;
    };

    static constexpr std::size_t maxNotes = 20;
    static constexpr std::size_t maxBytes = 1024 * 1024;
    static constexpr const char* fileName = "unsaved-notes.json";

    // `folder`: where the file is kept; `fallbackFolder`: where it goes when `folder` refuses it
    // (empty: nowhere else).
    UnsavedNotes(std::filesystem::path folder, std::filesystem::path fallbackFolder);
    ~UnsavedNotes();
    UnsavedNotes(const UnsavedNotes&) = delete;
    UnsavedNotes& operator=(const UnsavedNotes&) = delete;

    // The folder of ours under $XDG_RUNTIME_DIR (the single-instance socket's); empty without one.
    static std::filesystem::path runtimeFolder();

    // Keeps `text` as the unsaved text of note `id`, in place of what it kept before; blank text
    // keeps nothing.
    void keep(std::string id, std::string text);
    // The note saved: its kept text goes.
    void forget(std::string id);
    // The user copied or dismissed these notes: each goes unless this run kept newer text for it.
    void forget(std::vector<Note> offered);
    // Hands what the last run left, still kept now, to `then` on the queue's thread.
    void leftOver(std::function<void(Kept)> then);
    // Blocks until every read and write asked so far is done (for the quit). Not from the queue.
    void waitForWrites();

    // The state as a file holds it, and back; none for text that is not such a state.
    static std::string encode(const Kept& kept);
    static std::optional<Kept> decode(const std::string& text);
    // `kept` with `note` added as its newest, within the caps.
    static Kept withNote(Kept kept, Note note);

private:
    struct State;
    std::shared_ptr<State> state_;
    std::unique_ptr<Support::SerialQueue> queue_;
};

} // namespace CorvelleApp
