// The relocation preview window: what bringing a group on-line on a node, or moving it there,
// would do (the startup sequence with what each object needs on the node, what blocks, and the
// failover node). It sends nothing that changes the domain. One window, reused for every group.
#pragma once

#include "tk_window.h"

#include <string>

#include "gui_relocation_preview.h"
#include "gui_uiconv_field.h"

class QComboBox;

class gui_relocationPreview_c : public tk_Window {
public:
    // Opens the window (or brings it forward) on the preview of group; node empty: the node the
    // agents would choose.
    static gui_relocationPreview_c* Open(const std::string& group, GUI_PreviewOp op, const std::string& node);
    static gui_relocationPreview_c* Instance();
    // Makes the main window's preview command open it for the selected group.
    static void RegisterOpener();

    ~gui_relocationPreview_c() override;
    int Event(const tk_Event& ev) override;

    // Fetches and shows the preview of the current choice.
    void Refresh();
    const GUI_RelocationPreview& Preview() const { return preview_; }

private:
    gui_relocationPreview_c();
    void FillNodes(const std::string& select);

    std::string group_;
    GUI_RelocationPreview preview_;
    QComboBox* opCombo_ = nullptr;
    QComboBox* nodeCombo_ = nullptr;
    UIConv_ErrorLine_c errLine_;
    bool filling_ = false;
    int filledFor_ = -1; // the operation the node choice was filled for
};
