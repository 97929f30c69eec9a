// The managed IP address and NIC consoles, the address dialog, NIC details and the NIC group
// notebook against zrsimd.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QJsonDocument>

#include "gui_liveIPAddrConsole.h"
#include "gui_liveNICConsole.h"
#include "gui_network_common.h"
#include "gui_nicNotebook.h"
#include "gui_uiconv_rows.h"
#include "ipm.h"
#include "mm.h"
#include "nodes_fixture.h"
#include "rc_ping.h"

namespace {

using nodestest::deliver;
using nodestest::obj;
using nodestest::waitFor;

// Builds one managed address record whose name and address are the same string. Every address gets
// the same two targets, n1/eth0 and n2/eth0. Node and iface are added only when given, so an
// unassigned address carries neither. The state numbers used below show in the rows as 4
// Unassigned, 2 Assigned and 5 Path Failed.
QJsonObject ip(const char* name, int state, const char* node = nullptr, const char* iface = nullptr) {
    QJsonObject o = obj({{"name", name},
                         {"addr", name},
                         {"desc", "test address"},
                         {"state", state},
                         {"targets", QJsonArray{QJsonArray{"n1", "eth0"}, QJsonArray{"n2", "eth0"}}}});
    if (node) o.insert("node", node);
    if (iface) o.insert("iface", iface);
    return o;
}

// Builds one NIC record whose description is "<iface> of <node>", e.g. "eth0 of n1", which the
// description command prints back later. In the rows, usage 1 shows Usable, 2 Standby and 3
// Reserved; state 2 shows Alive, 3 No Response and 4 Unavailable.
QJsonObject nic(const char* node, const char* iface, int usage, int state, const char* group,
                const char* base) {
    return obj({{"node", node},
                {"iface", iface},
                {"desc", QStringLiteral("%1 of %2").arg(iface, node)},
                {"usage", usage},
                {"state", state},
                {"group", group},
                {"base", base}});
}

// n1: eth0 usable, eth1 standby, eth2 reserved and unplumbed (down); n2: eth0, and eth1 down
// without a group; n3: eth0 in the private group. Addresses unassigned, assigned on n1 eth0 and
// path-failed on n2 eth0.
QJsonObject networkScenario() {
    // Starts from the shared base scenario and adds the network tables on top, so the node entries
    // come from there.
    QJsonObject s = nodestest::baseScenario();
    s.insert("ips",
             QJsonArray{ip("10.9.0.1", 4), ip("10.9.0.2", 2, "n1", "eth0"), ip("10.9.0.3", 5, "n2", "eth0")});
    s.insert(
        "nicgroups",
        QJsonArray{
            obj({{"name", "public"}, {"desc", "Public"}, {"subnet", "10.0.0.0"}, {"mask", "255.255.255.0"}}),
            obj({{"name", "private"},
                 {"desc", "Private"},
                 {"subnet", "10.1.0.0"},
                 {"mask", "255.255.255.0"}})});
    // Group membership here sets the counts checked later. Public holds four NICs (n1 eth0 to eth2
    // and n2 eth0), while n2 eth1 (empty group) and n3 eth0 (private) are outside it. n1 eth2 has
    // an empty base address.
    s.insert("nics",
             QJsonArray{nic("n1", "eth0", 1, 2, "public", "10.0.0.1"),
                        nic("n1", "eth1", 2, 2, "public", "10.0.0.11"), nic("n1", "eth2", 3, 4, "public", ""),
                        nic("n2", "eth0", 1, 2, "public", "10.0.0.2"),
                        nic("n2", "eth1", 1, 3, "", "10.0.0.12"),
                        nic("n3", "eth0", 1, 2, "private", "10.1.0.3")});
    return s;
}

// Fixture helpers: commands that wait for the address list to settle, openers for the two
// consoles, row and field access by key or name, and direct reads of what the agent has stored.
class Network : public nodestest::Console {
protected:
    // The address list is read and shown from the event loop: commands return once it is in.
    static void command(tk_Window* w, int code) {
        // Without the wait, a check made right after a command could read a list the console is
        // still filling. The wait ends at once when no address console exists.
        nodestest::Console::command(w, code);
        waitFor([] {
            auto* c = gui_liveIPAddrConsole_c::Instance();
            return !c || !c->Filling();
        });
    }
    gui_liveIPAddrConsole_c* openIPs() {
        // 20027 is the code the console registers an opener for, as the first test checks. A
        // second call returns the existing console rather than a new one.
        command(mainConsoleP, 20027);
        return gui_liveIPAddrConsole_c::Instance();
    }
    gui_liveNICConsole_c* openNICs() {
        command(mainConsoleP, 20033);
        return gui_liveNICConsole_c::Instance();
    }
    static std::string text(UIConv_ErrorLine_c* l) { return l->Text().toStdString(); }
    static std::string rowText(UIConv_dynVtList_c* list, const char* key) {
        // Rows are found by key (an address, or node/iface for NICs). A missing row yields the
        // marker text, so a comparison fails with readable output instead of going through a null
        // pointer.
        auto* r = list->FindButtonByKey(QString::fromLatin1(key));
        return r ? r->Text().toStdString() : std::string("<no row>");
    }
    static void choose(UIConv_dynCombo_c* c, const char* text) {
        // An ASSERT inside a void helper only returns from the helper, so a failed selection does
        // not stop the calling test by itself.
        ASSERT_TRUE(c->SetSelectedButton(QString::fromLatin1(text))) << text;
    }
    static void check(tk_Window* w, const char* field, bool on) {
        // The field is looked up by name and must be a checkable button. Where the console has to
        // react to the change, the tests send the matching command afterwards, as with 25101 and
        // 29530.
        auto* b = qobject_cast<QAbstractButton*>(w->FindField(QString::fromLatin1(field)));
        ASSERT_NE(b, nullptr) << field;
        b->setChecked(on);
    }
    // The NIC as the agent has it now.
    static ipm_nicDef agentNIC(const char* node, const char* iface) {
        // The target is keyed by node and interface names. snprintf cuts an over-long name to the
        // field size and always terminates it.
        ipm_targetIf t{};
        snprintf(t.node.name, sizeof t.node.name, "%s", node);
        snprintf(t.interface.name, sizeof t.interface.name, "%s", iface);
        ipm_nicDef* d = nullptr;
        zemError err;
        ipm_nicDef copy{};
        // If the lookup fails, the zero-filled copy is returned, so callers see usage 0 and empty
        // names rather than an error. The agent's record is copied before rc_free, so its fields
        // can still be read after the record is released.
        if (ipm_GetNIC(&t, &d, &err) == 0) {
            copy = *d;
            rc_free(d);
        }
        return copy;
    }
    static ipm_nicGroupDef agentGroup(const char* name) {
        ipm_nicGrpID id{};
        snprintf(id.name, sizeof id.name, "%s", name);
        ipm_nicGroupDef* d = nullptr;
        zemError err;
        ipm_nicGroupDef copy{};
        // Same pattern as agentNIC: a zero-filled group on a failed lookup, otherwise a copy taken
        // before the record is freed.
        if (ipm_GetNicGroup(&id, &d, &err) == 0) {
            copy = *d;
            rc_free(d);
        }
        return copy;
    }
    std::string lastAsked() const {
        // Text of the most recent question put to the user, or empty when none was asked.
        return answers.asked.empty() ? "" : answers.asked.back().text.toStdString();
    }
};

TEST_F(Network, AddressRowsAssignReleaseAndDelete) {
    ASSERT_NO_FATAL_FAILURE(startConsole(networkScenario()));
    ASSERT_TRUE(gui_rgConsole_c::HasOpener(20027));
    gui_liveIPAddrConsole_c* c = openIPs();
    ASSERT_NE(c, nullptr);
    // The address console is a single instance: opening it again gives the same pointer.
    EXPECT_EQ(openIPs(), c);
    UIConv_dynVtList_c* list = c->List();
    ASSERT_EQ(list->Count(), 3);
    // An unassigned address shows neither node nor interface; others show both (interface centred).
    EXPECT_EQ(rowText(list, "10.9.0.1"),
              std::string("10.9.0.1             Unassigned") + std::string(77 - 31, ' '));
    // Columns are address 21, state 14, node 25 and interface 17 characters, 77 in all. That is
    // why the state is read at offset 21 and the node at offset 35 below.
    EXPECT_EQ(rowText(list, "10.9.0.2"),
              "10.9.0.2             Assigned      n1                       eth0             ");
    EXPECT_EQ(rowText(list, "10.9.0.3").substr(21, 12), "Path Failed ");

    // Assign with nothing selected is refused by the console itself.
    command(c, 25002);
    EXPECT_EQ(text(c->ErrorLine()), "ERROR: IP address must be selected in list.");

    // Release: refused in state 4 without a request (the agent would say "IP address is not
    // currently assigned."), allowed in state 5.
    selectKey(list, "10.9.0.1");
    command(c, 25003);
    EXPECT_EQ(text(c->ErrorLine()), "ERROR: \"10.9.0.1\" is not currently assigned.");
    selectKey(list, "10.9.0.3");
    command(c, 25003);
    EXPECT_FALSE(c->ErrorLine()->MessageShown()) << text(c->ErrorLine());
    // The release goes to the agent and the row changes only when the list is refreshed, hence the
    // wait.
    ASSERT_TRUE(waitFor([&] { return rowText(list, "10.9.0.3").substr(21, 10) == "Unassigned"; }));

    // Assign with "Use Default": the interface recorded for the address on that node.
    selectKey(list, "10.9.0.2");
    command(c, 25002);
    // State 2 cannot be assigned again; the console refuses before any request.
    EXPECT_EQ(text(c->ErrorLine()), "ERROR: \"10.9.0.2\" is already assigned.");
    selectKey(list, "10.9.0.1");
    choose(c->NodeCombo(), "n2");
    // 25004 refills the NIC combo for the node just chosen. n2 has eth0 and eth1, after the
    // leading "Use Default" entry.
    command(c, 25004);
    ASSERT_GE(c->NICCombo()->Count(), 3); // "Use Default", eth0, eth1
    EXPECT_EQ(c->NICCombo()->At(0)->Text(), QStringLiteral("Use Default"));
    choose(c->NICCombo(), "Use Default");
    command(c, 25002);
    EXPECT_FALSE(c->ErrorLine()->MessageShown()) << text(c->ErrorLine());
    ASSERT_TRUE(waitFor([&] { return rowText(list, "10.9.0.1").substr(21, 8) == "Assigned"; }));
    // The default resolved to eth0 because the address's target on n2 is eth0.
    EXPECT_EQ(rowText(list, "10.9.0.1").substr(35, 37), "n2                       eth0        ");

    // A node that is down: the agent's 16003.
    ASSERT_EQ(sim.ctl("fail n3").rfind("OK", 0), 0u);
    selectKey(list, "10.9.0.3");
    choose(c->NodeCombo(), "n3");
    command(c, 25004);
    command(c, 25002);
    EXPECT_EQ(text(c->ErrorLine()), "ERROR: Selected node is not currently running.");

    // Delete: an assigned address is refused by the agent; an unassigned one goes.
    selectKey(list, "10.9.0.2");
    // Answers are used one per question. Yes lets the request reach the agent, which then refuses
    // the assigned address.
    answers.answers = {tk_Answer::Yes};
    command(c, 25001);
    EXPECT_EQ(answers.asked.back().title, QStringLiteral("Confirmation of Deleting Managed IP address"));
    EXPECT_EQ(lastAsked(), "Are you sure you want to delete IP address \"10.9.0.2\"?");
    EXPECT_EQ(text(c->ErrorLine()), "ERROR: IP address can not be deleted while in its current state.");
    selectKey(list, "10.9.0.3");
    // No stops before any request, so the row is still there right after the command.
    answers.answers = {tk_Answer::No};
    command(c, 25001);
    EXPECT_NE(list->FindButtonByKey("10.9.0.3"), nullptr);
    answers.answers = {tk_Answer::Yes};
    command(c, 25001);
    ASSERT_TRUE(waitFor([&] { return list->FindButtonByKey("10.9.0.3") == nullptr; }));
}

TEST_F(Network, AddressDialogValidatesPingsAndSaves) {
    ASSERT_NO_FATAL_FAILURE(startConsole(networkScenario()));
    gui_liveIPAddrConsole_c* c = openIPs();
    command(c, 25000);
    auto* d =
        static_cast<gui_addIPAddrConsole_c*>(gui_addIPAddrConsole_c::Pair().GetPointer(DefModType_Define));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Title(), QStringLiteral("New Managed IP Address"));
    EXPECT_EQ(d->FieldText("FID_IP_ADDR_PROMPT"), QStringLiteral("IP Address"));

