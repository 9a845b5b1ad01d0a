// A click on a link another member wrote: nothing opens until the address's real host was shown
// and the user confirmed, whatever the link's text says.

#include <gtest/gtest.h>

#include <QUrl>

#include "CorvelleUI/Assistant/ZibboStyledText.h"
#include "CorvelleUI/Channels/MemberLinkOpener.h"

namespace {

using CorvelleUI::MemberLinkOpener;

// Records what would have gone to the desktop.
class RecordingOpener final : public CorvelleUI::LinkOpener {
public:
    void open(const QUrl& url) override { opened.append(url.toString(QUrl::FullyEncoded)); }
    QStringList opened;
};

TEST(MemberLinkOpener, ALinkOpensOnlyAfterItsRealHostWasShownAndConfirmed)
{
    struct Case {
        const char* name;
        QString markdown;
        QString target;
        QString host;
        bool confirmed;
    };
    const Case cases[] = {
        // The text names one address, the link opens another: the host shown is the second's.
        { "a link whose text is another address", "[https://docs.example/plan](https://other.example/login)",
            "https://other.example/login", "other.example", true },
        { "a cancelled link", "[the plan](https://other.example/login)", "https://other.example/login", "other.example",
            false },
        // A look-alike letter shows as the ASCII form it has.
        { "an international host", "[docs](https://d\u00f6cs.example/plan)", "https://d\u00f6cs.example/plan",
            "xn--dcs-sna.example", true },
        { "a host in capitals", "[x](https://DOCS.Example/plan)", "https://DOCS.Example/plan", "docs.example", true },
        { "a mail address", "[write](mailto:team@other.example)", "mailto:team@other.example", "other.example", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingOpener desktop;
        MemberLinkOpener members;
        members.setTarget(&desktop);
        CorvelleUI::ZibboStyledText text;
        text.setOpener(&members);
        text.setText(c.markdown);
        ASSERT_TRUE(text.activateLink(c.target));
        EXPECT_TRUE(desktop.opened.isEmpty()) << "opened before the host was shown";
        ASSERT_TRUE(members.asking());
        EXPECT_EQ(members.pendingHost(), c.host);
        EXPECT_FALSE(members.pendingAddress().isEmpty());
        if (c.confirmed) {
            members.confirm();
            ASSERT_EQ(desktop.opened.size(), 1);
            EXPECT_EQ(QUrl(desktop.opened[0]).path(), QUrl(c.target).path());
            EXPECT_EQ(MemberLinkOpener::hostShown(QUrl(desktop.opened[0])), c.host);
        } else {
            members.cancel();
            EXPECT_TRUE(desktop.opened.isEmpty());
        }
        EXPECT_FALSE(members.asking());
        // A second confirm opens nothing more.
        members.confirm();
        EXPECT_LE(desktop.opened.size(), 1);
    }
}

TEST(MemberLinkOpener, AnotherClickReplacesTheQuestionAndOnlyTheLastLinkOpens)
{
    RecordingOpener desktop;
    MemberLinkOpener members;
    members.setTarget(&desktop);
    members.open(QUrl("https://first.example/a"));
    members.open(QUrl("https://second.example/b"));
    EXPECT_EQ(members.pendingHost(), "second.example");
    members.confirm();
    EXPECT_EQ(desktop.opened, QStringList { "https://second.example/b" });
}

} // namespace
