// zrctl's network commands: adding and deleting managed IP addresses, changing a NIC's usage and
// listing the NIC groups. The checks and refusals are the managed IP and NIC consoles', made
// without their yes/no questions.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "gui_zem_mappings.h"
#include "ipm.h"
#include "mm.h"
#include "rc_netif.h"
#include "rc_ping.h"
#include "zrctl.h"

namespace {

// Zero-fills the whole array before copying, so every byte after the copied text is NUL; snprintf
// keeps at most N-1 characters and always terminates.
template <size_t N> void copyName(char (&dst)[N], const std::string& s) {
    memset(dst, 0, N);
    snprintf(dst, N, "%s", s.c_str());
}

// Stops at the first NUL but never reads past N bytes, so a field filled to its full width with no
// terminator still gives at most N characters.
template <size_t N> std::string nameText(const char (&s)[N]) {
    return std::string(s, strnlen(s, N));
}

// The format is expected to hold one %s, which takes the name; the result is cut at 511
// characters.
std::string withName(const char* format, const std::string& name) {
    char buf[512];
    snprintf(buf, sizeof buf, format, name.c_str());
    return buf;
}

// Callers treat a null result as no recorded error.
const zemErrorCode* lastError(const zemError& e) {
    return zem_newestError(&e);
}

// The console's sentence for a failed managed IP request: an operating-system error, a listed
// code, else " [%d] %s".
struct Sentence {
    // Matched against the newest error's code.
    int32_t code;
    // Format of the sentence; a %s in it takes the address name.
    const char* text;
};
// Returns an empty string when no error is recorded. An operating-system error uses osFormat with
// its number, but only when osFormat is given; otherwise the first listed code that matches wins,
// and anything else falls to the generic form. Example: code 16009 for name web gives 'IP address
// "web" can not be found in the database.'
std::string ipSentence(const zemError& err, const char* osFormat, std::initializer_list<Sentence> codes,
                       const std::string& name) {
    const zemErrorCode* e = lastError(err);
    if (!e) return "";
    char buf[512];
    if (e->kind == ZEM_ERRKIND_OS && osFormat) {
        snprintf(buf, sizeof buf, osFormat, int(e->code));
        return buf;
    }
    for (const Sentence& s : codes)
        if (s.code == e->code) return withName(s.text, name);
    snprintf(buf, sizeof buf, " [%d] %s", int(e->code), e->text);
    return buf;
}

// Both checks must accept the text; inet_pton with AF_INET accepts only the four-part decimal
// form.
bool dotted(const std::string& s) {
    in_addr a{};
    return rc_IsIPAddress(s.c_str()) && inet_pton(AF_INET, s.c_str(), &a) == 1;
}

// Takes only the first IPv4 result and returns it in dotted form. An empty string means the lookup
// failed.
std::string resolve(const std::string& name) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* res = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &res) != 0 || !res) return "";
    char buf[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr, buf, sizeof buf);
    freeaddrinfo(res);
    return buf;
}

// A word's position plus one is its usage code: usable 1, standby 2, reserved 3.
const char* const kUsageWords[] = {"usable", "standby", "reserved"};

// Returns 0 for any other word, which zrctl_checkNic reads as false to refuse it.
int32_t usageOf(const std::string& w) {
    for (int i = 0; i < 3; i++)
        if (w == kUsageWords[i]) return i + 1;
    return 0;
}

// An empty result means the value passes; otherwise the result is the message to show.
std::string checkLength(const std::string& what, const std::string& s) {
    if (s.empty()) return what + " must not be empty";
    if (s.size() > 31) return what + " \"" + s + "\" is longer than 31 characters";
    return "";
}

} // namespace

// ---------------------------------------------------------------------------------------------
// ip add ADDR [NODE/IF ...] | ip delete ADDR

std::string zrctl_checkIpAddDelete(const std::vector<std::string>& a) {
    // a[0] is the verb and must be present; "ip delete" alone gives "ip delete needs an ADDR".
    if (a.size() < 2) return "ip " + a[0] + " needs an ADDR";
    if (std::string r = checkLength("address", a[1]); !r.empty()) return r;
    // Delete takes exactly the address; any target word after it is refused.
    if (a[0] == "delete") return a.size() == 2 ? "" : "ip delete takes ADDR";
    // The node is the text before the first slash and the interface everything after it, so "n1/"
    // is refused for an empty interface.
    for (size_t i = 2; i < a.size(); i++) {
        const size_t slash = a[i].find('/');
        if (slash == std::string::npos) return "target \"" + a[i] + "\" is not NODE/IF";
        if (std::string r = checkLength("node", a[i].substr(0, slash)); !r.empty()) return r;
        if (std::string r = checkLength("interface", a[i].substr(slash + 1)); !r.empty()) return r;
    }
    return "";
}