    // Loopback answers a ping wherever ICMP may be sent at all.
    const bool icmp = rc_Ping("127.0.0.1", 1, 1) >= 0;
    const std::string active =
        icmp ? "ERROR: You can not specify an active IP address" : std::string("ERROR: ") + GUI_kNoICMPSocket;
    const std::string activeName = icmp ? "ERROR: Name Service Entry resolves to an active IP address"
                                        : std::string("ERROR: ") + GUI_kNoICMPSocket;
    struct Case {
        const char* addr;
        bool nameSvc;
        const char* mask;
        const char* mac;
        std::string expected;
    };
    // Each case sets all four fields, so nothing from the previous case carries over into the
    // next.
    const Case cases[] = {
        {"", false, "", "", "ERROR: IP Address must be specified."},
        {"10.9.1", false, "", "", "ERROR: IP Address not \"a.d.c.d\": 10.9.1"},
        {"127.0.0.1", false, "", "", active},
        {"10.9.1.1", true, "", "", "ERROR: You can not specify an IP address for the Name Svc. Entry"},
        {"no-such-host.invalid", true, "", "",
         "ERROR: Name Service Entry could not be resolved to an IP address"},
        {"localhost", true, "", "", activeName},
        {"192.0.2.77", false, "255.255", "", "ERROR: Subnet Mask not \"a.d.c.d\": 255.255"},
        {"192.0.2.77", false, "", "00505g8a0001", "ERROR: MAC Address contains a non Hexidecimal character."},
        {"192.0.2.77", false, "", "0050568a", "ERROR: MAC Address must be 12 characters in length."},
    };
    for (const Case& k : cases) {
        type(d, "FID_IP_ADDRESS", QString::fromLatin1(k.addr));
        check(d, "FID_IP_USE_NAME_SVC_CB", k.nameSvc);
        type(d, "FID_IP_SUBNET_MASK", QString::fromLatin1(k.mask));
        type(d, "FID_IP_MAC_ADDR", QString::fromLatin1(k.mac));
        // A refused save returns false and leaves the reason on the dialog's error line.
        EXPECT_FALSE(d->Save()) << k.addr;
        EXPECT_EQ(text(d->ErrorLine()), k.expected) << k.addr;
    }
    check(d, "FID_IP_USE_NAME_SVC_CB", true);
    // After ticking the name-service box, 25101 relabels the address prompt. Unticking it and
    // sending 25101 again restores address mode for the rest of the test.
    command(d, 25101);
    EXPECT_EQ(d->FieldText("FID_IP_ADDR_PROMPT"), QStringLiteral("Name Svc. Entry"));
    check(d, "FID_IP_USE_NAME_SVC_CB", false);
    command(d, 25101);

