// Saving resource groups against zrsimd: the descriptor text and generated triggers of a new
// group, the rollback of a failed new group, and a change that recreates the per-object triggers
// of a running group.
#include <QFile>
#include <QJsonArray>

#include <cstring>
#include <string>
#include <vector>

#include "atm.h"
#include "gui_group_save.h"
#include "mm.h"
#include "rm.h"
#include "sam.h"
#include "sim_harness.h"

using namespace simtest;

namespace {

// Answers yes, keeps the notices and the codes of the failures shown.
class TestHost : public GUI_GroupDirectHost {
public:
    // Every question is answered Yes, and its title is kept so tests can check which confirmations
    // were asked.
    GUI_SaveAnswer Ask(const char* title, const std::string&, bool) override {
        questions.push_back(title);
        return GUI_SaveAnswer::Yes;
    }
    void Info(const std::string& text) override { notices.push_back(text); }
    // Only the newest code of each failure is kept, for example 5011 for a refused trigger.
    void ShowFailure(const zemError& err) override { failures.push_back(newestCode(err)); }
    std::vector<std::string> questions, notices;
    std::vector<int32_t> failures;
};

// Builds a startup object of the given kind with its naming fields filled. The first text is the
// address, data source or alias name. For processes and services the two texts are the class and
// the process name. Other kinds, such as delays, keep only what GUI_GroupNewObject sets.
gui_ARDObject object(ARD_OBJECT_Type kind, const char* a, const char* b = "") {
    gui_ARDObject o = GUI_GroupNewObject(kind);
    switch (kind) {
    case ARD_OBJECT_IP:
        strcpy(o.u.ip.address, a);
        break;
    case ARD_OBJECT_DATA_SOURCE:
        strcpy(o.u.dataSource.name, a);
        break;
    case ARD_OBJECT_NODE_ALIAS:
        strcpy(o.u.nodeAlias.name, a);
        break;
    case ARD_OBJECT_PROCESS:
    case ARD_OBJECT_SERVICE:
        strcpy(o.u.proc.className, a);
        strcpy(o.u.proc.procName, b);
        break;
    default:
        break;
    }
    return o;
}

class GroupSave : public ::testing::Test {
protected:
    SimProcess sim;
    TestHost host;

    // Loads the demo scenario and appends an address, a data source and a service that no group
    // uses, then starts zrsimd and connects as admin. The add helper reads the array, appends and
    // writes it back, because value() returns a copy rather than a reference into the object.
    void SetUp() override {
        QFile f(QStringLiteral(DEMO_SCENARIO));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The demo domain with an address, a data source and a service that no group uses yet.
        QJsonObject scen = QJsonDocument::fromJson(f.readAll()).object();
        auto add = [&scen](const char* kind, const QJsonObject& o) {
            QJsonArray a = scen.value(QLatin1String(kind)).toArray();
            a.append(o);
            scen.insert(QLatin1String(kind), a);
        };
        const QJsonArray targets{QJsonArray{"alpha", "eth0"}, QJsonArray{"bravo", "eth0"}};
        add("ips", QJsonObject{{"name", "shop_vip"},
                               {"addr", "192.168.10.60"},
                               {"desc", "Shop address"},
                               {"state", 4},
                               {"targets", targets}});
        add("datasources", QJsonObject{{"name", "shopdata"},
                                       {"voltype", "UX_File_System"},
                                       {"desc", "Shop"},
                                       {"max", 1},
                                       {"nodes", QJsonArray{"alpha", "bravo"}},
                                       {"attached", 0}});
        add("procs",
            QJsonObject{
                {"class", "mail"}, {"name", "smtpd"}, {"type", 1}, {"desc", "Shop mail"}, {"state", 2}});
        ASSERT_NO_FATAL_FAILURE(sim.start(scen));
        zemError err = connectAs("127.0.0.1", sim.port(), "demo", "admin");
        ASSERT_EQ(err.count, 0) << err.entries[0].text;
    }
    // Disconnects the proxy the fixture connected in SetUp.
    void TearDown() override { UPM_disconnectProxy(0); }

