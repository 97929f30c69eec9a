// The gallery's windows of the shell: start-up's splash, the view setup, the connection status of
// a reconnection, the broadcast and agent error boxes, the internal error box, the tips and the
// exit question.
#include "gui_gallery.h"

#include "gui_connect.h"
#include "gui_connect_core.h"
#include "gui_mainloop.h"
#include "gui_startup.h"
#include "gui_uiconv_error.h"
#include "gui_uiconv_tips.h"
#include "gui_zem_conven.h"
#include "tk_help.h"
#include "tk_widgets.h"
#include "tk_wm.h"
#include "upm_transport.h"

#include <QPlainTextEdit>

static const char* const zem_unit = "gallery_shell";

GUI_GALLERY_BRANDED_ENTRY(splash, "Splash window of start-up", "BID_SPLASH") {
    // Opens the splash through its external opener with fixed texts. The shot closes it through
    // ExternalClose, which also clears its instance pointer.
    gui_splashBox_c::ExternalOpen("Connecting to domain \"demo\"", "Trying to connect to \"alpha\"...");
    return g.Window(gui_splashBox_c::Instance(), [] { gui_splashBox_c::ExternalClose(); });
}

GUI_GALLERY_ENTRY(view_setup, "View setup", "BID_SETUP") {
    return g.Window(gui_viewSetupBox_c::ExternalOpen());
}

GUI_GALLERY_ENTRY(connect_status, "Connection status of a reconnection", "BID_CONNECT_STATUS") {
    gui_connectStatusBox_c::ExternalOpen("Lost connection to Agent on \"alpha\", attempting reconnection:",
                                         "Could not connect to \"alpha\", now",
                                         "trying to connect to \"bravo\"...");
    return g.Window(gui_connectStatusBox_c::Instance(), [] { gui_connectStatusBox_c::ExternalClose(); });
}

GUI_GALLERY_ENTRY(broadcast_error, "Broadcast error", "BID_BCAST_ERROR") {
    // Uses the broadcast text for an access error, the same text that showBroadcast shows when no
    // error line is given.
    auto* box = new gui_bcastErrorBox_c(GUI_SpecialZEMErrorText(GUI_SPECIAL_ACCESS, DomainName, false));
    return g.Window(box);
}

GUI_GALLERY_ENTRY(agent_error, "Agent error box", "BID_GUI_ZEM_ERROR_BOX") {
    zemError err;
    zem_clearError(&err);
    // Builds an error stack of three entries: a table error, an entry from the UPM message table
    // and a billing error.
    ZEM_PUSH(&err, ZEM_ERRKIND_TABLE, "Connection refused", 111);
    ZEM_PUSH_TABLE(&err, UPM_message_table, UPM_ERR_CONNECT);
    ZEM_PUSH(&err, ZEM_ERRKIND_TABLE, "Resource group billing is not defined.", 10023);
    // GUI_ZEM_ERROR opens the agent error box itself and returns nothing, so the box is looked up
    // by its name.
    GUI_ZEM_ERROR(&err);
    // Without a window manager the shot gets a null window.
    tk_Window* box = tk_WindowManager::Instance()
                         ? tk_WindowManager::Instance()->FindByName("BID_GUI_ZEM_ERROR_BOX")
                         : nullptr;
    return g.Window(box);
}

GUI_GALLERY_ENTRY(internal_error, "Internal error box", "BID_GUI_INTERNAL_ERROR_BOX") {
    // The box as an internal error fills it, without raising one (that would be a problem here).
    auto* box = new UIConv_INTERNAL_ERROR_DISPLAY_c();
    // The text is filled only when the box has that field as a plain text edit.
    if (auto* edit = qobject_cast<QPlainTextEdit*>(box->FindField("FID_TEXTWIN_GUI_INT_ERROR_BOX")))
        edit->setPlainText("File \"gui_rgConsole\", line 212:\n   Pvt_RuleOKForFilter: Bad radio_button_id");
    return g.Window(box);
}

GUI_GALLERY_ENTRY(tips, "Console tips", "BID_TIPS_BOX") {
    return g.Window(UIConv_TipsBox_c::OpenBox(QString::fromLocal8Bit(setup_tips_filespec), "RG_CONSOLE"));
}

GUI_GALLERY_ENTRY(question_exit, "Question: exit the console") {
    return g.Question([] {
        // confirm_exit runs with gui_devo_flag at 0, and the value from before is put back after
        // it returns.
        const int saved = gui_devo_flag;
        gui_devo_flag = 0;
        confirm_exit();
        gui_devo_flag = saved;
    });
}

GUI_GALLERY_ENTRY(help, "Help viewer at the main window's section (F1 there)") {
    // When the help cannot be shown, the shot holds no widget.
    if (!tk_HelpShow(QStringLiteral("BID_RG_MAIN_CONSOLE"))) return g.Widget(nullptr);
    QWidget* viewer = tk_HelpViewerWindow();
    if (viewer) viewer->resize(820, 640);
    GUI_GalleryShot shot = g.Widget(viewer);
    // The QPointer becomes null if the viewer is destroyed first, so a later close does nothing
    // instead of using a dead widget.
    shot.close = [v = QPointer<QWidget>(viewer)] {
        if (v) v->close();
    };
    return shot;
}
