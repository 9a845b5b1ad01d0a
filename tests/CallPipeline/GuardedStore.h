#pragma once

#include <functional>
#include <memory>
#include <stdexcept>

#include "Store/MemoryStore.h"

namespace CallPipelineTests {

// A memory store whose saves can be made to fail, and whose saves can run a hook first (to play
// the user editing the row while a run is under way).
class GuardedStore final : public Store::RecordingStore {
public:
    std::shared_ptr<Store::MemoryStore> inner = std::make_shared<Store::MemoryStore>();
    // Returns true to make the save throw.
    std::function<bool(const AppCore::Recording&)> failSave = [](const AppCore::Recording&) { return false; };

    void saveRecording(const AppCore::Recording& recording) override
    {
        if (failSave(recording))
            throw std::runtime_error("disk I/O error");
        inner->saveRecording(recording);
    }
    std::vector<AppCore::Recording> allRecordings() override { return inner->allRecordings(); }
    std::optional<AppCore::Recording> recording(const std::string& id) override { return inner->recording(id); }
    std::optional<AppCore::Recording> latestRecording(AppCore::Recording::Kind kind) override
    {
        return inner->latestRecording(kind);
    }
    std::vector<AppCore::Recording> searchRecordings(const std::string& query) override
    {
        return inner->searchRecordings(query);
    }
    std::vector<AppCore::Recording> recordingPage(const Store::RecordingPageRequest& request) override
    {
        return inner->recordingPage(request);
    }
    void deleteRecording(const std::string& id) override { inner->deleteRecording(id); }
    std::vector<Store::NoteFolder> noteFolders() override { return inner->noteFolders(); }
    Store::NoteFolder createNoteFolder(const std::string& id, const std::string& name, Support::Date createdAt) override
    {
        return inner->createNoteFolder(id, name, createdAt);
    }
    void renameNoteFolder(const std::string& id, const std::string& name) override
    {
        inner->renameNoteFolder(id, name);
    }
    void deleteNoteFolder(const std::string& id) override { inner->deleteNoteFolder(id); }
    void moveRecording(const std::string& recordingID, const std::optional<std::string>& folderID) override
    {
        inner->moveRecording(recordingID, folderID);
    }
};

} // namespace CallPipelineTests
