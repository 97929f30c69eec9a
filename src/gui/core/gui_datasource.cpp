/*
 * Maps data source commands to the command text each data source type accepts, and turns
 * management tool exit codes and failed-request codes into the sentences the consoles show. It
 * also builds and runs the shared disk tool's commands. GUI_SharedDiskNameIsValid is the single
 * gate for disk names: GUI_ParseDiskList uses it to accept the tool's listing, and
 * GUI_SharedDiskCommand uses it to refuse names it would not put on a command line.
 * GUI_RunSharedDiskTool sends such a command to one node through dm_IssueDataSourceCmd, with the
 * tool's directory in ZR_CMD_DIR, and hands back the tool's exit status and printed text.
 */
#include "gui_datasource.h"

#include <cstdio>
#include <cstring>

#include "dm.h"
#include "mm.h"

namespace {

// One row of the exit-code table. GUI_DSToolExitText looks rows up by a linear scan, and the first
// row with a matching code wins.
struct CodeText {
    int32_t code;
    const char* text;
};

// Exit codes of the data source management tools.
const CodeText kToolExit[] = {
    {5, "Access denied."},
    {21, "NDMGR.EXE not found."},
    {22, "ZR_VOLUME not set."},
    {23, "ZR_ATTACHPOINT not set."},
    {24, "ZR_CMD not recognized."},
    {25, "Unknown Error."},
    {26, "Drive letter in use."},
    {27, "NetDiskName not found."},
    {100, "Error in FS Table File Entry"},
    {101, "Attachpoint already mounted."},
    {102, "Fsck on device failed."},
    {103, "Failed to mount device."},
    {104, "Unable to turn on quota for device."},
    {105, "Block device not specified in /etc/vfstab."},
    {106, "File system type not specified in /etc/vfstab."},
    {107, "Unable to turn off quota for device."},
    {108, "Unable to unmount the device."},
    {109, "Device not accessible. Can not unmount."},
    {110, "Failed to start all volumes for Disk Group."},
    {111, "Failed to start all volumes for Disk Group."},
    {112, "Failed to start recovery operations for Disk Group."},
    {113, "Disk Group already imported.."},
    {114, "Failed to deport Disk Group."},
    {115, "Failed to stop all volumes for Disk Group."},
    {116, "Internal error: Invalid ZR_CMD"},
    {117, "Failed to deport Disk Group after failing to stop all volumes."},
    {118, "Attachpoint does not exist."},
    {119, "Disk Set does not exist."},
    {120, "Disk Set already attached."},
    {121, "Failed to take ownership of Disk Set."},
    {122, "Failed to release ownership of Disk Set."},
    {123, "Share command for ZR_SHARE_PATH failed."},
    {1312, "Domain field of username not specified."},
    {1326, "Invalid username or bad password for specified user."},
};

// A null type never matches, so every type-limited command below yields null when no type is
// known.
bool is(const char* type, const char* name) {
    return type && strcmp(type, name) == 0;
}

} // namespace

// Refresh and Backfresh can both send "BACKFRESH": Refresh sends it for "ZR_PrimToSec" and
// Backfresh sends it for "ARRAY_RDF". For example, Refresh with "ARRAY_RDF" returns null, while
// Backfresh with "ARRAY_RDF" returns "BACKFRESH".
const char* GUI_DSCommandText(GUI_DSCommand cmd, const char* type) {
    switch (cmd) {
    case GUI_DSCommand::Attach:
        return "ATTACH";
    case GUI_DSCommand::Detach:
        return "DETACH";
    case GUI_DSCommand::Query:
        return "QUERYSTATE";
    case GUI_DSCommand::Refresh:
        if (is(type, "ZR_SwitchPrim")) return "REFRESH";
        if (is(type, "ZR_PrimToSec")) return "BACKFRESH";
        return nullptr;
    case GUI_DSCommand::Unlock:
        return is(type, "ZR_PrimToSec") || is(type, "ZR_SwitchPrim") ? "UNLOCK" : nullptr;
    case GUI_DSCommand::Backfresh:
        return is(type, "ARRAY_RDF") ? "BACKFRESH" : nullptr;
    case GUI_DSCommand::GetInfo:
        return is(type, "ARRAY_RDF") || is(type, "UX_File_System") ? "GETINFO" : nullptr;
    }
    // Reached only for a value outside the enumerators.
    return nullptr;
}

