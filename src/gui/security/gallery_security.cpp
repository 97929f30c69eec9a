// The gallery's windows of the security family: the security manager with the domain's users.
#include "gui_gallery.h"

#include "gui_secMgr.h"

GUI_GALLERY_ENTRY(security_manager, "Security manager", "BID_SECMGR") {
    return g.Window(gui_secMgr_c::Open());
}
