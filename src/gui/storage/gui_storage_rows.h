// The rows of the storage windows: a data source with its attach count, a valid node of a data
// source with its attach state there, and a disk of a node with its shared mark; and the node
// filter of the data source list.
#pragma once

#include <QString>

#include <string>

#include "dm_records.h"
#include "gui_uiconv_rows.h"

inline constexpr int GUI_DS_ROW_WIDTH = 47;
inline constexpr int GUI_DSNODE_ROW_WIDTH = 30;
inline constexpr int GUI_DISK_ROW_WIDTH = 60;

// One disk of a node as the shared disk tool reports it.
struct gui_ZEM_diskSummary {
    char disk[32];
    char description[64];
    int32_t shared; // 1 when the node shares it now
};
inline QString UIConv_RecordKey(const gui_ZEM_diskSummary& d) {
    return UIConv_KeyText(d.disk, sizeof d.disk);
}
using dynVtList_Button_WithDiskSummary_c = UIConv_dynVtList_Button_With<gui_ZEM_diskSummary>;

// Name (16) at 0, type (16) at 17, the current attach count centred in 5 at 35.
std::string GUI_DataSourceRowText(const dm_sourceSummary& s);
// Node (14) at 0, its attach state word centred in 11 at 15.
std::string GUI_DSNodeRowText(const gui_ZEM_nodeRTEntry& e);
// Disk (16) at 0, "Shared" or "Not Shared" at 17 (12), its description at 30.
std::string GUI_DiskRowText(const gui_ZEM_diskSummary& d);

// The node filter: passes with no node chosen (empty); otherwise when the node is among the
// source's valid nodes with a state other than detached.
bool GUI_DataSourceOKForNodeFilter(const dm_sourceID& source, const QString& node);
// The same decision from one node's state (a status notice for the filtered node).
inline bool GUI_DSNodeStatePassesFilter(int32_t state) {
    return (state & DM_STATE_DETACHED) == 0;
}