// For example, status 26 gives "(26) Drive letter in use." and status 7, which has no row, gives
// "Operation failed with error (7)". snprintf cuts the result at 159 characters.
std::string GUI_DSToolExitText(int32_t status) {
    char buf[160];
    for (const CodeText& c : kToolExit)
        if (c.code == status) {
            snprintf(buf, sizeof buf, "(%d) %s", int(status), c.text);
            return buf;
        }
    snprintf(buf, sizeof buf, "Operation failed with error (%d)", int(status));
    return buf;
}

namespace {

// Both strings are always passed, and a format with a single %s ignores the second. A result
// longer than 399 characters is cut.
std::string fmt(const char* f, const std::string& a, const std::string& b = "") {
    char buf[400];
    snprintf(buf, sizeof buf, f, a.c_str(), b.c_str());
    return buf;
}

} // namespace

std::string GUI_DSCommandFailureText(int32_t kind, int32_t code, GUI_DSCommand cmd, const std::string& ds,
                                     const std::string& type, const std::string& node, int timeoutSeconds) {
    // Kind 2 is handled before any code is looked at, and the code is shown as the OS error
    // number. For example, kind 2 with code 5 gives "OS error [5] seen when starting Management
    // Tool for Data Source Type "<type>"."
    if (kind == 2) // an operating-system error starting the tool
        return fmt("OS error [%s] seen when starting Management Tool for Data Source Type \"%s\".",
                   std::to_string(code), type);
    // These flags choose the wording for codes 14003 and 14007 only. Query and every other command
    // get the status-check wording.
    const bool attach = cmd == GUI_DSCommand::Attach, detach = cmd == GUI_DSCommand::Detach;
    switch (code) {
    case 2025:
        return fmt("Unable to create process on Node \"%s\"", node);
    case 10045:
        return fmt("Data Source \"%s\" is not defined.", ds);
    case 14003:
        if (attach) return fmt("Can not attach to \"%s\", node has operation still pending.", node);
        if (detach) return fmt("Can not detach from \"%s\", node has operation still pending.", node);
        return fmt("Can not check attached status on \"%s\", node has operation pending.", node);
    case 10014:
    case 14001:
        return fmt("Node \"%s\" is not defined.", node);
    case 15001:
        return fmt("Node \"%s\" is not defined or is not currently running an Agent.", node);
    case 15014:
        return fmt("Agent on Node \"%s\" is not responding.", node);
    case 14006:
        return fmt("Can not attach to \"%s\", \"%s\" has reached Max Attach Count.", node, ds);
    case 14007:
        if (attach) return fmt("\"%s\" is not in detached state.", ds);
        if (detach) return fmt("\"%s\" is not in attached state.", ds);
        return fmt("Unable to determine status for \"%s\" on \"%s\".", ds, node);
    case 14008:
        return "Can not detach a datasource in the FAILED state";
    case 2031:
        return fmt("Management Tool EXE File for Data Source Type \"%s\" run under bad Username", type);
    case 2032:
        return fmt("Management Tool EXE File for Data Source Type \"%s\" run under bad Groupname", type);
    case 2033:
        return fmt("Installation directory for Data Source Type \"%s\" could not be found.", type);
    case 2050:
        // timeoutSeconds is used by this case alone.
        return fmt("Action did not complete before timeout at %s seconds.", std::to_string(timeoutSeconds));
    case 15031:
        return fmt("Management Tool EXE File for Data Source Type \"%s\" could not be found.", type);
    case 2048:
        return fmt("Management Tool EXE File for Data Source Type \"%s\" could not be accessed.", type);
    default:
        break;
    }
    // Every code the switch does not know becomes a Backfresh sentence for Refresh or Backfresh.
    // Codes 2490 and 2491 have their own text, and any other code, such as 5, gives "Backfresh
    // failed to start".
    if (cmd == GUI_DSCommand::Refresh || cmd == GUI_DSCommand::Backfresh) {
        if (code == 2490) return fmt("Backfresh failed on \"%s\" - undefined environment variable(s).", ds);
        if (code == 2491) return fmt("Backfresh failed on \"%s\" - timeout error.", ds);
        return fmt("Backfresh failed to start on \"%s\".", ds);
    }
    // An empty text tells the caller to fall back to the agent error display.
    return {};
}

// The field numbers pair with the types that GUI_DSGetInfoText names.
int GUI_DSGetInfoField(const char* type) {
    if (is(type, "ARRAY_RDF")) return 1;
    if (is(type, "UX_File_System")) return 2;
    return 0;
}