    // Target interfaces: a node's interfaces, added and deleted.
    command(d, 25104);
    EXPECT_EQ(text(d->ErrorLine()), "ERROR: A Network Interface must be specified.");
    command(d, 25105);
    EXPECT_EQ(text(d->ErrorLine()), "ERROR: Target Interface to delete must be selected.");
    selectKey(d->NodeList(), "n1");
    // n1's three interfaces come from the scenario; keys in the interface list are node/iface.
    command(d, 25102);
    ASSERT_EQ(d->InterfaceList()->Count(), 3);
    selectKey(d->InterfaceList(), "n1/eth1");
    command(d, 25104);
    // Adding the selected n1/eth1 puts exactly one entry in the target list; the later saves carry
    // it.
    ASSERT_EQ(d->TargetList()->Count(), 1);

    // The save below pings the new address, which cannot be done without ICMP.
    if (!icmp) return; // nothing more can be added here
    type(d, "FID_IP_ADDRESS", QStringLiteral("192.0.2.77"));
    type(d, "FID_IP_DESCRIPTION", QStringLiteral("spare service"));
    type(d, "FID_IP_SUBNET_MASK", QStringLiteral("255.255.255.0"));
    type(d, "FID_IP_MAC_ADDR", QStringLiteral("0050568A00FF"));
    ASSERT_TRUE(d->Save()) << text(d->ErrorLine());
    ASSERT_TRUE(waitFor([&] { return c->List()->FindButtonByKey("192.0.2.77") != nullptr; }));

