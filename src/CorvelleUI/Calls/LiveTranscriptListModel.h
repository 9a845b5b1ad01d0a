#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractListModel>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "CallPipeline/LiveTranscript.h"
#include "Support/Subscription.h"

namespace CorvelleUI {

// The rows of a running call's transcript for the live-call panel's drawer: one row per line, in
// arrival order; a new line inserts a row and a line that grows changes its row in place, never a
// reset. Each side's interim text is a property of its own. Reads the transcript's lines where
// they are, without a copy. Main thread only, as the transcript is.
class LiveTranscriptListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made with the call's transcript")
    Q_PROPERTY(QString interimYou READ interimYou NOTIFY interimChanged)
    Q_PROPERTY(QString interimThem READ interimThem NOTIFY interimChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // Goes up with every final change (a line added or grown), not with interim text.
    Q_PROPERTY(int finalRevision READ finalRevision NOTIFY finalChanged)

public:
    enum Roles {
        // The line's id, unique within the transcript.
        IdRole = Qt::UserRole + 1,
        // "You" or "Them".
        SpeakerRole,
        // "[mm:ss]" of the line's start, minutes uncapped.
        StampRole,
        // The text without its leading and trailing spaces and tabs.
        TextRole,
        // A marker line (a pause note) rather than speech.
        MarkerRole,
        // True for the local user's lines.
        IsYouRole,
    };

    explicit LiveTranscriptListModel(
        std::shared_ptr<CallPipeline::LiveTranscript> transcript, QObject* parent = nullptr);
    ~LiveTranscriptListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString interimYou() const;
    QString interimThem() const;
    int count() const { return static_cast<int>(rows_); }
    int finalRevision() const { return finalRevision_; }
    const std::shared_ptr<CallPipeline::LiveTranscript>& transcript() const { return transcript_; }
    // Given to each model once, never reused in the process: what the agenda coverage keys on.
    std::uint64_t serial() const { return serial_; }

    // "[01:01]" at 61,500 ms; a start before −999 ms reads as 0.
    static std::string stamp(std::int64_t startMs);
    // The text without spaces and tabs at either end; line breaks stay.
    static std::string shownText(const std::string& text);

Q_SIGNALS:
    void interimChanged();
    void countChanged();
    void finalChanged();

private:
    void lineAppended();
    void lineChanged(std::size_t row);

    const std::shared_ptr<CallPipeline::LiveTranscript> transcript_;
    const std::uint64_t serial_;
    std::size_t rows_ = 0;
    int finalRevision_ = 0;
    std::vector<Support::Subscription> subscriptions_;
};

} // namespace CorvelleUI