std::string GUI_DSGetInfoText(const char* type, const char* value) {
    // A null value counts as empty, so the text then ends in "device group " with nothing after
    // it.
    const std::string v = value ? value : "";
    if (is(type, "ARRAY_RDF")) return "Getting information for device group " + v;
    if (is(type, "UX_File_System")) return "Getting information for mount point " + v;
    return "Getting information ...";
}

// ---------------------------------------------------------------------------------------------
// Shared disks

const char* const GUI_SharedDiskToolDir = "%ZR_DIR%\\data_source_types\\nt_shared_disk";
const char* const GUI_SharedDiskListAvailable = "shared_disk.exe GETSHAREABLE";
const char* const GUI_SharedDiskListShared = "shared_disk.exe SHOWSHARED";
const char* const GUI_SharedDiskMakeShareable = "shared_disk.exe MAKESHAREABLE";
const char* const GUI_SharedDiskRemoveShare = "shared_disk.exe REMOVESHARE";

// Only single-byte letters, digits and "_-.:" pass, so a valid name is always one blank-free token
// on the tool's command line.
bool GUI_SharedDiskNameIsValid(const std::string& disk) {
    if (disk.empty() || disk.size() > 31) return false;
    for (unsigned char c : disk) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        strchr("_-.:", c) != nullptr;
        // strchr finds the terminator when asked for 0, so an embedded NUL byte would count as
        // allowed. The c == 0 test rejects it.
        if (!ok || c == 0) return false;
    }
    return true;
}

// out and *badLine are reset first. A null text is an empty listing and succeeds.
bool GUI_ParseDiskList(const char* text, std::vector<GUI_DiskEntry>* out, int* badLine) {
    out->clear();
    if (badLine) *badLine = 0;
    if (!text) return true;
    int lineNo = 0;
    const char* p = text;
    while (*p) {
        // The last line may lack a newline. In that case p moves to the text's terminator, which
        // ends the loop.
        const char* end = strchr(p, '\n');
        std::string line = end ? std::string(p, size_t(end - p)) : std::string(p);
        p = end ? end + 1 : p + line.size();
        lineNo++;
        // A line ending in CRLF loses its carriage return before it is checked.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Blank lines are skipped but still counted, so *badLine numbers lines as they stand in
        // the text.
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        GUI_DiskEntry e;
        // The name runs up to the first tab, and a line without a tab is all name with an empty
        // description. For example, "Disk1\tData disk" gives disk "Disk1", while " Disk1" fails
        // because of its leading blank.
        const size_t tab = line.find('\t');
        e.disk = line.substr(0, tab);
        if (tab != std::string::npos) e.description = line.substr(tab + 1);
        if (!GUI_SharedDiskNameIsValid(e.disk)) {
            // Entries already read are dropped, so a failed parse never returns part of a listing.
            out->clear();
            if (badLine) *badLine = lineNo;
            return false;
        }
        out->push_back(std::move(e));
    }
    return true;
}

// For example, (true, "Disk1") gives "shared_disk.exe MAKESHAREABLE Disk1". Checking the name
// first keeps anything but one token off the command.
std::string GUI_SharedDiskCommand(bool makeShareable, const std::string& disk) {
    if (!GUI_SharedDiskNameIsValid(disk)) return {};
    return std::string(makeShareable ? GUI_SharedDiskMakeShareable : GUI_SharedDiskRemoveShare) + " " + disk;
}

int GUI_RunSharedDiskTool(const std::string& node, const std::string& command, int32_t* status,
                          std::string* output, zemError* err) {
    // The zeroed source ID names no data source. The node name is cut to fit id.name.
    dm_sourceID none{};
    rc_nodeID id{};
    snprintf(id.name, sizeof id.name, "%s", node.c_str());
    rc_envVarEntry dir{};
    snprintf(dir.name, sizeof dir.name, "ZR_CMD_DIR");
    snprintf(dir.value, sizeof dir.value, "%s", GUI_SharedDiskToolDir);
    // The environment holds a single entry, ZR_CMD_DIR.
    rc_envVar env{1, &dir};
    dm_output* out = nullptr;
    const int rc = dm_IssueDataSourceCmd(command.c_str(), &none, &id, &env, &out, err);
    *status = 0;
    if (output) output->clear();
    if (rc != 0) return rc;
    // With rc 0 but no output record, *status stays 0.
    if (out) {
        *status = out->status;
        if (output && out->text) *output = out->text;
        // The text is copied out before the record is released.
        rc_free(out);
    }
    return 0;
}
