#include "CorvelleApp/Notepad/UnsavedNotes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/SingleInstance.h"
#include "Support/Date.h"
#include "Support/Json.h"
#include "Support/Log.h"
#include "Support/PrivateFile.h"
#include "Support/SerialQueue.h"

namespace CorvelleApp {

namespace {

    // A file much larger than the caps allow is not ours to read.
    constexpr std::size_t maxFileBytes = 4 * UnsavedNotes::maxBytes;

    std::size_t bytesOf(const UnsavedNotes::Kept& kept)
    {
        std::size_t total = 0;
        for (const auto& note : kept.notes)
            total += note.text.size();
        return total;
    }

    // The longest start of `text` within `limit` bytes that ends on a whole UTF-8 sequence.
    std::string startOf(const std::string& text, std::size_t limit)
    {
        if (text.size() <= limit)
            return text;
        std::size_t end = limit;
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
        return text.substr(0, end);
    }

    // The whole text as a private file in `folder`, in place of the old one only once it is all
    // on the disk; false (with nothing left behind) when any step fails.
    bool writeFile(const std::filesystem::path& folder, const std::string& text)
    {
        return !folder.empty() && Support::PrivateFile::ensureFolder(folder)
            && Support::PrivateFile::replace(folder / UnsavedNotes::fileName, text);
    }

    // The file in `folder` when it is a regular file of this user of a bounded size.
    std::optional<std::string> readFile(const std::filesystem::path& folder)
    {
        if (folder.empty())
            return std::nullopt;
        const auto file = folder / UnsavedNotes::fileName;
        const int descriptor = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (descriptor < 0)
            return std::nullopt;
        struct stat status {};
        std::optional<std::string> text;
        if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid()
            && static_cast<std::size_t>(status.st_size) <= maxFileBytes) {
            std::string bytes(static_cast<std::size_t>(status.st_size), '\0');
            std::size_t read = 0;
            while (read < bytes.size()) {
                const auto count = ::read(descriptor, bytes.data() + read, bytes.size() - read);
                if (count < 0 && errno == EINTR)
                    continue;
                if (count <= 0)
                    break;
                read += static_cast<std::size_t>(count);
            }
            if (read == bytes.size())
                text = std::move(bytes);
        } else {
            Support::Log::error("Corvelle unsaved notes: ignored a file that is not ours path={}", file.string());
        }
        ::close(descriptor);
        return text;
    }

    void removeFile(const std::filesystem::path& folder)
    {
        if (!folder.empty())
            ::unlink((folder / UnsavedNotes::fileName).c_str());
    }

} // namespace

struct UnsavedNotes::State {
    std::filesystem::path folder;
    std::filesystem::path fallbackFolder;
    Kept kept;
    // The ids the last run left, for `leftOver`.
    std::vector<std::string> leftOver;

    void load()
    {
        // Each write is the whole state and removes the other copy; should both be there (a
        // removal refused), the newer is the state.
        std::optional<std::pair<double, Kept>> newest;
        for (const auto& place : { folder, fallbackFolder }) {
            const auto text = readFile(place);
            if (!text)
                continue;
            const auto parsed = Support::Json::parse(*text);
            const auto kept = decode(*text);
            if (!parsed || !kept) {
                Support::Log::error("Corvelle unsaved notes: an unreadable file was ignored");
                continue;
            }
            const double writtenAt = parsed->value("writtenAt", 0.0);
            if (!newest || writtenAt > newest->first)
                newest.emplace(writtenAt, *kept);
        }
        if (!newest)
            return;
        kept = std::move(newest->second);
        for (const auto& note : kept.notes)
            leftOver.push_back(note.id);
        Support::Log::info("Corvelle unsaved notes: {} left by the last run", kept.notes.size());
    }

    void remove(const std::function<bool(const Note&)>& which)
    {
        const auto before = kept.notes.size();
        std::erase_if(kept.notes, which);
        if (kept.notes.size() == before)
            return;
        if (kept.notes.empty())
            kept.cut = false;
        write();
    }

