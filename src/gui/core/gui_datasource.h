// What the data source console, the shared disk console and zrctl share about data sources: which
// commands a data source type accepts and the text each sends, the management tool's exit codes,
// the sentence shown before information is fetched, and the shared disk tool's commands and its
// listing of a node's disks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zem_error.h"

// Commands sent to a data source on one node through dm_IssueDataSourceCmd.
enum class GUI_DSCommand { Attach, Detach, Query, Refresh, Unlock, Backfresh, GetInfo };

// The command text for a source of that type ("ATTACH", "REFRESH", "BACKFRESH", ...), or null
// when the type does not accept the command. Attach, detach and query are accepted by every type.
const char* GUI_DSCommandText(GUI_DSCommand cmd, const char* volumeType);

// A management tool exit code as shown: "(%d) <text>" for a code of the tool's table, otherwise
// "Operation failed with error (%d)".
std::string GUI_DSToolExitText(int32_t status);

// The sentence for a failed data source command (the newest error's kind and code), or an empty
// text when the failure is not one the console expects (its agent error box shows it then).
// timeoutSeconds is what code 2050 reports: the definition's time-out of the operation.
std::string GUI_DSCommandFailureText(int32_t kind, int32_t code, GUI_DSCommand cmd, const std::string& ds,
                                     const std::string& type, const std::string& node, int timeoutSeconds);

// What get-information shows before it asks the agent: for "ARRAY_RDF" the device group, for
// "UX_File_System" the mount point (value is that field of the definition), else "Getting
// information ...".
std::string GUI_DSGetInfoText(const char* volumeType, const char* value);
// The definition field that get-information names: 1 the resource to attach (device group),
// 2 the attach point (mount point), 0 none.
int GUI_DSGetInfoField(const char* volumeType);

// ---------------------------------------------------------------------------------------------
// Shared disks

// The shared disk tool runs on the node from this directory (passed as ZR_CMD_DIR).
extern const char* const GUI_SharedDiskToolDir;       // "%ZR_DIR%\\data_source_types\\nt_shared_disk"
extern const char* const GUI_SharedDiskListAvailable; // "shared_disk.exe GETSHAREABLE"
extern const char* const GUI_SharedDiskListShared;    // "shared_disk.exe SHOWSHARED"
extern const char* const GUI_SharedDiskMakeShareable; // "shared_disk.exe MAKESHAREABLE"
extern const char* const GUI_SharedDiskRemoveShare;   // "shared_disk.exe REMOVESHARE"

struct GUI_DiskEntry {
    std::string disk;        // the tool's name for the disk
    std::string description; // what the tool says about it (may be empty)
};

// A disk name the console will put into a tool command: 1 to 31 characters of letters, digits
// and "_-.:" (no blank, quote, separator or shell character).
bool GUI_SharedDiskNameIsValid(const std::string& disk);

// Reads the tool's listing: one disk a line, its name, a tab and its description. Blank lines
// are skipped; a line whose name is not a valid disk name makes the whole listing invalid
// (false, with the line number in *badLine).
bool GUI_ParseDiskList(const char* text, std::vector<GUI_DiskEntry>* out, int* badLine = nullptr);

// Runs a shared disk tool command on node through the data source manager (no data source, the
// tool's directory in ZR_CMD_DIR). Returns the request's result (0, or 1 with the reasons in
// err); on 0 *status is the tool's exit code and *output what it printed.
int GUI_RunSharedDiskTool(const std::string& node, const std::string& command, int32_t* status,
                          std::string* output, zemError* err);

// The command that makes a disk shareable or removes it ("<tool command> <disk>"); empty for an
// invalid disk name.
std::string GUI_SharedDiskCommand(bool makeShareable, const std::string& disk);