    // The same address again: the agent's duplicate.
    auto* again = gui_addIPAddrConsole_c::ExternalOpen(DefModType_Define, nullptr, c->ErrorLine());
    type(again, "FID_IP_ADDRESS", QStringLiteral("192.0.2.77"));
    EXPECT_FALSE(again->Save());
    EXPECT_EQ(text(again->ErrorLine()), "ERROR: Managed IP Address \"192.0.2.77\" already defined.");
    again->Close();
    // Pending events are delivered, so the closed dialog is gone before the edit dialog is opened.
    deliver();

    // Modify mode shows what was stored and saves a change without a ping.
    selectKey(c->List(), "192.0.2.77");
    command(c, 25006);
    auto* e =
        static_cast<gui_addIPAddrConsole_c*>(gui_addIPAddrConsole_c::Pair().GetPointer(DefModType_Modify));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Title(), QStringLiteral("Edit Managed IP Address"));
    EXPECT_EQ(e->FieldText("FID_IP_DESCRIPTION"), QStringLiteral("spare service"));
    EXPECT_EQ(e->FieldText("FID_IP_SUBNET_MASK"), QStringLiteral("255.255.255.0"));
    EXPECT_EQ(e->FieldText("FID_IP_MAC_ADDR"), QStringLiteral("0050568A00FF"));
    ASSERT_EQ(e->TargetList()->Count(), 1);
    type(e, "FID_IP_DESCRIPTION", QStringLiteral("renamed service"));
    ASSERT_TRUE(e->Save()) << text(e->ErrorLine());
    // Reads the stored address straight from the agent, so the edit is confirmed beyond the row
    // text; the returned record is released with rc_free.
    ipm_ipID id{};
    snprintf(id.name, sizeof id.name, "192.0.2.77");
    ipm_ipDef* def = nullptr;
    zemError err;
    ASSERT_EQ(ipm_GetIP(&id, &def, &err), 0);
    EXPECT_STREQ(def->description, "renamed service");
    EXPECT_EQ(def->targets.count, 1);
    rc_free(def);
}

TEST_F(Network, AddressWhoseTargetNodeLeftTheDomain) {
    QJsonObject s = networkScenario();
    QJsonArray ips = s.value("ips").toArray();
    QJsonObject gone = ip("10.9.0.4", 4);
    // The second target names n9, which the scenario never defines.
    gone.insert("targets", QJsonArray{QJsonArray{"n1", "eth0"}, QJsonArray{"n9", "eth0"}});
    ips.append(gone);
    s.insert("ips", ips);
    ASSERT_NO_FATAL_FAILURE(startConsole(s));
    gui_liveIPAddrConsole_c* c = openIPs();
    selectKey(c->List(), "10.9.0.4");
    command(c, 25006);
    auto* e =
        static_cast<gui_addIPAddrConsole_c*>(gui_addIPAddrConsole_c::Pair().GetPointer(DefModType_Modify));
    ASSERT_NE(e, nullptr);
    // The check already runs when the edit dialog opens, and Save repeats it.
    EXPECT_EQ(text(e->ErrorLine()), "ERROR: Node associated with Interface no longer in Domain.");
    EXPECT_FALSE(e->Save());
    EXPECT_EQ(text(e->ErrorLine()), "ERROR: Node associated with Interface no longer in Domain.");
    // Taking that target out lets the address be saved.
    selectKey(e->TargetList(), "n9/eth0");
    command(e, 25105);
    // Only n1/eth0 remains, so the save passes.
    ASSERT_EQ(e->TargetList()->Count(), 1);
    EXPECT_TRUE(e->Save()) << text(e->ErrorLine());
}

