// The command log window (Domain menu): the requests that changed the domain, sent from this
// console in this session, newest last, with the zrctl line of each; rows can be copied, or
// copied as a shell script. One window; the records themselves live in GUI_CommandLog.
#pragma once

#include "tk_window.h"

#include <memory>
#include <vector>

#include "gui_command_log.h"
#include "gui_uiconv_field.h"

class tk_VtList;

// The row text of a record, laid out in the list's columns.
std::string GUI_CommandLogRowText(const GUI_CommandRecord& r);

class gui_commandLog_c : public tk_Window {
public:
    static gui_commandLog_c* Open();
    static gui_commandLog_c* Instance();
    // Makes the main window's command log entry open it.
    static void RegisterOpener();

    ~gui_commandLog_c() override;
    int Event(const tk_Event& ev) override;

    int RowCount() const;
    // The records of the selected rows, oldest first.
    std::vector<GUI_CommandRecord> SelectedRecords() const;
    void SelectAll();
    // What Copy and Copy as Script put on the clipboard.
    QString CopyText() const;
    QString ScriptText() const;

private:
    gui_commandLog_c();
    void AddRow(const GUI_CommandRecord& r, size_t index);
    void ShowDetail();

    std::unique_ptr<tk_VtList> list_;
    UIConv_ErrorLine_c errLine_;
};