// Expects arguments that zrctl_checkIpAddDelete accepted; the typed name, not a resolved address,
// is the managed IP's identifier in both paths.
int zrctl_cmdIpAddDelete(ZrContext& ctx, const std::vector<std::string>& a) {
    const std::string& name = a[1];
    ipm_ipID id{};
    copyName(id.name, name);
    zemError err;
    // Codes 16004 and 16005 both map to the same state sentence.
    if (a[0] == "delete") {
        if (ipm_DeleteIP(&id, &err) != 0)
            return zrctl_reportFailure(
                ctx, &err,
                ipSentence(err, "OS error [%d] seen when deleting IP address.",
                           {{16004, "IP address can not be deleted while in its current state."},
                            {16005, "IP address can not be deleted while in its current state."},
                            {16009, "IP address \"%s\" can not be found in the database."}},
                           name));
        return zrctl_printDone(ctx, withName("IP address \"%s\" has been deleted.", name));
    }

    // A dotted address is the address; anything else is a name service entry, resolved here.
    std::string address = name;
    // A name that the library's address check accepts but inet_pton rejects is refused as
    // malformed rather than looked up.
    if (!dotted(name)) {
        if (rc_IsIPAddress(name.c_str()))
            return zrctl_reportRefusal(ctx, withName("IP Address not \"a.d.c.d\": %s", name));
        address = resolve(name);
        if (address.empty())
            return zrctl_reportRefusal(ctx, "Name Service Entry could not be resolved to an IP address");
    }
    // A negative result means no echo request could be sent. Zero is taken as a reply, so the
    // address is already in use and is refused; only a positive result goes on.
    const int ping = rc_Ping(address.c_str(), 1, 1);
    if (ping < 0)
        return zrctl_reportRefusal(
            ctx, "Unable to verify the IP Address: this user may not send ICMP echo requests.");
    if (ping == 0)
        return zrctl_reportRefusal(ctx, address == name
                                            ? "You can not specify an active IP address"
                                            : "Name Service Entry resolves to an active IP address");

    ipm_ipDef def{};
    copyName(def.addr.addr, address);
    for (rc_inetAddr& t : def.addrs)
        copyName(t.addr, "0.0.0.0");
    copyName(def.addr2.addr, "0.0.0.0");
    // The definition points into this vector, so it must live until ipm_AddIP returns. The check
    // already guaranteed a slash in every target.
    std::vector<ipm_targetIf> targets;
    for (size_t i = 2; i < a.size(); i++) {
        const size_t slash = a[i].find('/');
        ipm_targetIf t{};
        copyName(t.node.name, a[i].substr(0, slash));
        copyName(t.interface.name, a[i].substr(slash + 1));
        targets.push_back(t);
    }
    // With no targets the list is a null pointer with a count of zero.
    def.targets.count = uint16_t(targets.size());
    def.targets.targets = targets.empty() ? nullptr : targets.data();
    // There is no OS sentence here, so an operating-system error falls through to the listed codes
    // and then to the generic form.
    if (ipm_AddIP(&id, &def, &err) != 0)
        return zrctl_reportFailure(
            ctx, &err,
            ipSentence(err, nullptr,
                       {{16007, "Managed IP Address \"%s\" already defined."},
                        {16010, "Node associated with Interface no longer in Domain."}},
                       name));
    return zrctl_printDone(ctx, withName("IP address \"%s\" has been added.", name));
}

// ---------------------------------------------------------------------------------------------
// nic usage IF NODE usable|standby|reserved

std::string zrctl_checkNic(const std::vector<std::string>& a) {
    // Needs exactly four words: usage, IF, NODE and one of the usage words.
    if (a[0] != "usage") return "nic takes usage";
    if (a.size() != 4) return "nic usage takes IF NODE usable|standby|reserved";
    if (std::string r = checkLength("interface", a[1]); !r.empty()) return r;
    if (std::string r = checkLength("node", a[2]); !r.empty()) return r;
    if (!usageOf(a[3])) return "usage \"" + a[3] + "\" is not usable, standby or reserved";
    return "";
}