TEST_F(Network, NICFiltersUsageResetAndDescription) {
    ASSERT_NO_FATAL_FAILURE(startConsole(networkScenario()));
    ASSERT_TRUE(gui_rgConsole_c::HasOpener(20033));
    gui_liveNICConsole_c* c = openNICs();
    ASSERT_NE(c, nullptr);
    UIConv_dynVtList_c* list = c->List();
    // Kind 29501 is the default filter, with the prompt "Node:". Its first node, n1, gives three
    // rows.
    EXPECT_EQ(c->FilterKind(), 29501);
    EXPECT_EQ(c->FieldText("FID_FIELD3_PROMPT"), QStringLiteral("Node:"));
    ASSERT_EQ(list->Count(), 3); // n1's
    EXPECT_EQ(
        rowText(list, "n1/eth0"),
        "eth0             n1                Y      Alive         Usable      public                    ");
    // Columns are iface 17, node 18, the one-letter column 7, state 14 and usage 12 characters.
    // State therefore starts at 42, usage at 56 and group at 68. eth2, the NIC with no base
    // address, shows N.
    EXPECT_EQ(rowText(list, "n1/eth2").substr(35, 33), "N      Unavailable   Reserved    ");

    // By state: "Alive" lists only state 2; by usage; by NIC group.
    consoletest::click(c, "RADIO_STATE_LIVENIC");
    EXPECT_EQ(c->FieldText("FID_FIELD3_PROMPT"), QStringLiteral("State:"));
    // Switching to the state filter starts at "All States", which lists all six NICs.
    EXPECT_EQ(list->Count(), 6); // "All States"
    choose(c->ValueCombo(), "Alive");
    command(c, 29510);
    // Alive is state 2: n1 eth0, n1 eth1, n2 eth0 and n3 eth0. eth2 (state 4) and n2 eth1 (state
    // 3) drop out.
    ASSERT_EQ(list->Count(), 4);
    for (int i = 0; i < list->Count(); i++)
        EXPECT_EQ(static_cast<dynVtList_Button_WithNICSummary_c*>(list->At(i))->Record().state, 2) << i;
    choose(c->ValueCombo(), "No Response");
    command(c, 29510);
    ASSERT_EQ(list->Count(), 1);
    EXPECT_NE(list->FindButtonByKey("n2/eth1"), nullptr);
    consoletest::click(c, "RADIO_USAGE_LIVENIC");
    choose(c->ValueCombo(), "Standby");
    command(c, 29510);
    ASSERT_EQ(list->Count(), 1);
    EXPECT_NE(list->FindButtonByKey("n1/eth1"), nullptr);
    consoletest::click(c, "RADIO_GROUP_LIVENIC");
    choose(c->ValueCombo(), "private");
    command(c, 29510);
    ASSERT_EQ(list->Count(), 1);
    EXPECT_NE(list->FindButtonByKey("n3/eth0"), nullptr);

    // Back to n1's list, so the keys used below are present.
    consoletest::click(c, "RADIO_NODE_LIVENIC");
    choose(c->ValueCombo(), "n1");
    command(c, 29510);
    // Every selection-based command is refused the same way when nothing is selected.
    for (int code : {29506, 29513, 29509, 29524}) {
        list->ClearSelectedButton();
        command(c, code);
        EXPECT_EQ(text(c->ErrorLine()), "ERROR: NIC must be selected in list.") << code;
    }

    // Reset: refused while the interface has an address; an unplumbed one in a group comes back.
    selectKey(list, "n1/eth0");
    // n1 eth0 carries the assigned address 10.9.0.2.
    command(c, 29513);
    EXPECT_EQ(text(c->ErrorLine()), "ERROR: Selected NIC must be unplumbed.");
    selectKey(list, "n1/eth2");
    command(c, 29513);
    EXPECT_FALSE(c->ErrorLine()->MessageShown()) << text(c->ErrorLine());
    // eth2 goes from Unavailable to Alive only after the agent acts, hence the wait. A second
    // reset on the now Alive NIC is refused.
    ASSERT_TRUE(waitFor([&] { return rowText(list, "n1/eth2").substr(42, 5) == "Alive"; }));
    command(c, 29513);
    EXPECT_EQ(text(c->ErrorLine()), "ERROR: NIC selected is already Alive.");

    // Usage: asked, then saved and pushed back.
    selectKey(list, "n1/eth0");
    // Answering No to the question leaves the agent's usage at 1 (Usable).
    answers.answers = {tk_Answer::No};
    command(c, 29507);
    EXPECT_EQ(answers.asked.back().title, QStringLiteral("NIC Usage Verification"));
    EXPECT_EQ(lastAsked(), "Do you wish to modify the NIC Usage to \"Standby\"?");
    EXPECT_EQ(agentNIC("n1", "eth0").usage, 1);
    answers.answers = {tk_Answer::Yes};
    // With Yes, 29508 takes effect and the row then shows Reserved in the usage column.
    command(c, 29508);
    ASSERT_TRUE(waitFor([&] { return rowText(list, "n1/eth0").substr(56, 8) == "Reserved"; }));

    command(c, 29524);
    // The INFO line carries the description built by nic().
    EXPECT_EQ(text(c->ErrorLine()), "INFO: NIC Description: eth0 of n1");
}