    void write()
    {
        if (kept.notes.empty()) {
            removeFile(folder);
            removeFile(fallbackFolder);
            return;
        }
        auto document = Support::Json::parse(encode(kept));
        (*document)["writtenAt"] = Support::Date::now().secondsSince1970();
        const auto text = document->dump(1);
        if (writeFile(folder, text)) {
            removeFile(fallbackFolder);
            Support::Log::info("Corvelle unsaved notes kept count={} place=data", kept.notes.size());
            return;
        }
        const std::string cause = std::strerror(errno);
        if (writeFile(fallbackFolder, text)) {
            // The older state there must not come back at the next start.
            removeFile(folder);
            Support::Log::info(
                "Corvelle unsaved notes kept count={} place=runtime (the data folder refused: {})", kept.notes.size(), cause);
            return;
        }
        Support::Log::error("Corvelle unsaved notes: could not be kept anywhere ({})", cause);
    }
};

UnsavedNotes::UnsavedNotes(std::filesystem::path folder, std::filesystem::path fallbackFolder)
    : state_(std::make_shared<State>())
    , queue_(std::make_unique<Support::SerialQueue>("com.corvelle.unsaved-notes"))
{
    state_->folder = std::move(folder);
    state_->fallbackFolder = std::move(fallbackFolder);
    queue_->async([state = state_] { state->load(); });
}

UnsavedNotes::~UnsavedNotes() = default;

std::filesystem::path UnsavedNotes::runtimeFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || runtime[0] != '/')
        return {};
    return Platform::SingleInstance::defaultSocketPath().parent_path();
}

void UnsavedNotes::keep(std::string id, std::string text)
{
    if (text.find_first_not_of(" \t\r\n") == std::string::npos)
        return;
    queue_->async([state = state_, note = Note { std::move(id), std::move(text) }]() mutable {
        const auto same = std::find_if(
            state->kept.notes.begin(), state->kept.notes.end(), [&](const Note& kept) { return kept.id == note.id; });
        if (same != state->kept.notes.end() && same->text == note.text && same + 1 == state->kept.notes.end())
            return;
        state->kept = withNote(std::move(state->kept), std::move(note));
        state->write();
    });
}

void UnsavedNotes::forget(std::string id)
{
    queue_->async([state = state_, id = std::move(id)] {
        state->remove([&](const Note& note) { return note.id == id; });
    });
}

void UnsavedNotes::forget(std::vector<Note> offered)
{
    queue_->async([state = state_, offered = std::move(offered)] {
        state->remove([&](const Note& note) { return std::find(offered.begin(), offered.end(), note) != offered.end(); });
    });
}

void UnsavedNotes::leftOver(std::function<void(Kept)> then)
{
    queue_->async([state = state_, then = std::move(then)] {
        Kept left;
        for (const auto& note : state->kept.notes) {
            if (std::find(state->leftOver.begin(), state->leftOver.end(), note.id) != state->leftOver.end())
                left.notes.push_back(note);
        }
        left.cut = state->kept.cut && !left.notes.empty();
        then(std::move(left));
    });
}

void UnsavedNotes::waitForWrites()
{
    queue_->sync([] {});
}

std::string UnsavedNotes::encode(const Kept& kept)
{
    Support::Json::json notes = Support::Json::json::array();
    for (const auto& note : kept.notes)
        notes.push_back({ { "id", note.id }, { "text", note.text } });
    return Support::Json::compact({ { "notes", std::move(notes) }, { "cut", kept.cut } });
}

std::optional<UnsavedNotes::Kept> UnsavedNotes::decode(const std::string& text)
{
    const auto document = Support::Json::parse(text);
    if (!document || !document->is_object() || !document->contains("notes") || !(*document)["notes"].is_array())
        return std::nullopt;
    Kept kept;
    kept.cut = document->value("cut", false);
    for (const auto& entry : (*document)["notes"]) {
        if (!entry.is_object() || !entry.contains("id") || !entry.contains("text") || !entry["id"].is_string()
            || !entry["text"].is_string())
            return std::nullopt;
        kept = withNote(std::move(kept), { entry["id"].get<std::string>(), entry["text"].get<std::string>() });
    }
    return kept;
}

UnsavedNotes::Kept UnsavedNotes::withNote(Kept kept, Note note)
{
    std::erase_if(kept.notes, [&](const Note& old) { return old.id == note.id; });
    if (note.text.size() > maxBytes) {
        note.text = startOf(note.text, maxBytes);
        kept.cut = true;
    }
    kept.notes.push_back(std::move(note));
    while (kept.notes.size() > maxNotes || bytesOf(kept) > maxBytes) {
        kept.notes.erase(kept.notes.begin());
        kept.cut = true;
    }
    return kept;
}

} // namespace CorvelleApp
