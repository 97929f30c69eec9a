// What the network family's windows share: NIC lists read from the managed IP manager, names of
// its records as text, name resolution and the reporting of a failed request.
#pragma once

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "ipm_records.h"
#include "zem_error.h"

class UIConv_ErrorLine_c;

// Copies of the NICs of the domain, of one node or of one NIC group.
class GUI_NICList {
public:
    // Each returns false when the request failed; err (when given) then holds the reasons.
    bool All(zemError* err);
    bool ByNode(const rc_nodeID& node, zemError* err);
    bool ByGroup(const ipm_nicGrpID& group, zemError* err);
    const std::vector<ipm_nicDef>& Items() const { return items_; }

private:
    bool Take(int rc, int32_t count, ipm_nicDef* nics, const zemError& e, zemError* err);
    std::vector<ipm_nicDef> items_;
};

// Copies of the NIC groups of the domain; false when the request failed.
bool GUI_ListNICGroups(std::vector<ipm_nicGroupDef>* out, zemError* err = nullptr);

std::string GUI_IPName(const ipm_ipID& id);
std::string GUI_GroupName(const ipm_nicGrpID& id);
QString GUI_NICName(const ipm_interfaceID& id);
std::string GUI_NodeName(const rc_nodeID& id);
// The dotted address, or an empty text for none ("0.0.0.0" or nothing).
std::string GUI_AddrText(const rc_inetAddr& a);
std::string GUI_MACText(const rc_macAddr& m);

// The IPv4 address of a host name through the system resolver; empty when it has none.
std::string GUI_ResolveHostName(const char* name);

// What a dialog shows when the address cannot be checked for an echo at all.
inline constexpr const char* GUI_kNoICMPSocket =
    "Unable to verify the IP Address: this user may not send ICMP echo requests.";

// A whole number of at least 0; false for anything else.
bool GUI_ParseNonNegative(const QString& text, int32_t* value);

// The failure of a managed IP request on a message line: the special-error interception, then
// an operating-system error with osFormat (when given), then the listed codes (their texts may
// hold one %s, the name), else " [%d] %s" with the code and the agent's text. A null line
// reports nothing but the interception and the agent error box.
void GUI_IPFailure(const zemError& err, UIConv_ErrorLine_c* line, const char* osFormat,
                   std::initializer_list<std::pair<int32_t, const char*>> codes, const char* name);