TEST_F(Network, DetailsFailOverAndAFailedNIC) {
    ASSERT_NO_FATAL_FAILURE(startConsole(networkScenario()));
    gui_liveNICConsole_c* c = openNICs();
    // Both consoles are open, so the address row can be watched while the NIC fails.
    gui_liveIPAddrConsole_c* ips = openIPs();
    selectKey(c->List(), "n1/eth0");
    command(c, 29509);
    gui_NICdetailsConsole_c* d = c->DetailsBox();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->FieldText("FID_BASEIP"), QStringLiteral("10.0.0.1"));

    // NIC-to-NIC on to a fixed target that is not a standby: the target becomes one.
    check(d, "FID_NIC2NIC_CHECK", true);
    // 29530 fills the fail-over target combo. eth2 is offered even though it is Reserved and
    // Unavailable.
    command(d, 29530);
    auto* failCombo = d->FindField("FID_NIC_FAIL_COMBO");
    ASSERT_NE(failCombo, nullptr);
    ASSERT_TRUE(qobject_cast<QComboBox*>(failCombo)->findText("eth2") >= 0);
    qobject_cast<QComboBox*>(failCombo)->setCurrentText("eth2");
    ASSERT_TRUE(d->Save());
    ipm_nicDef eth0 = agentNIC("n1", "eth0");
    EXPECT_EQ(eth0.nicToNic, 1);
    EXPECT_EQ(eth0.fixedTarget, 1);
    EXPECT_STREQ(eth0.failTarget.name, "eth2");
    EXPECT_EQ(eth0.moveOnFailure, 1); // the default outside the advanced mode
    // eth2 was Reserved (3) and now stands at Standby (2).
    EXPECT_EQ(agentNIC("n1", "eth2").usage, 2);
    d->Close();
    deliver();

    // The target's usage and group are now held by eth0's fail-over (the saved NIC is looked at
    // again by the agent and comes up).
    ASSERT_TRUE(waitFor([&] {
        const std::string r = rowText(c->List(), "n1/eth2");
        return r.substr(56, 7) == "Standby" && r.substr(42, 5) == "Alive";
    }));
    selectKey(c->List(), "n1/eth2");
    command(c, 29506);
    EXPECT_EQ(text(c->ErrorLine()),
              "ERROR: NIC to NIC for \"eth0\" is configured to use this NIC. Its usage can not be changed.");
    command(c, 29509);
    d = c->DetailsBox();
    ASSERT_NE(d, nullptr);
    // Moving eth2 out of its group is refused while eth0 fails over to it; the refusal comes as a
    // message box, so an OK is queued.
    qobject_cast<QComboBox*>(d->FindField("FID_GROUP"))->setCurrentText("private");
    answers.answers = {tk_Answer::OK};
    EXPECT_FALSE(d->Save());
    EXPECT_EQ(answers.asked.back().title, QStringLiteral("Modify NIC Error"));
    EXPECT_EQ(lastAsked(),
              "The NIC \"eth0\" is using failing over to this NIC.  You cannot change the NIC Group.");
    // After the refusal the combo shows the stored group again.
    EXPECT_EQ(qobject_cast<QComboBox*>(d->FindField("FID_GROUP"))->currentText(), QStringLiteral("public"));
    d->Close();
    deliver();

    // The agent fails eth0: its address moves to eth2; recovered, eth0 is alive again.
    ASSERT_EQ(sim.ctl("failnic n1 eth0").rfind("OK", 0), 0u);
    ASSERT_TRUE(waitFor([&] { return rowText(c->List(), "n1/eth0").substr(42, 11) == "No Response"; }));
    ASSERT_TRUE(waitFor(
        [&] { return rowText(ips->List(), "10.9.0.2").substr(52, 20).find("eth2") != std::string::npos; }));
    EXPECT_EQ(rowText(ips->List(), "10.9.0.2").substr(21, 8), "Assigned");
    ASSERT_EQ(sim.ctl("recovernic n1 eth0").rfind("OK", 0), 0u);
    ASSERT_TRUE(waitFor([&] { return rowText(c->List(), "n1/eth0").substr(42, 5) == "Alive"; }));

    // Without NIC-to-NIC the path of the address fails, and comes back with the NIC.
    ASSERT_EQ(sim.ctl("failnic n1 eth2").rfind("OK", 0), 0u);
    ASSERT_TRUE(waitFor([&] { return rowText(ips->List(), "10.9.0.2").substr(21, 11) == "Path Failed"; }));
    ASSERT_EQ(sim.ctl("recovernic n1 eth2").rfind("OK", 0), 0u);
    ASSERT_TRUE(waitFor([&] { return rowText(ips->List(), "10.9.0.2").substr(21, 8) == "Assigned"; }));
    // For an unknown interface the reply starts with ERROR, so rfind at position 0 gives 0, not
    // npos.
    EXPECT_NE(sim.ctl("failnic n1 eth9").rfind("ERROR", 0), std::string::npos);
}

