/*
 * Builds fixed-width text rows for data sources, their valid nodes and disks, and decides the node
 * filter of the data source list. Each row function fills a buffer of the row's width with spaces
 * and sets each field at a fixed column through put, which first cuts the text to the field's
 * width.
 */
#include "gui_storage_rows.h"

#include <cstring>

#include "gui_zem_lists.h"
#include "gui_zem_mappings.h"
#include "hc_string.h"

namespace {

// strnlen keeps a full fixed-size field from being read past its end.
std::string text(const char* t, size_t size) {
    return std::string(t, strnlen(t, size));
}

void put(char* line, int at, int width, const std::string& t,
         hc_String_InsertFieldAlignment align = HC_String_AlignLeft) {
    // A 20-character name put into a width of 16 keeps its first 16 characters.
    HC_String_InsertInField(line, at, width, t.substr(0, size_t(width)).c_str(), align);
}

} // namespace

std::string GUI_DataSourceRowText(const dm_sourceSummary& s) {
    char line[GUI_DS_ROW_WIDTH + 1];
    // The result is taken as exactly the row width, so the extra byte of the buffer never reaches
    // it.
    HC_String_InitAndFill(line, GUI_DS_ROW_WIDTH, ' ');
    const std::string name = text(s.source.name, sizeof s.source.name);
    const std::string type = text(s.volumeType.name, sizeof s.volumeType.name);
    put(line, 0, 16, GUI_GetDataSourceIDTruncDisplayString(name.c_str(), 16));
    put(line, 17, 16, GUI_GetDataSourceTypeIDTruncDisplayString(type.c_str(), 16));
    // An attach count of 3 lands in the middle of columns 35 to 39.
    put(line, 35, 5, std::to_string(s.attached), HC_String_AlignCentred);
    return std::string(line, GUI_DS_ROW_WIDTH);
}

std::string GUI_DSNodeRowText(const gui_ZEM_nodeRTEntry& e) {
    char line[GUI_DSNODE_ROW_WIDTH + 1];
    HC_String_InitAndFill(line, GUI_DSNODE_ROW_WIDTH, ' ');
    const std::string node = text(e.node, sizeof e.node);
    put(line, 0, 14, GUI_GetNodeIDTruncDisplayString(node.c_str(), 14));
    put(line, 15, 11, GUI_MapDSNodeRTStateToDisplayString(e.state), HC_String_AlignCentred);
    return std::string(line, GUI_DSNODE_ROW_WIDTH);
}

std::string GUI_DiskRowText(const gui_ZEM_diskSummary& d) {
    char line[GUI_DISK_ROW_WIDTH + 1];
    HC_String_InitAndFill(line, GUI_DISK_ROW_WIDTH, ' ');
    put(line, 0, 16, text(d.disk, sizeof d.disk));
    // "Not Shared" is 10 characters, so both words fit the 12 columns.
    put(line, 17, 12, d.shared ? "Shared" : "Not Shared");
    put(line, 30, 30, text(d.description, sizeof d.description));
    return std::string(line, GUI_DISK_ROW_WIDTH);
}

bool GUI_DataSourceOKForNodeFilter(const dm_sourceID& source, const QString& node) {
    if (node.isEmpty()) return true;
    gui_ZEM_nodeRTListforDataSource rts(&source);
    for (gui_ZEM_nodeRTEntry* e = rts.GetFirstNodeRT(); e; e = rts.GetNextNodeRT())
        if (UIConv_RecordKey(*e) == node) return GUI_DSNodeStatePassesFilter(e->state);
    return false;
}
