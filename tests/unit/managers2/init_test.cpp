// The once-only initialisation of the managed IP and data source proxies and the event proxy's
// identity and display rule. One process-wide state, so one test walks through it in order.
#include <gtest/gtest.h>

#include <string>

#include "dm.h"
#include "em.h"
#include "ipm.h"

namespace {

int g_events = 0;
int onEvent(em_event* e) {
    g_events += e->severity == EM_SEV_INFO ? 1 : 100;
    return 0;
}

TEST(ProxyInit, SecondCallsFailWithAlreadyInitialisedAndEventsNeedInit) {
    zemError err{};
    em_event event{};
    event.severity = EM_SEV_INFO;
    event.message = const_cast<char*>("hello");

    // Before em_UPMGuiInit: the text, status 1, no callback.
    testing::internal::CaptureStdout();
    EXPECT_EQ(em_usrdisplayEventCB(&event, &err), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "EM Not initialized\n");

    rc_procID self{};
    strcpy(self.procClass.name, "dummyClass");
    strcpy(self.procName, "dummyProcess");
    EXPECT_EQ(em_UPMGuiInit(&self, onEvent), 0);
    EXPECT_STREQ(em_identity(), "dummyClass:dummyProcess");
    EXPECT_EQ(em_usrdisplayEventCB(&event, &err), 0);
    EXPECT_EQ(g_events, 1);

    struct Case {
        int (*init)(zemError*);
        int32_t code;
        const char* text;
    };
    const Case cases[] = {
        {ipm_GuiInit, 16001, "Managed IP Address Manager Already Initialized"},
        {dm_GuiInit, 14005, "DMERR_ALREADY_INIT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(c.init(&err), 0);
        EXPECT_EQ(err.count, 0);
        EXPECT_EQ(c.init(&err), 1);
        ASSERT_EQ(err.count, 1);
        EXPECT_EQ(err.entries[0].kind, 0);
        EXPECT_EQ(err.entries[0].code, c.code);
        EXPECT_STREQ(err.entries[0].text, c.text);
        EXPECT_NE(std::string(err.entries[0].location).find(", line "), std::string::npos);
        EXPECT_EQ(c.init(&err), 1); // and every later call
    }
}

} // namespace
