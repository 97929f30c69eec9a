// The gallery's windows of the process family: process, proxy and service definitions, the
// configuration notebook on each of its pages, and the utility process notebook. The demo
// domain's process web/httpd with its configuration "default" and the utility process
// "rotate_logs" fill them.
#include "gui_gallery.h"

#include <QTabWidget>

#include "gui_configDef.h"
#include "gui_procDef.h"
#include "gui_svcDef.h"
#include "gui_utilProcDef.h"
#include "gui_zem_conven.h"

namespace {

rc_procID httpd() {
    rc_procID id{};
    GUI_PD_SetText(id.procClass.name, sizeof id.procClass.name, QStringLiteral("web"));
    GUI_PD_SetText(id.procName, sizeof id.procName, QStringLiteral("httpd"));
    return id;
}

template <class W> W* onPage(W* w, const char* notebook, int page) {
    if (w)
        if (auto* t = w->template Field<QTabWidget>(notebook)) t->setCurrentIndex(page);
    return w;
}

gui_config_notebookwin_c* httpdConfig(int page) {
    return onPage(
        gui_config_notebookwin_c::ExternalOpen(ConfigBox_ModProc_Modify, nullptr, httpd(), "default"),
        "BID_CONFIG_NOTEBOOK", page);
}

gui_util_notebookwin_c* rotateLogs(int page) {
    return onPage(gui_util_notebookwin_c::ExternalOpen(DefModType_Modify, "rotate_logs"), "BID_UTIL_NOTEBOOK",
                  page);
}

} // namespace

GUI_GALLERY_ENTRY(process_edit, "Edit a process", "BID_PROCDEFMOD") {
    const rc_procID id = httpd();
    return g.Window(gui_appDefModProcBox_Common_c::ExternalOpen(DefModType_Modify, false, &id));
}

GUI_GALLERY_ENTRY(proxy_new, "New proxy process") {
    return g.Window(gui_appDefModProcBox_Common_c::ExternalOpen(DefModType_Define, true));
}

GUI_GALLERY_ENTRY(service_new, "New service", "BID_SVCDEFMOD") {
    return g.Window(gui_appDefModSvcBox_Common_c::ExternalOpen(DefModType_Define));
}

GUI_GALLERY_ENTRY(config_general, "Configuration: general page", "BID_CONFIG_TAB_DIALOG",
                  "BID_CONFIGDEFMOD") {
    return g.Window(httpdConfig(0));
}

GUI_GALLERY_ENTRY(config_options, "Configuration: options page", "BID_CFGREDIR") {
    return g.Window(httpdConfig(1));
}

GUI_GALLERY_ENTRY(config_environment, "Configuration: environment page") {
    return g.Window(httpdConfig(2));
}

GUI_GALLERY_ENTRY(config_start_script, "Configuration: start script page", "BID_EDIT_STATE_MON3") {
    return g.Window(httpdConfig(3));
}

GUI_GALLERY_ENTRY(config_stop_script, "Configuration: stop script page", "BID_EDIT_STATE_MON2") {
    return g.Window(httpdConfig(4));
}

GUI_GALLERY_ENTRY(utilproc_general, "Utility process: general page", "BID_UTIL_TAB_DIALOG",
                  "BID_UPROCDEFMOD") {
    return g.Window(rotateLogs(0));
}

GUI_GALLERY_ENTRY(utilproc_options, "Utility process: options page", "BID_UTILPROCREDIR") {
    return g.Window(rotateLogs(1));
}

GUI_GALLERY_ENTRY(utilproc_script, "Utility process: script page") {
    return g.Window(rotateLogs(3));
}
