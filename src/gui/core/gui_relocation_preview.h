// What bringing a resource group on-line on a node, or moving it there, would do: the startup
// sequence in order with what each object needs on that node and what stands in its way, whether
// the agents would refuse the request outright, and which node a failure there would pick next.
//
// The preview reads the group's descriptor and the live state of the objects it names; it sends
// nothing that changes the domain. The console's preview window and zrctl's --dry-run both show
// it, so they always agree.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "rm_records.h"
#include "zem_error.h"

enum class GUI_PreviewOp { Online, Move };

// One object of the startup sequence on the target node.
struct GUI_PreviewStep {
    int order = 0;                     // 1-based position in the startup sequence
    int32_t objectType = 0;            // ARD_OBJECT_Type
    std::string kind;                  // its display name ("Process", "IP Address", ...)
    std::string object;                // what it names ("class/process", the address, ...)
    std::string need;                  // what it needs or does on the target node
    std::vector<std::string> blockers; // why it cannot be brought up there; empty when nothing does
};

struct GUI_RelocationPreview {
    std::string group;
    GUI_PreviewOp op = GUI_PreviewOp::Online;
    std::string target;                 // the node the group would go to; empty when none can be chosen
    bool targetChosen = false;          // no node was given: the target is the one the agents would choose
    std::string currentNode;            // where the group runs now (empty when nowhere)
    std::string groupState;             // the group's state in the console's words
    std::vector<std::string> preferred; // preferred nodes in order (every node of the domain for ALL)
    std::map<std::string, std::string> nodeStates; // node -> state words, for the preferred nodes
    std::vector<std::string> blockers;             // why the agents would refuse the request itself
    std::vector<GUI_PreviewStep> steps;
    std::string failoverNode; // the node a failure on the target would pick next; empty when none

    // Something blocks: the request itself, or an object of the sequence.
    bool Blocked() const;
};

// ---------------------------------------------------------------------------------------------
// What the preview reads, as plain data. GUI_FetchPreviewInputs fills it through the manager
// proxies; tests may build it by hand.

struct GUI_PreviewProcInfo {
    bool defined = false;
    struct Config {
        std::string name;
        bool anyNode = false;
        std::vector<std::string> nodes; // the nodes it allows when not anyNode
    };
    std::vector<Config> configs;
};

struct GUI_PreviewIpInfo {
    bool defined = false;
    std::string name;                          // the managed IP that has this address
    std::map<std::string, std::string> ifaces; // node -> interface recorded for it
};

struct GUI_PreviewDsInfo {
    bool defined = false;
    std::vector<std::string> validNodes;
    int32_t maxAttaches = 0;
    std::map<std::string, int32_t> attachBits; // node -> DM_STATE_ bits
};

struct GUI_PreviewInputs {
    bool groupFound = false;
    rum_ruleSummary summary{};
    std::string ruleText;
    std::vector<std::pair<std::string, int32_t>> nodes; // every node of the domain in list order
    std::map<std::string, GUI_PreviewProcInfo> procs;   // "class/process"
    std::map<std::string, GUI_PreviewIpInfo> ips;       // by address as the descriptor names it
    std::map<std::string, GUI_PreviewDsInfo> dataSources;
};

// Reads the group and everything its startup sequence names, each object by its name. Returns 0,
// or 1 with the agent's reasons in err when a request failed for another reason than an object
// that does not exist. summary: the group's summary where the caller knows it (the console keeps
// them); without it the group's rule folder is read to find it.
int GUI_FetchPreviewInputs(const char* group, GUI_PreviewInputs* in, zemError* err,
                           const rum_ruleSummary* summary = nullptr);

// The preview for an operation. target may be empty for on-line (the agents choose the node).
GUI_RelocationPreview GUI_ComputeRelocationPreview(const GUI_PreviewInputs& in, const char* group,
                                                   GUI_PreviewOp op, const char* target);

// Both in one: 0 with the preview in *out, or 1 with the reasons in err.
int GUI_RelocationPreviewFor(const char* group, GUI_PreviewOp op, const char* target,
                             GUI_RelocationPreview* out, zemError* err);

// The preview as lines of text for a person: what happens, the sequence with its blockers, the
// failover node, and a closing verdict.
std::string GUI_RelocationPreviewText(const GUI_RelocationPreview& p);