// Reads the NIC's current definition, changes only its usage, and writes the whole definition
// back, so every other field keeps its stored value.
int zrctl_cmdNic(ZrContext& ctx, const std::vector<std::string>& a) {
    ipm_targetIf t{};
    copyName(t.interface.name, a[1]);
    copyName(t.node.name, a[2]);
    const int32_t usage = usageOf(a[3]);
    zemError err;
    ipm_nicDef* nic = nullptr;
    // ipm_GetNIC allocates the definition; it is copied to the stack and freed at once.
    if (ipm_GetNIC(&t, &nic, &err) != 0) return zrctl_reportFailure(ctx, &err, "Error modifying NIC Usage");
    ipm_nicDef def = *nic;
    rc_free(nic);

    // Another interface of the node that fails over to this one keeps it as it is.
    int32_t n = 0;
    ipm_nicDef* peers = nullptr;
    // Every NIC on the same node is checked for one that fails over to this interface.
    if (ipm_ListNICsByNode(&t.node, &n, &peers, &err) != 0)
        return zrctl_reportFailure(ctx, &err, "An Error occurred obtaining NIC information.");
    std::string user;
    // The loop stops at the first match. A peer counts only when nicToNic and fixedTarget are both
    // set and its failTarget names this interface.
    for (int i = 0; i < n && user.empty(); i++) {
        const ipm_nicDef& p = peers[i];
        if (nameText(p.target.interface.name) == a[1]) continue;
        if (p.nicToNic && p.fixedTarget && nameText(p.failTarget.name) == a[1])
            user = nameText(p.target.interface.name);
    }
    // The list is freed before any refusal is reported.
    if (peers) rc_free(peers);
    if (!user.empty())
        return zrctl_reportRefusal(
            ctx,
            withName("NIC to NIC for \"%s\" is configured to use this NIC. Its usage can not be changed.",
                     user));
    // An unmanaged NIC is refused any usage; standby is refused only when this NIC is itself
    // nicToNic.
    if (def.state == IPM_NIC_UNMANAGED || (usage == IPM_NIC_STANDBY && def.nicToNic))
        return zrctl_reportRefusal(ctx, "Usage is not valid for this NIC.");

    def.usage = usage;
    if (ipm_ModNIC(&t, &def, &err) != 0) return zrctl_reportFailure(ctx, &err, "Error modifying NIC Usage");
    char buf[256];
    snprintf(buf, sizeof buf, "NIC \"%s\" on \"%s\" is now %s.", a[1].c_str(), a[2].c_str(),
             GUI_MapNICUsageToDisplayString(usage));
    return zrctl_printDone(ctx, buf);
}

// ---------------------------------------------------------------------------------------------
// nicgroups

int zrctl_cmdNicGroups(ZrContext& ctx, const std::vector<std::string>&) {
    // A missing NIC group is treated as an empty list, so only the table header is printed.
    int32_t n = 0;
    ipm_nicGroupDef* g = nullptr;
    zemError err;
    const int rc = ipm_ListNicGroups(&n, &g, &err);
    const zemErrorCode* e = rc ? lastError(err) : nullptr;
    if (rc != 0 && !(e && e->code == IPMERR_NO_SUCH_NIC_GROUP)) return zrctl_reportFailure(ctx, &err, "");
    int32_t nn = 0;
    ipm_nicDef* nics = nullptr;
    zemError nicErr;
    // If the NICs can't be listed, every group's NIC count shows 0 and the command still succeeds.
    if (ipm_ListNICs(&nn, &nics, &nicErr) != 0) nn = 0;
    ZrTable t;
    t.columns = {{"name", "NIC GROUP"},         {"subnet", "SUBNET"},     {"mask", "MASK"},
                 {"nicCount", "NICS"},          {"testInterval", "TEST"}, {"testAddrs", "TEST ADDRESSES"},
                 {"description", "DESCRIPTION"}};
    // The rc test skips all rows when no groups were listed.
    for (int i = 0; rc == 0 && i < n; i++) {
        const ipm_nicGroupDef& d = g[i];
        const std::string name = nameText(d.group.name);
        int members = 0;
        for (int k = 0; k < nn; k++)
            if (nameText(nics[k].group.name) == name) members++;
        std::string tests;
        for (const rc_inetAddr& x : d.addrs) {
            const std::string s = nameText(x.addr);
            if (s.empty() || s == "0.0.0.0") continue;
            tests += (tests.empty() ? "" : ",") + s;
        }
        // A positive interval prints with an s suffix, e.g. 30 gives "30s"; zero or less gives
        // "off". The cell keeps the number and shows this text.
        const std::string interval = d.value1 > 0 ? std::to_string(d.value1) + "s" : "off";
        ZrCell ic = zrNum(d.value1);
        ic.text = interval;
        // addrs3[0] fills the SUBNET column and addrs3[1] the MASK column.
        t.add({zrText(name), zrText(nameText(d.addrs3[0].addr)), zrText(nameText(d.addrs3[1].addr)),
               zrNum(members), ic, zrText(tests), zrText(nameText(d.description))});
    }
    if (nics) rc_free(nics);
    // The group list is freed only when it was returned successfully.
    if (rc == 0 && g) rc_free(g);
    return zrctl_printTable(ctx, "nicGroups", t);
}
