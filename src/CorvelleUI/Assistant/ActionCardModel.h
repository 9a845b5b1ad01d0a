#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "CorvelleUI/Assistant/DraftTypes.h"

namespace CorvelleUI {

class ZibboDrafts;

// What the e-mail and event cards' models share: the draft id, the header, the reply's cited
// recordings (which a "grounded:" provenance is checked against), the error line of the last
// failed commit, dismissing, and following the drafts' committed set and own address. The
// drafts object (ZibboDrafts) is the parent and outlives the card. Main thread only.
class ActionCardModel : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString draftId READ draftId CONSTANT)
    Q_PROPERTY(QString headerTitle READ headerTitle CONSTANT)
    Q_PROPERTY(QString headerSymbol READ headerSymbol CONSTANT)
    // The recordings the reply cites, as `citedSourcesFrom` reads them.
    Q_PROPERTY(QVariant citedSources READ citedSources WRITE setCitedSources NOTIFY citedSourcesChanged)
    // Empty while the last commit did not fail.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    // The drafts' committed set holds the draft's id.
    Q_PROPERTY(bool committed READ committed NOTIFY derivedChanged)
    Q_PROPERTY(bool commitEnabled READ commitEnabled NOTIFY derivedChanged)
    // The Cancel button beside the commit button shows until the draft is committed.
    Q_PROPERTY(bool cancelVisible READ cancelVisible NOTIFY derivedChanged)
    // The commit button's label and symbol.
    Q_PROPERTY(QString commitText READ commitText NOTIFY derivedChanged)
    Q_PROPERTY(QString commitSymbol READ commitSymbol NOTIFY derivedChanged)

public:
    QString draftId() const { return draftId_; }
    QString headerTitle() const { return headerTitle_; }
    QString headerSymbol() const { return headerSymbol_; }
    QVariant citedSources() const { return citedSourcesValue_; }
    void setCitedSources(const QVariant& sources);
    QString errorText() const { return errorText_; }
    virtual bool committed() const = 0;
    virtual bool commitEnabled() const = 0;
    bool cancelVisible() const { return !committed(); }
    virtual QString commitText() const = 0;
    virtual QString commitSymbol() const = 0;

    // Puts the draft's id into the drafts' dismissed set.
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void citedSourcesChanged();
    void errorTextChanged();
    // Any of the derived flags and texts of the card changed.
    void derivedChanged();

protected:
    ActionCardModel(
        const std::string& draftId, const char* headerTitle, const char* headerSymbol, ZibboDrafts& drafts);

    ZibboDrafts& drafts() const { return drafts_; }
    const std::vector<Store::ZibboSource>& citedSourceList() const { return citedSources_; }
    // Reads again what depends on the cited recordings (called when they change, not per edit).
    virtual void checkGrounding() = 0;
    // Derives the flags and texts again and reports a change through `derivedChanged`.
    virtual void refresh() = 0;
    // Clears the error line after a commit that succeeded, shows `failureText` after one that
    // did not; returns `succeeded`.
    bool settle(bool succeeded, const char* failureText);

    static bool provenanceIs(const ZibboCore::DraftProvenance& provenance, const char* key, std::string_view value);
    static bool claimsGrounding(const ZibboCore::DraftProvenance& provenance, const char* key);
    // The entries with each "me" replaced by the user's own address, or left out without one.
    std::vector<std::string> withOwnAddress(const std::vector<std::string>& entries) const;
    // The entries joined by a comma and a space.
    static QString joined(const std::vector<std::string>& entries);

private:
    ZibboDrafts& drafts_;
    const QString draftId_;
    const QString headerTitle_;
    const QString headerSymbol_;
    QVariant citedSourcesValue_;
    std::vector<Store::ZibboSource> citedSources_;
    QString errorText_;
};

} // namespace CorvelleUI