TEST_F(Network, ChangingAGroupsSubnetOrMaskAsksFirst) {
    ASSERT_NO_FATAL_FAILURE(startConsole(networkScenario()));
    gui_liveNICConsole_c* c = openNICs();
    selectKey(c->List(), "n1/eth0");
    // 29505 opens the group notebook on the selected NIC's group, public.
    command(c, 29505);
    gui_nic_notebookwin_c* nb = gui_nic_notebookwin_c::Instance();
    ASSERT_NE(nb, nullptr);
    struct Case {
        const char* what;
        const char* subnet;
        const char* mask;
        tk_Answer answer; // to "Modification Verification"
        bool asked;
        const char* savedSubnet; // what the agents then have
        const char* savedMask;
        const char* savedDesc;
    } cases[] = {
        {"description only", "10.0.0.0", "255.255.255.0", tk_Answer::None, false, "10.0.0.0", "255.255.255.0",
         "description only"},
        {"subnet, not confirmed", "10.0.2.0", "255.255.255.0", tk_Answer::No, true, "10.0.0.0",
         "255.255.255.0", "description only"},
        {"subnet, confirmed", "10.0.2.0", "255.255.255.0", tk_Answer::Yes, true, "10.0.2.0", "255.255.255.0",
         "subnet, confirmed"},
        {"mask, confirmed", "10.0.2.0", "255.255.0.0", tk_Answer::Yes, true, "10.0.2.0", "255.255.0.0",
         "mask, confirmed"},
        {"mask back, not confirmed", "10.0.2.0", "255.255.255.0", tk_Answer::No, true, "10.0.2.0",
         "255.255.0.0", "mask, confirmed"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        answers.asked.clear();
        answers.answers.clear();
        if (k.asked) answers.answers.push_back(k.answer);
        answers.answers.push_back(tk_Answer::No); // a testing warning, should one come: save anyway
        type(nb, "FID_GROUP_DESCRIPTION", k.what);
        type(nb, "FID_GROUP_SUBNET", k.subnet);
        type(nb, "FID_SUBMASK", k.mask);
        const bool saved = nb->Save();
        // A save succeeds when nothing was asked, or when the question was answered Yes.
        EXPECT_EQ(saved, !k.asked || k.answer == tk_Answer::Yes) << text(nb->ErrorLine());
        bool asked = false;
        // Only the verification prompt counts here; other messages, such as the testing warning,
        // are ignored.
        for (const tk_Message& m : answers.asked)
            if (m.title == QLatin1String("Modification Verification")) {
                asked = true;
                EXPECT_TRUE(m.text.startsWith(QStringLiteral("Changing the subnet or the subnet mask")))
                    << m.text.toStdString();
                EXPECT_TRUE(m.text.endsWith(QStringLiteral("Do you wish to save the new subnet settings?")));
            }
        EXPECT_EQ(asked, k.asked);
        // The subnet is read from addrs3[0] and the mask from addrs3[1].
        const ipm_nicGroupDef g = agentGroup("public");
        EXPECT_STREQ(g.addrs3[0].addr, k.savedSubnet);
        EXPECT_STREQ(g.addrs3[1].addr, k.savedMask);
        EXPECT_STREQ(g.description, k.savedDesc);
    }
}

TEST_F(Network, NICToNICWithAutoSelectWarnsWithoutAStandbyInTheGroup) {
    // n1: eth1 is the standby of the public group; n2: no standby NIC in it.
    ASSERT_NO_FATAL_FAILURE(startConsole(networkScenario()));
    gui_liveNICConsole_c* c = openNICs();
    // The state filter starts at all states, so NICs of both n1 and n2 are listed.
    consoletest::click(c, "RADIO_STATE_LIVENIC"); // all states: every node's NICs
    struct Case {
        const char* nic;
        bool warned;
    } cases[] = {{"n1/eth0", false}, {"n2/eth0", true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.nic);
        answers.asked.clear();
        answers.answers = {tk_Answer::OK};
        selectKey(c->List(), k.nic);
        command(c, 29509);
        gui_NICdetailsConsole_c* d = c->DetailsBox();
        ASSERT_NE(d, nullptr);
        check(d, "FID_NIC2NIC_CHECK", true);
        command(d, 29530);
        auto* target = qobject_cast<QComboBox*>(d->FindField("FID_NIC_FAIL_COMBO"));
        ASSERT_NE(target, nullptr);
        target->setCurrentText(QStringLiteral("Auto Select"));
        ASSERT_TRUE(d->Save());
        if (k.warned) {
            ASSERT_EQ(answers.asked.size(), 1u);
            EXPECT_EQ(answers.asked[0].title, QStringLiteral("NIC to NIC Configuration"));
            EXPECT_EQ(
                lastAsked(),
                "To properly enable NIC to NIC, at least one NIC within the group \"public\" must be set "
                "to STANDBY.");
        } else {
            EXPECT_TRUE(answers.asked.empty()) << lastAsked();
        }
        // Saved either way: NIC to NIC on, the agents choose the target, and no NIC was made a standby.
        const std::string node(k.nic, 2);
        const ipm_nicDef saved = agentNIC(node.c_str(), k.nic + 3);
        EXPECT_EQ(saved.nicToNic, 1);
        EXPECT_EQ(saved.fixedTarget, 0);
        // n2 eth1 stays Usable: the warning does not promote any NIC to standby.
        EXPECT_EQ(agentNIC("n2", "eth1").usage, 1);
        d->Close();
        deliver();
    }
}

TEST_F(Network, NICGroupsAndTheirTesting) {
    ASSERT_NO_FATAL_FAILURE(startConsole(networkScenario()));
    gui_liveNICConsole_c* c = openNICs();
    selectKey(c->List(), "n1/eth0");
    command(c, 29505);
    gui_nic_notebookwin_c* nb = gui_nic_notebookwin_c::Instance();
    ASSERT_NE(nb, nullptr);
    gui_NICgroupConsole_c* g = nb->GroupPage();
    EXPECT_EQ(g->Current(), "public");
    EXPECT_EQ(nb->FieldText("FID_GROUP_SUBNET"), QStringLiteral("10.0.0.0"));
    // In the group: n1 eth0, eth1, eth2 and n2 eth0. Outside it: n2 eth1 (no group) and n3 eth0
    // (private).
    EXPECT_EQ(g->InList()->Count(), 4);
    EXPECT_EQ(g->OutList()->Count(), 2);

    // Validation: each refusal keeps the notebook open and saves nothing.
    check(nb, "FID_RENAME_CHECKBOX", true);
    // Each check below is put right before the next one is provoked, so every refusal comes from
    // one field only.
    EXPECT_FALSE(nb->Save());
    EXPECT_EQ(text(nb->ErrorLine()), "ERROR: You must supply a new NIC Group name.");
    check(nb, "FID_RENAME_CHECKBOX", false);
    type(nb, "FID_GROUP_SUBNET", QString());
    EXPECT_FALSE(nb->Save());
    EXPECT_EQ(text(nb->ErrorLine()), "ERROR: You must supply a Subnet Address for the NIC Group.");
    type(nb, "FID_GROUP_SUBNET", "10.0.0.0");
    type(nb, "FID_SUBMASK", "255.255.0");
    answers.answers = {tk_Answer::OK};
    // The mask error comes as a message box rather than on the error line, so an answer is queued
    // for it.
    EXPECT_FALSE(nb->Save());
    EXPECT_EQ(answers.asked.back().title, QStringLiteral("Subnet Mask Error"));
    EXPECT_EQ(lastAsked(), "The Subnet Mask for the NIC Group is not \"a.d.c.d\": 255.255.0");
    type(nb, "FID_SUBMASK", "255.255.255.0");
    type(nb, "FID_OPERATION_TIMEOUT", "-1");
    EXPECT_FALSE(nb->Save());
    EXPECT_EQ(text(nb->ErrorLine()), "ERROR: Enter only non-negative values for the Test IP Ping Timeout.");
    type(nb, "FID_OPERATION_TIMEOUT", "2");
    type(nb, "FID_REPETITIONS", "x");
    EXPECT_FALSE(nb->Save());
    EXPECT_EQ(text(nb->ErrorLine()),
              "ERROR: Enter only non-negative values for the Test Repetitions before failure.");
    type(nb, "FID_REPETITIONS", "3");

    // Membership, description and a test without addresses (asked; "No" saves anyway).
    selectKey(g->OutList(), "n3/eth0");
    // 29603 moves the NIC selected in the out list into the group, taking the in list from 4 to 5.
    command(nb, 29603);
    EXPECT_EQ(g->InList()->Count(), 5);
    type(nb, "FID_GROUP_DESCRIPTION", "Front network");
    qobject_cast<QComboBox*>(nb->FindField("FID_INTERVAL_COMBO"))->setCurrentText("30 seconds");
    // A No to the warning about missing test addresses still lets the save go through.
    answers.answers = {tk_Answer::No};
    ASSERT_TRUE(nb->Save()) << text(nb->ErrorLine()) << lastAsked();
    EXPECT_EQ(answers.asked.back().title, QStringLiteral("NIC Group Testing Warning"));
    EXPECT_EQ(lastAsked(), "NIC Group public has no test IP Addresses set for the NIC Group Test.  Do you "
                           "wish to add them now?");
    ipm_nicGroupDef pub = agentGroup("public");
    EXPECT_STREQ(pub.description, "Front network");
    // value1 holds the chosen interval of 30. value2 and value3 hold the timeout 2 and the
    // repetitions 3 typed earlier.
    EXPECT_EQ(pub.value1, 30);
    EXPECT_EQ(pub.value2, 2);
    EXPECT_EQ(pub.value3, 3);
    EXPECT_STREQ(agentNIC("n3", "eth0").group.name, "public");

    // A test address: the group's NICs carry the test (the test flag, the address).
    command(nb, 29612);
    EXPECT_EQ(answers.asked.back().title, QStringLiteral("IP Address Error"));
    EXPECT_EQ(lastAsked(), "Select IP Address to delete from the list");
    type(nb, "FID_TEST_IP", "10.0.0.254");
    // 29611 adds the typed address to the test page; the save then pushes it to the member NICs.
    command(nb, 29611);
    ASSERT_EQ(nb->TestPage()->AddressCount(), 1);
    ASSERT_TRUE(nb->Save());
    ipm_nicDef n1 = agentNIC("n1", "eth0");
    EXPECT_EQ(n1.value1, 1);
    EXPECT_STREQ(n1.addr2.addr, "10.0.0.254");

    // Leaving with changes asks; renaming; deleting.
    type(nb, "FID_GROUP_DESCRIPTION", "changed again");
    answers.answers = {tk_Answer::No};
    // OfferSave returns true even though the answer is No, and the agent keeps "Front network".
    EXPECT_TRUE(nb->OfferSave());
    EXPECT_EQ(lastAsked(), "Do you wish to save the changes made to the NIC Group \"public\"?");
    EXPECT_STREQ(agentGroup("public").description, "Front network");
    check(nb, "FID_RENAME_CHECKBOX", true);
    type(nb, "FID_NEW_ID", "front");
    // The rename carries the members with it: n1 eth0 now belongs to "front".
    ASSERT_TRUE(nb->Save()) << text(nb->ErrorLine());
    EXPECT_EQ(g->Current(), "front");
    EXPECT_STREQ(agentNIC("n1", "eth0").group.name, "front");
    answers.answers = {tk_Answer::Yes};
    command(nb, 29602);
    EXPECT_EQ(answers.asked.back().title, QStringLiteral("Delete NIC Group Verification"));
    EXPECT_EQ(lastAsked(), "Do you wish to delete the NIC Group \"front\"?");
    // Deleting front leaves private as the current group. Deleting that one too closes the
    // notebook.
    EXPECT_EQ(g->Current(), "private");
    answers.answers = {tk_Answer::Yes};
    command(nb, 29602);
    ASSERT_TRUE(waitFor([&] { return gui_nic_notebookwin_c::Instance() == nullptr; }));

    // No group left: the testing window is refused.
    command(c, 29523);
    EXPECT_EQ(text(c->ErrorLine()), "ERROR: No NIC Groups created.");
}

} // namespace
