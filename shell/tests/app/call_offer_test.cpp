// A peer's video or whiteboard offer: the invitation fields it fills.
#include <gtest/gtest.h>

#include <stdlib.h>

#include "foundation/foundation.h"
#include "shell/call_offer.h"
#include "shell/rtc_invitation.h"
#include "shell/tests/app/inbound_test_support.h"
#include "shell/tests/app/shell_test_support.h"

namespace {

TEST(CallOffer, TheOfferNamesItsPeerAndWaitsForVideoOnly)
{
    ShellTestContext();
    // A known contact is labelled with name and bare jid; an unknown sender keeps its full from
    // address in both label and jid.
    InboundTestAddUser("odave@vantri.test", L"赵伟");
    const struct {
        const char* from;
        const char* bare;
        bool whiteboard;
        const wchar_t* label;
        const wchar_t* waiting; // the waiting text afterwards
        const char* jid;
    } cases[] = {
        {"odave@vantri.test/pc", "odave@vantri.test", false, L"赵伟(odave@vantri.test)",
         L"正在与赵伟(odave@vantri.test)视频", "odave@vantri.test"},
        {"odave@vantri.test/pc", "odave@vantri.test", true, L"赵伟(odave@vantri.test)", L"before", "odave@vantri.test"},
        {"x@elsewhere.test/r", "x@elsewhere.test", false, L"x@elsewhere.test/r", L"正在与x@elsewhere.test/r视频",
         "x@elsewhere.test/r"},
        {"x@elsewhere.test/r", "x@elsewhere.test", true, L"x@elsewhere.test/r", L"before", "x@elsewhere.test/r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << " whiteboard " << c.whiteboard);
        RtcInvitation fields;
        // A whiteboard offer leaves this text as it was; a video offer replaces it.
        fields.waitingText = L"before";
        // Set opposite to the case so the check below shows CallOfferNote overwrites the flag.
        fields.whiteboard = c.whiteboard ? 0 : 1;
        // A heap copy, freed after each case, so the jid check can show the old value was
        // replaced.
        fields.peerJid = StrDup("older@vantri.test");
        EXPECT_TRUE(CallOfferNote(&fields, c.from, c.bare, c.whiteboard));
        EXPECT_STREQ(c.label, (const wchar_t*)fields.peerLabel);
        EXPECT_STREQ(c.waiting, (const wchar_t*)fields.waitingText);
        EXPECT_STREQ(c.jid, fields.peerJid);
        EXPECT_EQ(c.whiteboard ? 1 : 0, fields.whiteboard);
        free(fields.peerJid);
    }
}

} // namespace
