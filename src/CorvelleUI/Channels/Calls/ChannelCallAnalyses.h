#pragma once

#include <QObject>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ChannelsKit/CallWeave.h"
#include "ChannelsKit/ChannelCallRules.h"
#include "ChannelsKit/SessionRows.h"
#include "CorvelleUI/Channels/ChannelPageTypes.h"

namespace CorvelleUI {

class ChannelCallsViewModel;

// The analyses of the calls tab's sessions: the stored rows, the runs in flight, what the
// application chose before a call was shared, and who may read the open session's analysis.
// Owned by its calls model, which it asks for the listed sessions, the user's rights and the
// runtime; every service call and every analysis runs on that runtime's executor, and a started
// run goes to its end even after its sheet closed. Each `done` runs on the UI thread once its run
// ended, whichever way.
class ChannelCallAnalyses final : public QObject {
    Q_OBJECT

public:
    // What the application chose for a recorded call's analysis before it was shared.
    struct Override {
        std::optional<std::string> visibility;
        std::optional<std::vector<std::string>> viewers;
        std::optional<std::string> subject;

        bool operator==(const Override&) const = default;
    };

    explicit ChannelCallAnalyses(ChannelCallsViewModel& calls);

    // The analysis: on request, automatically for the open detail, and forced.
    void analyze(const std::string& sessionID, std::function<void()> done = {});
    void enrichIfNeeded(const ChannelsKit::CallSession& session, const ChannelsKit::WovenTranscript& weave,
        std::function<void()> done = {});
    void reanalyze(const std::string& sessionID, std::function<void()> done = {});
    // Reads the stored row of one session again.
    void refresh(const std::string& sessionID, std::function<void()> done = {});
    // The tab's own Reanalyze: shows the run as busy until it ended.
    void startDefaultReanalysis(const std::string& sessionID);

    ChannelsKit::ChannelCallRules::AnalysisStatus status(const std::string& sessionID) const;
    void setOverride(const std::string& sessionID, const std::optional<std::string>& visibility,
        const std::optional<std::vector<std::string>>& viewers, const std::optional<std::string>& subject);
    // Takes these rows over those held, by session.
    void store(const std::vector<ChannelsKit::SessionAnalysis>& rows);
    // The rows a whole load read, in place of those held.
    void replaceAll(std::map<std::string, ChannelsKit::SessionAnalysis> rows);

    // Who may read the open session's analysis: its stored choice, "custom" for none or an
    // unknown text; the subject's name for the caption.
    ChannelsKit::ChannelCallRules::AnalysisVisibility shownVisibility() const;
    std::optional<std::string> subjectName() const;
    // Who wrote an analysis: "Written by " and the member whose program analysed the call (any
    // member's may), "you" for the user; empty when the row names no one.
    std::string authorText(const ChannelsKit::SessionAnalysis& analysis) const;
    // Changes who may read a session's analysis, shown at once and put back when the backend
    // refuses; then the stored row is read again. `done(true)` once it was accepted.
    void updateVisibility(const std::string& sessionID, ChannelsKit::ChannelCallRules::AnalysisVisibility visibility,
        const std::vector<std::string>& viewers, std::function<void(bool accepted)> done = {});
    void clearVisibilityError() { visibilityError_.reset(); }

    const std::map<std::string, ChannelsKit::SessionAnalysis>& rows() const { return rows_; }
    const std::set<std::string>& enriching() const { return enriching_; }
    const std::map<std::string, Override>& overrides() const { return overrides_; }
    const std::optional<std::string>& reanalyzingSessionID() const { return reanalyzingSessionID_; }
    const std::optional<std::string>& visibilityError() const { return visibilityError_; }
    // A run of this session is under way.
    bool busy(const std::string& sessionID) const
    {
        return reanalyzingSessionID_ == sessionID || enriching_.contains(sessionID);
    }

Q_SIGNALS:
    // A row, a run's state or an override changed.
    void changed();

private:
    void setEnriching(const std::string& sessionID, bool running);
    void analyzeWithSession(const ChannelsKit::CallSession& session, std::function<void()> done);
    void claim(const ChannelsKit::CallSession& session, const std::string& key, const CallEnrichment& texts,
        std::function<void()> done);

    ChannelCallsViewModel& calls_;
    std::map<std::string, ChannelsKit::SessionAnalysis> rows_;
    std::set<std::string> enriching_;
    std::map<std::string, Override> overrides_;
    std::optional<std::string> reanalyzingSessionID_;
    std::optional<std::string> visibilityError_;
};

} // namespace CorvelleUI
