#pragma once

#include <QUrl>

#include <cstdint>
#include <optional>
#include <string>

namespace CorvelleUI {

class ChannelSettingsViewModel;

// The long text fields' documents (a meeting type's playbook, a lens's playbook, a report type's
// instructions): a chosen local file read into the field of the editor it was chosen for.
//
// UI thread. Owned by its settings model, whose flow reads the file off the UI thread.
class ChannelSettingsImports final {
public:
    // Which editor an import writes into.
    enum class Target { playbook, lensPlaybook, reportInstructions };

    explicit ChannelSettingsImports(ChannelSettingsViewModel& settings);

    // Reads a chosen local regular file off the UI thread into that editor's field; dropped when
    // the editor closed or another took its place.
    void importDocument(Target target, const QUrl& url);
    // The text, cut to 12,000 user-perceived characters, replaces the open draft's field; the
    // notice says when it was cut.
    void applyImported(Target target, const std::string& text);

private:
    void setOutcome(Target target, std::optional<std::string> notice, std::optional<std::string> error);
    std::uint64_t editorGeneration(Target target) const;
    bool draftOpen(Target target) const;

    ChannelSettingsViewModel& settings_;
};

} // namespace CorvelleUI