    // The group the tests save: nodes alpha, bravo in two node groups, a data source, an address
    // that is not released on a path failure, a node alias, a process with parameters, a delay
    // and a service that shuts the group down when it fails.
    static GUI_GroupModel shop() {
        GUI_GroupModel g;
        // The "--------" entry separates alpha and bravo into two node groups. It is written into
        // the descriptor, but as the node-state trigger test below shows, it is not a node to
        // watch.
        g.validNodes = {"alpha", "--------", "bravo"};
        g.failback = true;
        GUI_GroupAddStartupObject(&g, object(ARD_OBJECT_DATA_SOURCE, "shopdata"));
        gui_ARDObject ip = object(ARD_OBJECT_IP, "192.168.10.60");
        // relPathFail 0 is what makes the descriptor say REL_PATHFAIL= NO for this address.
        ip.u.ip.relPathFail = 0;
        GUI_GroupAddStartupObject(&g, ip);
        GUI_GroupAddStartupObject(&g, object(ARD_OBJECT_NODE_ALIAS, "spare"));
        gui_ARDObject erp = object(ARD_OBJECT_PROCESS, "infra", "erpapp");
        erp.u.proc.hasParams = 1;
        strcpy(erp.u.proc.params, "-u bind");
        GUI_GroupAddStartupObject(&g, erp);
        gui_ARDObject delay = GUI_GroupNewObject(ARD_OBJECT_DELAY);
        delay.u.delay.time = 2;
        GUI_GroupAddStartupObject(&g, delay);
        gui_ARDObject svc = object(ARD_OBJECT_SERVICE, "mail", "smtpd");
        GUI_GroupSetFailureAction(&svc, GUI_GroupFailureAction::Shutdown);
        GUI_GroupAddStartupObject(&g, svc);
        return g;
    }

    // Exists false asks for a new group; true asks for a change to a stored one.
    static GUI_GroupSaveRequest request(const GUI_GroupModel& g, bool exists = false) {
        GUI_GroupSaveRequest r;
        r.name = "shop";
        r.description = "Online shop";
        r.exists = exists;
        r.group = g;
        return r;
    }

