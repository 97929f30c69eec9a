// Decoders of the node, failure detection, alias, rule and process records, and the dispatchers of
// their asynchronous messages. The first byte picks the record type (or, past the records, the
// message); the rest is the body.
//
// For a record that decodes, re-encoding must take exactly the bytes consumed, and a second decode
// and encode must give the same bytes again.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "apm.h"
#include "cam.h"
#include "fdm.h"
#include "mm.h"
#include "nm.h"
#include "rm.h"

namespace {

template <class T> void roundTrip(const uint8_t* data, size_t size) {
    mm_startScope("managers1_fuzz", __LINE__);
    T first{};
    int n = zr::wire::decode(data, size, first);
    if (n >= 0) {
        if (zr::wire::size(first) != size_t(n)) abort();
        std::vector<uint8_t> once(size_t(n) + 1);
        if (zr::wire::encode(first, once.data()) != n) abort();
        T second{};
        if (zr::wire::decode(once.data(), size_t(n), second) != n) abort();
        std::vector<uint8_t> twice(size_t(n) + 1);
        if (zr::wire::encode(second, twice.data()) != n) abort();
        if (memcmp(once.data(), twice.data(), size_t(n)) != 0) abort();
    }
    mm_endScope();
}

using RoundTrip = void (*)(const uint8_t*, size_t);
const RoundTrip records[] = {
    roundTrip<nm_nodeDef>,
    roundTrip<nm_nodeSummary>,
    roundTrip<nm_nodeRT>,
    roundTrip<nm_nodeHist>,
    roundTrip<nm_domainInfo>,
    roundTrip<fdm_addrInfo>,
    roundTrip<fdm_domainInfo>,
    roundTrip<fdm_pmNodeInfo>,
    roundTrip<fdm_defineNodeAddrsArgs>,
    roundTrip<cam_aliasInfo>,
    roundTrip<rum_ruleDef>,
    roundTrip<rum_ruleSummary>,
    roundTrip<rum_ruleRT>,
    roundTrip<rum_userDefAsyncMsg>,
    roundTrip<rum_ruleFolderSummary>,
    roundTrip<rum_verifyRuleArgs>,
    roundTrip<apm_procScope>,
    roundTrip<apm_procClassDef>,
    roundTrip<apm_procDef>,
    roundTrip<apm_procSummary>,
    roundTrip<apm_configDef>,
    roundTrip<apm_utilProcDef>,
    roundTrip<apm_procRT>,
    roundTrip<apm_procHist>,
    roundTrip<apm_zemdRestartInfo>,
    roundTrip<apm_stateMonRestartInfo>,
    roundTrip<apm_pmRestartInfo>,
    roundTrip<apm_ntServiceSummary>,
    roundTrip<apm_beginMonitoringMsg>,
    roundTrip<apm_configSummary>,
};
constexpr size_t kRecords = sizeof records / sizeof records[0];

struct Message {
    int (*dispatch)(UPM_msgHdr*, char**);
    int32_t component;
    int32_t message;
};
const Message messages[] = {
    {nm_usrdispatchMessage, 30, 3010},  {cam_usrdispatchMessage, 83, 10},
    {rum_usrdispatchMessage, 3, 17},    {rum_usrdispatchMessage, 99, 18},
    {rum_usrdispatchMessage, 3, 29},    {apm_usrdispatchMessage, 20, 2200},
    {apm_usrdispatchMessage, 20, 2201}, {apm_usrdispatchMessage, 20, 2202},
    {apm_usrdispatchMessage, 20, 2203}, {apm_usrdispatchMessage, 20, 2210},
};
constexpr size_t kMessages = sizeof messages / sizeof messages[0];

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = [] {
        // Callbacks that only look at what they are given, so the decoded values are touched.
        nm_SetNodeStateCB([](nm_nodeSummary* s) { return int(strlen(s->node.name) > 99); }, nullptr);
        rum_SetTraceMsgCB([](char* t) { return int(strlen(t) > size_t(1) << 30); }, nullptr);
        rum_SetUserDefAsyncCB(
            [](rum_userDefAsyncMsg* m) { return int(strlen(m->message) > size_t(1) << 30); }, nullptr);
        return true;
    }();
    (void)once;
    if (size == 0) return 0;
    size_t pick = data[0] % (kRecords + kMessages);
    const uint8_t* body = data + 1;
    size_t length = size - 1;
    if (pick < kRecords) {
        records[pick](body, length);
        return 0;
    }
    const Message& m = messages[pick - kRecords];
    UPM_msgHdr hdr{};
    hdr.component = m.component;
    hdr.request = m.message;
    hdr.length = int32_t(length);
    char* payload = nullptr;
    if (length) {
        payload = static_cast<char*>(malloc(length));
        memcpy(payload, body, length);
    }
    m.dispatch(&hdr, &payload);
    free(payload);
    return 0;
}
