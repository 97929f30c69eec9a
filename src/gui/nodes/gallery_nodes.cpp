// The gallery's windows of the node family: the node and alias consoles, node properties and
// agent status, the node definition, failure detection with its custom times and network paths,
// and adding an alias. The demo domain's node "alpha" fills them.
#include "gui_gallery.h"

#include "gui_failDet.h"
#include "gui_liveAliasConsole.h"
#include "gui_liveNodeConsole.h"
#include "gui_nodeDefine.h"
#include "gui_zem_conven.h"

GUI_GALLERY_ENTRY(node_console, "Node console", "BID_LIVEND") {
    return g.Window(gui_liveNodeConsole_c::ExternalOpen());
}

GUI_GALLERY_ENTRY(alias_console, "Node alias console", "BID_LIVEALIAS") {
    return g.Window(gui_liveAliasConsole_c::ExternalOpen());
}

GUI_GALLERY_ENTRY(alias_add, "Add a node alias", "BID_ALIAS_ADD") {
    return g.Window(new gui_addAliasConsole_c(nullptr));
}

GUI_GALLERY_ENTRY(node_properties, "Node properties", "BID_NODE_PROPS") {
    return g.Window(gui_viewNodePropsBox_c::Open("alpha", nullptr));
}

GUI_GALLERY_ENTRY(node_agent_status, "Agent status of a node", "BID_NODE_AGSTAT") {
    return g.Window(gui_viewAgentStatusBox_c::Open("alpha", nullptr));
}

GUI_GALLERY_ENTRY(node_define, "Node definition", "BID_NDDEFMOD") {
    return g.Window(gui_DefModNodeBox_Common_c::ExternalOpen(DefModType_Modify, "alpha"));
}

GUI_GALLERY_ENTRY(failure_detection, "Failure detection", "BID_FAILDET_MASTER") {
    return g.Window(gui_failDetMaster_c::ExternalOpen());
}

GUI_GALLERY_ENTRY(failure_detection_times, "Failure detection: custom times", "BID_FAILDET_OTHER") {
    return g.Window(new gui_failDetOther_c(6000, 1500, [](int32_t, int32_t) {}));
}

GUI_GALLERY_ENTRY(failure_detection_paths, "Failure detection: a node's network paths, a path chosen",
                  "BID_FAILDET_NODE") {
    UIConv_ErrorLine_c none;
    gui_failDetModNode_c* w = gui_failDetModNode_c::Open("alpha", &none);
    if (!w) return g.Window(nullptr);
    if (w->PathList()->Count() < 2)
        g.Problem(QStringLiteral("the demo's node alpha has no network paths"));
    else {
        // The point-to-point path, as a click on its row: its fields below the list.
        w->PathList()->SetSelectedButton(w->PathList()->FindButtonInListByPos(1), true);
        w->Post(21035);
    }
    GUI_Gallery::Settle();
    return g.Window(w);
}