    // Returns false when the agent has no such rule. Otherwise it copies the descriptor text
    // (empty if none) and the trigger names in their stored order, then frees the definition.
    static bool ruleDef(const char* name, std::string* text, std::vector<std::string>* triggers) {
        rum_ruleID id{};
        snprintf(id.name, sizeof id.name, "%s", name);
        rum_ruleDef* def = nullptr;
        zemError err;
        if (rum_GetRuleDef(&id, &def, &err) != 0) return false;
        if (text) *text = def->ruleText ? def->ruleText : "";
        if (triggers) {
            triggers->clear();
            for (uint16_t i = 0; i < def->triggers.count; ++i)
                triggers->push_back(def->triggers.monitors[i].name);
        }
        rc_free(def);
        return true;
    }
    static bool triggerExists(const std::string& name) {
        rc_monitorID id{};
        snprintf(id.name, sizeof id.name, "%s", name.c_str());
        sam_monitorDef* def = nullptr;
        zemError err;
        if (sam_GetMonitorDef(&id, &def, &err) != 0) return false;
        rc_free(def);
        return true;
    }
    // Scans the "Availability Rules" folder and encodes stateFlags * 100 + resourceState. So state
    // / 100 is the rule state and state % 100 the resource state. It returns -1 if the listing
    // fails or the rule is absent.
    static int32_t ruleState(const char* name, std::string* node = nullptr) {
        rum_ruleFolderID folder{};
        strcpy(folder.name, "Availability Rules");
        int32_t n = 0;
        rum_ruleSummary* rules = nullptr;
        zemError err;
        if (rum_ListRules(&folder, &n, &rules, &err) != 0) return -1;
        int32_t state = -1;
        for (int32_t i = 0; i < n; ++i)
            if (strcmp(rules[i].rule.name, name) == 0) {
                state = rules[i].stateFlags * 100 + rules[i].resourceState;
                if (node) *node = rules[i].node;
            }
        rc_free(rules);
        return state;
    }
};

// The shutdown section lists the startup objects in reverse. It leaves out the delay and gives the
// process and the service WAIT_STOP= 15.
const char* const kShopText =
    "# BEGIN_HEADER\n"
    "# VERSION:   NUMBER= 3\n"
    "# VALID_NODES: TYPE= <BEGIN_LIST> alpha -------- bravo <END_LIST>\n"
    "# OPTIONS: FAILBACK= YES\n"
    "# NOTIFICATION: EMAIL= NO RECIPIENTS= <BEGIN_LIST>  <END_LIST>\n"
    "# END_HEADER\n"
    "# BEGIN_STARTUP\n"
    "# DATA_SOURCE: NAME= shopdata REL_DETACH= YES REL_NR= YES\n"
    "# IP: ADDRESS= 192.168.10.60 REL_IPFAIL= YES REL_PATHFAIL= NO\n"
    "# NODE_ALIAS: NAME= spare\n"
    "# PROCESS: CLASS= infra PROCESS= erpapp PARAMS= <BEGIN_LIST> -u bind <END_LIST> RESTART= YES SHUTDOWN= "
    "NO\n"
    "# DELAY: TIME= 2\n"
    "# SERVICE: CLASS= mail SERVICE= smtpd PARAMS= NO WAIT_START= NONE RESTART= NO SHUTDOWN= YES\n"
    "# END_STARTUP\n"
    "# BEGIN_SHUTDOWN\n"
    "# SERVICE: CLASS= mail SERVICE= smtpd WAIT_STOP= 15\n"
    "# PROCESS: CLASS= infra PROCESS= erpapp WAIT_STOP= 15\n"
    "# NODE_ALIAS: NAME= spare\n"
    "# IP: ADDRESS= 192.168.10.60\n"
    "# DATA_SOURCE: NAME= shopdata\n"
    "# END_SHUTDOWN\n";

// There are 11 triggers: node state, one per process or service in order (1 is erpapp, 2 is
// smtpd), one for the address and one for the data source, then the group-wide ones. The alias and
// the delay get none.
const std::vector<std::string> kShopTriggers = {
    "shop_NodeState",        "shop_ProcState1",  "shop_ProcState2",  "shop_IP_AddressState1",
    "shop_DataSourceState1", "shop_Rehost",      "shop_RetryStart",  "shop_RetryCheck",
    "shop_TakeOffline",      "shop_BringOnline", "shop_TotalFailure"};

// Saving reports one notice, stores exactly kShopText, and attaches and creates every expected
// trigger.
TEST_F(GroupSave, NewGroupIsStoredWithItsDescriptorTriggersAndVariables) {
    GUI_GroupSaveSequence seq(&host);
    ASSERT_TRUE(seq.Save(request(shop()))) << (host.failures.empty() ? 0 : host.failures[0]);
    EXPECT_EQ(host.notices, std::vector<std::string>{"Resource Group \"shop\" saved to domain."});

    std::string text;
    std::vector<std::string> triggers;
    ASSERT_TRUE(ruleDef("shop", &text, &triggers));
    EXPECT_EQ(text, kShopText);
    EXPECT_EQ(triggers, kShopTriggers);
    for (const std::string& t : kShopTriggers)
        EXPECT_TRUE(triggerExists(t)) << t;

    // The node-state trigger watches the preferred nodes; the generated ones are marked.
    rc_monitorID id{};
    strcpy(id.name, "shop_NodeState");
    sam_monitorDef* def = nullptr;
    zemError err;
    ASSERT_EQ(sam_GetMonitorDef(&id, &def, &err), 0);
    EXPECT_STREQ(def->description, "Auto-generated NodeStateTrigger for Resource Group");
    // Bit 0 of value2 marks the trigger as generated. The scope holds alpha and bravo only,
    // because the separator is not a node.
    EXPECT_EQ(def->value2 & 1, 1);
    ASSERT_EQ(def->scope.kind, SAM_SCOPE_NODES);
    ASSERT_EQ(def->scope.count, 2);
    EXPECT_STREQ(def->scope.nodes[0].name, "alpha");
    EXPECT_STREQ(def->scope.nodes[1].name, "bravo");
    rc_free(def);

    // The seven rule variables at their defaults.
    atm_attrObjId obj{};
    obj.kind = ATM_OBJ_RULE;
    strcpy(obj.rule.name, "shop");
    int32_t n = 0;
    rc_attrEntry* attrs = nullptr;
    ASSERT_EQ(atm_ListObjAttrs(&obj, &n, &attrs, &err), 0);
    std::vector<std::string> vars;
    for (int32_t i = 0; i < n; ++i)
        vars.push_back(std::string(attrs[i].name) + "=" + attrs[i].value);
    rc_free(attrs);
    for (const auto& [name, value] : GUI_RuleTraceVarDefaults())
        EXPECT_NE(std::find(vars.begin(), vars.end(), name + "=" + value), vars.end()) << name;

    // Saved, it runs: brought on-line on bravo, its startup sequence runs there object by object.
    rum_ruleID rid{};
    strcpy(rid.name, "shop");
    rc_nodeID none{}, bravo{};
    strcpy(bravo.name, "bravo");
    // Activating with an empty node enables the rule. The test waits for that before asking for
    // bravo, then waits up to 20000 for the resource state to read online.
    ASSERT_EQ(rum_ActivateRule(&rid, &none, &err), 0);
    ASSERT_TRUE(pumpUntil([] { return ruleState("shop") / 100 == RUM_STATE_ENABLED; }));
    ASSERT_EQ(rum_BringGroupOnline(&rid, &bravo, &err), 0) << err.entries[0].text;
    std::string node;
    EXPECT_TRUE(pumpUntil([&] { return ruleState("shop", &node) % 100 == RC_RES_ONLINE; }, 20000));
    EXPECT_EQ(node, "bravo");
}

// The simulator refuses the named trigger, which is the fourth in creation order. The save fails
// with code 5011 and shows no notice. No rule remains and none of the eleven triggers does.
TEST_F(GroupSave, FailingTriggerCreationLeavesNothingOfTheNewGroup) {
    // The fourth trigger fails: the three before it go again, and no rule is created.
    EXPECT_EQ(sim.ctl(QStringLiteral("refuse-trigger shop_IP_AddressState1")).rfind("OK", 0), 0u);
    GUI_GroupSaveSequence seq(&host);
    EXPECT_FALSE(seq.Save(request(shop())));
    EXPECT_EQ(host.failures, std::vector<int32_t>{5011});
    EXPECT_TRUE(host.notices.empty());
    EXPECT_FALSE(ruleDef("shop", nullptr, nullptr));
    for (const std::string& t : kShopTriggers)
        EXPECT_FALSE(triggerExists(t)) << t;

    // A failure of the rule itself (here: it exists already) takes every trigger back as well.
    EXPECT_EQ(sim.ctl(QStringLiteral("refuse-trigger off")).rfind("OK", 0), 0u);
    GUI_GroupSaveRequest web = request(shop());
    web.name = "web";
    ASSERT_FALSE(seq.Save(web)); // web_NodeState exists: the first step fails, nothing to undo
    EXPECT_TRUE(triggerExists("web_NodeState"));
    EXPECT_TRUE(triggerExists("web_Rehost"));
}

// The group is saved, enabled and brought online on alpha, so the change below has to work on a
// running group.
TEST_F(GroupSave, ChangeOfARunningGroupRecreatesItsPerObjectTriggers) {
    GUI_GroupSaveSequence seq(&host);
    ASSERT_TRUE(seq.Save(request(shop())));
    rum_ruleID rid{};
    strcpy(rid.name, "shop");
    rc_nodeID none{}, alpha{};
    strcpy(alpha.name, "alpha");
    zemError err;
    ASSERT_EQ(rum_ActivateRule(&rid, &none, &err), 0);
    ASSERT_TRUE(pumpUntil([] { return ruleState("shop") / 100 == RUM_STATE_ENABLED; }));
    ASSERT_EQ(rum_BringGroupOnline(&rid, &alpha, &err), 0);
    ASSERT_TRUE(pumpUntil([] { return ruleState("shop") % 100 == RC_RES_ONLINE; }, 20000));

    // The agent changes no enabled group.
    rum_ruleDef* def = nullptr;
    ASSERT_EQ(rum_GetRuleDef(&rid, &def, &err), 0);
    // The agent returns 1 with code 6001 for a modify of an enabled rule. This is why saving a
    // change to a running group asks before it disables, saves and re-enables.
    EXPECT_EQ(rum_ModifyAvailRule(&rid, def, &err), 1);
    EXPECT_EQ(newestCode(err), 6001);
    rc_free(def);

    // Without the address, with a second process: one process trigger more, no address trigger.
    GUI_GroupModel g = shop();
    // begin() + 1 is the address, the second startup object. The shutdown order is service,
    // process, alias, address, data source, so end() - 2 is the address there too.
    g.startup.erase(g.startup.begin() + 1);
    g.shutdown.erase(g.shutdown.end() - 2);
    GUI_GroupAddStartupObject(&g, object(ARD_OBJECT_PROCESS, "infra", "cupsd"));
    host.notices.clear();
    GUI_GroupSaveRequest change = request(g, true);
    // With ask set, exactly one confirmation is asked. The three notices report the save, the
    // disable/save/re-enable and the return online on the node the group ran on.
    change.ask = true;
    ASSERT_TRUE(seq.Save(change)) << (host.failures.empty() ? 0 : host.failures[0]);
    EXPECT_EQ(host.questions, std::vector<std::string>{"Confirm: Disable/Save/Re-enable Rule"});
    EXPECT_EQ(host.notices,
              (std::vector<std::string>{"Resource Group \"shop\" saved to domain.",
                                        "Rule \"shop\" was disabled, saved, then re-enabled.",
                                        "Resource Group \"shop\" was brought on-line again on \"alpha\"."}));
    std::string text;
    std::vector<std::string> triggers;
    ASSERT_TRUE(ruleDef("shop", &text, &triggers));
    EXPECT_EQ(text, GUI_GroupWriteDescriptor(g));
    // The new process takes ProcState3 right after the existing ones, and no address trigger is
    // made.
    EXPECT_EQ(triggers, (std::vector<std::string>{"shop_NodeState", "shop_ProcState1", "shop_ProcState2",
                                                  "shop_ProcState3", "shop_DataSourceState1", "shop_Rehost",
                                                  "shop_RetryStart", "shop_RetryCheck", "shop_TakeOffline",
                                                  "shop_BringOnline", "shop_TotalFailure"}));
    EXPECT_FALSE(triggerExists("shop_IP_AddressState1"));
    EXPECT_TRUE(triggerExists("shop_ProcState3"));
    std::string node;
    EXPECT_TRUE(pumpUntil([&] { return ruleState("shop", &node) == RUM_STATE_ENABLED * 100 + RC_RES_ONLINE; },
                          20000));
    EXPECT_EQ(node, "alpha");

    // A change that fails part-way puts the previous triggers back; the rule keeps its text.
    EXPECT_EQ(sim.ctl(QStringLiteral("refuse-trigger shop_IP_AddressState1")).rfind("OK", 0), 0u);
    host.failures.clear();
    // The unchanged shop model needs the address trigger again, and the refusal makes the change
    // fail with 5011. The rule keeps the text of the previous save, and the per-object triggers of
    // that save are there again.
    EXPECT_FALSE(seq.Save(request(shop(), true)));
    EXPECT_EQ(host.failures.front(), 5011);
    std::string after;
    ASSERT_TRUE(ruleDef("shop", &after, &triggers));
    EXPECT_EQ(after, text);
    for (const char* t : {"shop_ProcState1", "shop_ProcState2", "shop_ProcState3", "shop_DataSourceState1"})
        EXPECT_TRUE(triggerExists(t)) << t;
    EXPECT_FALSE(triggerExists("shop_IP_AddressState1"));
}

// Group names of 15 and 16 characters that share their first 14 (where the address and data
// source suffixes leave no room for the whole name): each group gets triggers of its own. A group
// whose triggers an earlier console named with the group name cut is still found and changed. A
// name that something else already has stops the save before anything changes.
TEST_F(GroupSave, GeneratedTriggerNamesOfLongGroupNamesStayDistinct) {
    GUI_GroupSaveSequence seq(&host);
    auto save = [&](const char* name, const GUI_GroupModel& g, bool exists = false) {
        GUI_GroupSaveRequest r = request(g, exists);
        r.name = name;
        return seq.Save(r);
    };

    // Saved by an earlier console: the address and data source triggers carry the name cut to 14.
    const char* oldGroup = "ShopFrontGroupD";
    // To match an earlier console, the address and data source triggers are renamed to the
    // 14-character cut name before being created directly. The rule is then created with those
    // ids.
    std::vector<GUI_GroupTrigger> old = GUI_GroupTriggers(oldGroup, shop());
    std::vector<rc_monitorID> ids;
    for (GUI_GroupTrigger& t : old) {
        if (t.kind == GUI_GroupTrigger::IPState) t.id = "ShopFrontGroup_IP_AddressState1";
        if (t.kind == GUI_GroupTrigger::DSState) t.id = "ShopFrontGroup_DataSourceState1";
        sam_monitorDef d = t.Definition();
        ASSERT_TRUE(host.CreateTrigger(t.id.c_str(), &d)) << t.id;
        rc_monitorID id{};
        snprintf(id.name, sizeof id.name, "%s", t.id.c_str());
        ids.push_back(id);
    }
    const std::string oldText = GUI_GroupWriteDescriptor(shop());
    rum_ruleDef oldDef = GUI_GroupRuleDef("", oldText, &ids);
    ASSERT_TRUE(host.CreateRule(oldGroup, &oldDef));
    // Changing this group finds the cut-name triggers through its rule. Positions 3 and 4 (after
    // NodeState and the two ProcStates) now carry the short suffixes, and the cut-name triggers
    // are removed.
    ASSERT_TRUE(save(oldGroup, shop(), true)) << (host.failures.empty() ? 0 : host.failures[0]);
    std::vector<std::string> triggers;
    ASSERT_TRUE(ruleDef(oldGroup, nullptr, &triggers));
    EXPECT_EQ(std::vector<std::string>(triggers.begin() + 3, triggers.begin() + 5),
              (std::vector<std::string>{"ShopFrontGroupD_IPState1", "ShopFrontGroupD_DSState1"}));
    EXPECT_FALSE(triggerExists("ShopFrontGroup_IP_AddressState1"));
    EXPECT_FALSE(triggerExists("ShopFrontGroup_DataSourceState1"));
    EXPECT_TRUE(triggerExists("ShopFrontGroupD_IPState1"));

    // New groups: a name that fits keeps the names groups always had; longer ones keep their
    // whole name with the short suffixes.
    struct Case {
        const char* group;
        // "ShopFrontGroup" plus "_IP_AddressState1" is 14 + 17 = 31 characters, and one more name
        // character would make 32. So the long suffixes stay only for 14-character names, while
        // the 15- and 16-character names get IPState1 and DSState1.
        std::vector<std::string> objectTriggers; // two processes, the address, the data source
    } cases[] = {
        {"ShopFrontGroup",
         {"ShopFrontGroup_ProcState1", "ShopFrontGroup_ProcState2", "ShopFrontGroup_IP_AddressState1",
          "ShopFrontGroup_DataSourceState1"}},
        {"ShopFrontGroupA",
         {"ShopFrontGroupA_ProcState1", "ShopFrontGroupA_ProcState2", "ShopFrontGroupA_IPState1",
          "ShopFrontGroupA_DSState1"}},
        {"ShopFrontGroupB",
         {"ShopFrontGroupB_ProcState1", "ShopFrontGroupB_ProcState2", "ShopFrontGroupB_IPState1",
          "ShopFrontGroupB_DSState1"}},
        {"ShopFrontGroupAB",
         {"ShopFrontGroupAB_ProcState1", "ShopFrontGroupAB_ProcState2", "ShopFrontGroupAB_IPState1",
          "ShopFrontGroupAB_DSState1"}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(save(c.group, shop()))
            << c.group << ": " << (host.failures.empty() ? 0 : host.failures[0]);
        ASSERT_TRUE(ruleDef(c.group, nullptr, &triggers));
        // Every name gets its own full set of 11 triggers, with no clash between names that share
        // their first 14 characters.
        ASSERT_EQ(triggers.size(), 11u);
        EXPECT_EQ(triggers.front(), std::string(c.group) + "_NodeState");
        EXPECT_EQ(std::vector<std::string>(triggers.begin() + 1, triggers.begin() + 5), c.objectTriggers);
        for (const std::string& t : triggers)
            EXPECT_TRUE(triggerExists(t)) << t;
    }

    // A generated name that a trigger of no group has: nothing is created, the trigger is named.
    GUI_GroupTrigger stray;
    stray.description = "Made by hand";
    sam_monitorDef strayDef = stray.Definition();
    // A trigger made outside any group already holds a generated name. The save is stopped with a
    // notice naming it and reports no failure. Neither the rule nor the triggers that would come
    // first are created, so the check runs before anything is made.
    ASSERT_TRUE(host.CreateTrigger("ShopFrontGroupC_DSState1", &strayDef));
    host.notices.clear();
    EXPECT_FALSE(save("ShopFrontGroupC", shop()));
    EXPECT_EQ(host.notices,
              std::vector<std::string>{"Can not save Resource Group \"ShopFrontGroupC\": trigger "
                                       "name \"ShopFrontGroupC_DSState1\" is already in use."});
    EXPECT_TRUE(host.failures.empty());
    EXPECT_FALSE(ruleDef("ShopFrontGroupC", nullptr, nullptr));
    EXPECT_FALSE(triggerExists("ShopFrontGroupC_NodeState"));
    EXPECT_FALSE(triggerExists("ShopFrontGroupC_ProcState1"));

    // The same for a change of an existing group, before it is asked about or changed.
    ASSERT_TRUE(host.CreateTrigger("ShopFrontGroupA_ProcState3", &strayDef));
    GUI_GroupModel more = shop();
    GUI_GroupAddStartupObject(&more, object(ARD_OBJECT_PROCESS, "infra", "cupsd"));
    std::string textBefore;
    std::vector<std::string> triggersBefore;
    ASSERT_TRUE(ruleDef("ShopFrontGroupA", &textBefore, &triggersBefore));
    host.notices.clear();
    host.questions.clear();
    EXPECT_FALSE(save("ShopFrontGroupA", more, true));
    EXPECT_EQ(host.notices,
              std::vector<std::string>{"Can not save Resource Group \"ShopFrontGroupA\": trigger "
                                       "name \"ShopFrontGroupA_ProcState3\" is already in use."});
    EXPECT_TRUE(host.questions.empty());
    std::string textAfter;
    ASSERT_TRUE(ruleDef("ShopFrontGroupA", &textAfter, &triggers));
    EXPECT_EQ(textAfter, textBefore);
    EXPECT_EQ(triggers, triggersBefore);
    for (const std::string& t : triggersBefore)
        EXPECT_TRUE(triggerExists(t)) << t;
}

TEST_F(GroupSave, AgentChecksWhatADescriptorNames) {
    struct Case {
        std::string text;
        int32_t code;
    } cases[] = {
        {"# BEGIN_HEADER\n# VERSION: NUMBER= 3\n# VALID_NODES: TYPE= <BEGIN_LIST> alpha zulu <END_LIST>\n",
         10014},
        {"# BEGIN_HEADER\n# VALID_NODES: BAD\n", 15008},
        {"# BEGIN_HEADER\n# VERSION: NUMBER= 3\n# BEGIN_STARTUP\n# NODE_ALIAS: NAME= nowhere\n", 10021},
        {"# BEGIN_HEADER\n# VERSION: NUMBER= 3\n# BEGIN_STARTUP\n# PROCESS: CLASS= infra PROCESS= none "
         "PARAMS= NO RESTART= YES SHUTDOWN= NO\n",
         10021},
    };
    for (const Case& c : cases) {
        std::vector<rc_monitorID> none;
        rum_ruleDef def = GUI_GroupRuleDef("", c.text, &none);
        rum_ruleID id{};
        strcpy(id.name, "checked");
        zemError err;
        EXPECT_EQ(rum_CreateAvailRule(&id, &def, &err), 1) << c.text;
        EXPECT_EQ(newestCode(err), c.code) << c.text;
    }
    // Addresses are named by their address or their key; separators name no node.
    std::vector<rc_monitorID> none;
    // An address may be given as a literal or as a key, and the separator in VALID_NODES is
    // accepted. The same rule name "checked" can be created here because none of the refused
    // attempts above left it behind.
    const std::string ok =
        "# BEGIN_HEADER\n# VERSION: NUMBER= 3\n# VALID_NODES: TYPE= <BEGIN_LIST> alpha -------- "
        "bravo <END_LIST>\n# BEGIN_STARTUP\n# IP: ADDRESS= 192.168.10.50 REL_IPFAIL= YES REL_PATHFAIL= YES\n"
        "# IP: ADDRESS= db_vip REL_IPFAIL= YES REL_PATHFAIL= YES\n";
    rum_ruleDef def = GUI_GroupRuleDef("", ok, &none);
    rum_ruleID id{};
    strcpy(id.name, "checked");
    zemError err;
    EXPECT_EQ(rum_CreateAvailRule(&id, &def, &err), 0) << err.entries[0].text;
}

} // namespace
