// The gallery's windows of the storage family: the data source console with a source selected,
// the shared disk console on a node, the data source definition (a file system and a remotely
// mirrored source), the data source type dialog, and the question before deleting a source. The
// demo domain's data sources and the disks of its node "alpha" fill them.
#include "gui_gallery.h"

#include "dm.h"
#include "gui_dataSourceDefine.h"
#include "gui_liveDataSourceConsole.h"
#include "gui_sharedDiskConsole.h"
#include "mm.h"

namespace {

gui_liveDataSourceConsole_c* consoleOn(const char* source) {
    auto* c = gui_liveDataSourceConsole_c::ExternalOpen();
    if (auto* row = c->DataSourceList()->FindButtonByKey(QString::fromLatin1(source))) {
        c->DataSourceList()->SetSelectedButton(row, true);
        c->Pvt_RebuildNodeList();
    }
    return c;
}

} // namespace

GUI_GALLERY_ENTRY(datasource_console, "Data source console", "BID_LIVEDS") {
    return g.Window(consoleOn("webdata"));
}

GUI_GALLERY_ENTRY(shared_disks, "Shared disks of a node", "BID_SHARED_DISK", "BID_SHARED_DISK_TOOLBAR") {
    auto* w = gui_sharedDiskConsole_c::ExternalOpen();
    if (auto* row = w->NodeList()->FindButtonByKey(QStringLiteral("alpha"))) {
        w->NodeList()->SetSelectedButton(row, true);
        w->RebuildDisks();
    }
    return g.Window(w);
}

GUI_GALLERY_ENTRY(datasource_define, "Data source definition", "BID_DSDEFMOD") {
    return g.Window(gui_DefModDataSourceBox_c::ExternalOpen(DefModType_Modify, "webdata", nullptr));
}

GUI_GALLERY_ENTRY(datasource_define_mirrored, "Data source definition: a remotely mirrored source") {
    return g.Window(gui_DefModDataSourceBox_c::ExternalOpen(DefModType_Modify, "mirror", nullptr));
}

GUI_GALLERY_ENTRY(datasource_type, "Data source type", "BID_DSTYPEDEFMOD") {
    dm_volumeTypeID id{};
    snprintf(id.name, sizeof id.name, "UX_File_System");
    dm_volumeTypeDef* def = nullptr;
    zemError err;
    if (dm_GetVolumeType(&id, &def, &err) != 0) return g.Window(nullptr);
    auto* w = new gui_DefModDataSrcTypeBox_c(def, {});
    rc_free(def);
    return g.Window(w);
}

GUI_GALLERY_ENTRY(question_delete_datasource, "Question: delete a data source") {
    auto* c = consoleOn("archive");
    return g.Question([c] {
        c->Post(24908);
        GUI_Gallery::Settle(50);
    });
}
