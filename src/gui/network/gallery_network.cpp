// The gallery's windows of the network family: the managed IP address console, the address
// dialog with its network path testing, the NIC console, a NIC's details and the NIC group
// notebook on both of its pages. The demo domain's addresses, NICs and NIC groups fill them.
#include "gui_gallery.h"

#include "gui_liveIPAddrConsole.h"
#include "gui_liveNICConsole.h"
#include "gui_nicNotebook.h"
#include "ipm.h"
#include "mm.h"

GUI_GALLERY_ENTRY(ip_console, "Managed IP address console", "BID_LIVEIP") {
    return g.Window(gui_liveIPAddrConsole_c::ExternalOpen());
}

GUI_GALLERY_ENTRY(ip_edit, "Edit a managed IP address", "BID_IP_ADDR_ADD") {
    return g.Window(gui_addIPAddrConsole_c::ExternalOpen(DefModType_Modify, "web_vip", nullptr));
}

GUI_GALLERY_ENTRY(ip_path_test, "Managed IP address: network path testing", "BID_IP_ADDR_ADD_IPS") {
    auto* dialog = gui_addIPAddrConsole_c::ExternalOpen(DefModType_Modify, "web_vip", nullptr);
    auto* box = new gui_addIPAddrIPS_c(dialog);
    QPointer<gui_addIPAddrConsole_c> d(dialog);
    return g.Window(box, [d] {
        if (d) d->Close();
    });
}

GUI_GALLERY_ENTRY(nic_console, "NIC console", "BID_LIVENIC") {
    return g.Window(gui_liveNICConsole_c::ExternalOpen());
}

GUI_GALLERY_ENTRY(nic_details, "NIC details", "BID_NIC_DETAILS") {
    ipm_targetIf t{};
    snprintf(t.node.name, sizeof t.node.name, "alpha");
    snprintf(t.interface.name, sizeof t.interface.name, "eth0");
    ipm_nicDef* nic = nullptr;
    zemError err;
    ipm_nicDef copy{};
    if (ipm_GetNIC(&t, &nic, &err) == 0) {
        copy = *nic;
        rc_free(nic);
    }
    return g.Window(new gui_NICdetailsConsole_c(copy, nullptr));
}

GUI_GALLERY_ENTRY(nic_groups, "NIC groups", "BID_NIC_NOTEBOOK", "BID_NIC_GROUP") {
    return g.Window(gui_nic_notebookwin_c::Open(false, "public", nullptr));
}

GUI_GALLERY_ENTRY(nic_group_testing, "NIC group testing", "BID_NIC_GROUP_TESTING") {
    return g.Window(gui_nic_notebookwin_c::Open(true, "public", nullptr));
}
