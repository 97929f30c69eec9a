/*
 * Wraps the ipm list calls so their returned arrays are copied into vectors and then freed, and
 * turns fixed-size name fields of records into strings. It also holds helpers for IPv4 host
 * lookup, parsing non-negative numbers, and showing an ipm error on an error line. GUI_NICList's
 * All, ByNode and ByGroup each run one query and pass its result through Take.
 */
#include "gui_network_common.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

#include "gui_connect.h"
#include "gui_uiconv_field.h"
#include "gui_zem_conven.h"
#include "ipm.h"
#include "mm.h"

static const char* const zem_unit = "gui_network_common";

namespace {

// Reads at most N bytes and stops at the first NUL, so a full array without a terminator gives all
// N characters.
template <size_t N> std::string text(const char (&s)[N]) {
    return std::string(s, strnlen(s, N));
}

} // namespace

// The list is cleared first, so a failed call leaves it empty. The error is copied only when err
// is non-null, and a null array gives an empty list even when count is nonzero.
bool GUI_NICList::Take(int rc, int32_t count, ipm_nicDef* nics, const zemError& e, zemError* err) {
    items_.clear();
    if (rc != 0) {
        if (err) *err = e;
        return false;
    }
    items_.assign(nics, nics + (nics ? count : 0));
    if (nics) rc_free(nics);
    return true;
}

bool GUI_NICList::All(zemError* err) {
    int32_t n = 0;
    ipm_nicDef* nics = nullptr;
    zemError e;
    const int rc = ipm_ListNICs(&n, &nics, &e);
    return Take(rc, n, nics, e, err);
}

bool GUI_NICList::ByNode(const rc_nodeID& node, zemError* err) {
    rc_nodeID id = node;
    int32_t n = 0;
    ipm_nicDef* nics = nullptr;
    zemError e;
    const int rc = ipm_ListNICsByNode(&id, &n, &nics, &e);
    return Take(rc, n, nics, e, err);
}

bool GUI_NICList::ByGroup(const ipm_nicGrpID& group, zemError* err) {
    ipm_nicGrpID id = group;
    int32_t n = 0;
    ipm_nicDef* nics = nullptr;
    zemError e;
    const int rc = ipm_ListNICsByGroup(&id, &n, &nics, &e);
    return Take(rc, n, nics, e, err);
}

// Follows the same rules as Take: out is emptied first, and err is filled only on failure when it
// is non-null.
bool GUI_ListNICGroups(std::vector<ipm_nicGroupDef>* out, zemError* err) {
    out->clear();
    int32_t n = 0;
    ipm_nicGroupDef* groups = nullptr;
    zemError e;
    if (ipm_ListNicGroups(&n, &groups, &e) != 0) {
        if (err) *err = e;
        return false;
    }
    out->assign(groups, groups + (groups ? n : 0));
    if (groups) rc_free(groups);
    return true;
}

std::string GUI_IPName(const ipm_ipID& id) {
    return text(id.name);
}
std::string GUI_GroupName(const ipm_nicGrpID& id) {
    return text(id.name);
}
QString GUI_NICName(const ipm_interfaceID& id) {
    return QString::fromStdString(text(id.name));
}
std::string GUI_NodeName(const rc_nodeID& id) {
    return text(id.name);
}
std::string GUI_AddrText(const rc_inetAddr& a) {
    std::string s = text(a.addr);
    // An all-zero address gives an empty string, which callers treat as no address.
    return s == "0.0.0.0" ? std::string() : s;
}
std::string GUI_MACText(const rc_macAddr& m) {
    return text(m.name);
}

// Returns the first IPv4 result as dotted text, or an empty string for a null or empty name or a
// failed lookup.
std::string GUI_ResolveHostName(const char* name) {
    if (!name || !*name) return {};
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* res = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &res) != 0 || !res) return {};
    char buf[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr, buf, sizeof buf);
    freeaddrinfo(res);
    return buf;
}

// Surrounding spaces are trimmed, so " 42 " gives 42. Text that is not a number, or a negative
// one, returns false and leaves *value untouched.
bool GUI_ParseNonNegative(const QString& text, int32_t* value) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok || v < 0) return false;
    *value = v;
    return true;
}

// Tries the special-error intercept first. With no error code or no line, it reports through
// GUI_ZEM_ERROR. An OS error with osFormat shows its code; a code found in codes shows that text
// with name; anything else shows the code and the error's text.
void GUI_IPFailure(const zemError& err, UIConv_ErrorLine_c* line, const char* osFormat,
                   std::initializer_list<std::pair<int32_t, const char*>> codes, const char* name) {
    if (GUI_InterceptSpecialZEMErrors(&err, line)) return;
    const zemErrorCode* e = zem_newestError(&err);
    if (!e || !line) {
        GUI_ZEM_ERROR(&err);
        return;
    }
    if (e->kind == ZEM_ERRKIND_OS && osFormat) {
        line->DisplayError(osFormat, e->code);
        return;
    }
    for (const auto& [code, t] : codes)
        if (e->code == code) {
            line->DisplayError(t, name ? name : "");
            return;
        }
    line->DisplayError(QString::asprintf(" [%d] %s", e->code, e->text).toUtf8().constData());
}
