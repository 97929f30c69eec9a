// The gallery's windows of the process family: the process console (with proxies shown), the
// start box, the utility process box, the sensor and actuator views, the signaled-trigger window
// and the proxy stop question; process, proxy and service definitions, the configuration
// notebook on each of its pages, and the utility process notebook. The demo domain's processes
// web/httpd and the proxy web/lbproxy (each with its configuration "default") and the utility process
// "rotate_logs" fill them.
#include "gui_gallery.h"

#include <QPointer>
#include <QTabWidget>

#include <cstdio>
#include <cstring>

#include "gui_configDef.h"
#include "gui_procConsole.h"
#include "gui_procDef.h"
#include "gui_sensors.h"
#include "gui_svcDef.h"
#include "gui_uiconv_rows.h"
#include "gui_utilProcDef.h"
#include "gui_zem_conven.h"
#include "gui_zem_lists.h"

namespace {

// Value-initialized, so every byte except the two names set here is zero; GUI_PD_SetText gets each
// field's size.
rc_procID httpd() {
    rc_procID id{};
    GUI_PD_SetText(id.procClass.name, sizeof id.procClass.name, QStringLiteral("web"));
    GUI_PD_SetText(id.procName, sizeof id.procName, QStringLiteral("httpd"));
    return id;
}

// Selects a notebook page by tab index. A null window or a missing tab widget leaves the window as
// it opened, and the window is returned either way.
template <class W> W* onPage(W* w, const char* notebook, int page) {
    if (w)
        if (auto* t = w->template Field<QTabWidget>(notebook)) t->setCurrentIndex(page);
    return w;
}

// Modifies httpd's configuration named "default"; the entries below pass 0 for the general page up
// to 4 for the stop script page.
gui_config_notebookwin_c* httpdConfig(int page) {
    return onPage(
        gui_config_notebookwin_c::ExternalOpen(ConfigBox_ModProc_Modify, nullptr, httpd(), "default"),
        "BID_CONFIG_NOTEBOOK", page);
}

gui_util_notebookwin_c* rotateLogs(int page) {
    return onPage(gui_util_notebookwin_c::ExternalOpen(DefModType_Modify, "rotate_logs"), "BID_UTIL_NOTEBOOK",
                  page);
}

// The demo's summary of one process (class/name), read as the console reads it.
bool summaryOf(const char* cls, const char* name, apm_procSummary* out) {
    rc_procClassID c{};
    // snprintf bounds the class name to c.name.
    snprintf(c.name, sizeof c.name, "%s", cls);
    gui_ZEM_procSummaryListforClass procs(&c);
    for (apm_procSummary* s = procs.GetFirstProc(); s; s = procs.GetNextProc())
        if (strncmp(s->proc.procName, name, sizeof s->proc.procName) == 0) {
            *out = *s;
            return true;
        }
    return false;
}

} // namespace

GUI_GALLERY_ENTRY(process_edit, "Edit a process", "BID_PROCDEFMOD") {
    const rc_procID id = httpd();
    // The second argument is false here and true in proxy_edit, the proxy entry.
    return g.Window(gui_appDefModProcBox_Common_c::ExternalOpen(DefModType_Modify, false, &id));
}

GUI_GALLERY_ENTRY(proxy_edit, "Edit a proxy process with its configuration") {
    rc_procID id{};
    GUI_PD_SetText(id.procClass.name, sizeof id.procClass.name, QStringLiteral("web"));
    GUI_PD_SetText(id.procName, sizeof id.procName, QStringLiteral("lbproxy"));
    return g.Window(gui_appDefModProcBox_Common_c::ExternalOpen(DefModType_Modify, true, &id));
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

GUI_GALLERY_ENTRY(process_console, "Service and process console, proxies shown", "BID_LIVEPROC") {
    gui_liveProcConsole_c* c = gui_liveProcConsole_c::ExternalOpen();
    if (c && !gui_liveProcConsole_c::ShowProxies()) {
        // 20104 is posted only when proxies are hidden, and Settle lets the console rebuild before
        // the row is looked up.
        c->Post(20104);
        GUI_Gallery::Settle();
    }
    if (c)
        if (auto* row = c->List()->FindButtonByKey(QStringLiteral("web/httpd")))
            c->List()->SetSelectedButton(row, true);
    // The cleanup runs later, so it holds a QPointer and does nothing once the console is gone; it
    // posts 20104 again while proxies show, then closes.
    return g.Window(c, [c = QPointer<tk_Window>(c)] {
        if (!c) return;
        if (gui_liveProcConsole_c::ShowProxies()) c->Post(20104);
        GUI_Gallery::Settle();
        c->Close();
    });
}

GUI_GALLERY_ENTRY(process_start, "Start a process on a node", "BID_START_PROCESS") {
    apm_procSummary s{};
    // Uses batch/scheduler rather than httpd; without that summary the entry returns a null
    // window.
    if (!summaryOf("batch", "scheduler", &s)) return g.Window(nullptr);
    // The start box reports to a local, default-built line.
    UIConv_ErrorLine_c none;
    return g.Window(gui_startPrcSvcBox_c::Open(s, &none));
}

GUI_GALLERY_ENTRY(utility_processes, "Utility processes", "BID_START_UTILPROC") {
    return g.Window(gui_startUtilProcBox_c::ExternalOpen());
}

GUI_GALLERY_ENTRY(sensors_view, "Sensors of a process, a value read", "BID_VIEWSENSORS") {
    apm_procSummary s{};
    if (!summaryOf("web", "httpd", &s)) return g.Window(nullptr);
    gui_viewSensors_c* v = gui_viewSensors_c::Open(s);
    // Selecting a row does not itself post the click, so 23402 is posted here, then 23400, each
    // followed by Settle so its effect lands before the next.
    if (auto* row = v->List()->FindButtonByKey(QStringLiteral("disk_usage"))) {
        v->List()->SetSelectedButton(row, true);
        v->Post(23402); // as a click on the row: its description and parameter
        GUI_Gallery::Settle();
        v->Post(23400);
        GUI_Gallery::Settle();
    }
    return g.Window(v);
}

GUI_GALLERY_ENTRY(actuators_view, "Actuators of a process", "BID_VIEWACTS") {
    apm_procSummary s{};
    if (!summaryOf("web", "httpd", &s)) return g.Window(nullptr);
    gui_viewActs_c* v = gui_viewActs_c::Open(s);
    if (auto* row = v->List()->FindButtonByKey(QStringLiteral("set_log_level"))) {
        v->List()->SetSelectedButton(row, true);
        v->Post(23412); // as a click on the row: its description and parameter
    }
    // Unlike sensors_view, Settle runs here even when the row is not found.
    GUI_Gallery::Settle();
    return g.Window(v);
}

GUI_GALLERY_ENTRY(signaled_triggers, "Signal a trigger by hand", "BID_SIGTRIGS") {
    return g.Window(gui_fireSignaledTrigs_c::ExternalOpen());
}

GUI_GALLERY_ENTRY(question_stop_proxy, "Question: stop a proxy") {
    apm_procSummary s{};
    if (!summaryOf("web", "lbproxy", &s)) return g.Window(nullptr);
    // s is captured by value, so the action still has the summary after this entry returns; the
    // stop gets no parent window and a local line.
    return g.Question([s] {
        UIConv_ErrorLine_c none;
        gui_stopPrcSvc(nullptr, &none, s);
    });
}
