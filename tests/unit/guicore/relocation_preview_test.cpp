// The relocation preview computed from inputs written by hand, without an agent.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gui_relocation_preview.h"
#include "nm_records.h"

namespace {

// The wizard keeps its node-group separator rows in the preferred list it writes: they are no
// nodes to show or to choose.
TEST(RelocationPreview, SeparatorRowsOfThePreferredListNameNoNode) {
    GUI_PreviewInputs in;
    in.groupFound = true;
    snprintf(in.summary.rule.name, sizeof in.summary.rule.name, "g1");
    in.summary.ruleType = RUM_RULE_AVAIL;
    in.summary.stateFlags = 1;
    in.summary.resourceState = 4;
    in.ruleText = "# BEGIN_HEADER\n"
                  "# VERSION:   NUMBER= 3\n"
                  "# VALID_NODES: TYPE= <BEGIN_LIST> -------- n2 -------- n1 <END_LIST>\n"
                  "# OPTIONS: FAILBACK= NO\n"
                  "# NOTIFICATION: EMAIL= NO RECIPIENTS= <BEGIN_LIST>  <END_LIST>\n"
                  "# END_HEADER\n"
                  "# BEGIN_STARTUP\n"
                  "# END_STARTUP\n"
                  "# BEGIN_SHUTDOWN\n"
                  "# END_SHUTDOWN\n";
    in.nodes = {{"n1", NM_NODE_RUNNING}, {"n2", NM_NODE_RUNNING}};
    const GUI_RelocationPreview p = GUI_ComputeRelocationPreview(in, "g1", GUI_PreviewOp::Online, "");
    EXPECT_EQ(p.preferred, (std::vector<std::string>{"n2", "n1"}));
    EXPECT_EQ(p.nodeStates.count("--------"), 0u);
    EXPECT_EQ(p.target, "n2");
    EXPECT_TRUE(p.blockers.empty()) << p.blockers.front();
}

} // namespace
