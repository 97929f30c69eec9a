// Scheduled triggers: fire at a date and time (any field may be "Every") or on chosen days of the
// week at a time. The schedule travels as the trigger's sensor argument. A demand trigger (signaled
// by hand) is edited in the same box without its schedule, and stays a demand trigger.
#pragma once

#include <string>
#include <vector>

#include "gui_rule_core.h"
#include "gui_uiconv_field.h"
#include "sam_records.h"
#include "tk_window.h"

class gui_defModTimeTrigBox_c : public tk_Window {
public:
    static gui_defModTimeTrigBox_c* ExternalOpen(int boxType, const char* name = nullptr,
                                                 const sam_monitorDef* def = nullptr,
                                                 UIConv_ErrorLine_c* line = nullptr);
    ~gui_defModTimeTrigBox_c() override;
    int Event(const tk_Event& ev) override;

    UIConv_ErrorLine_c* ErrorLine() { return &errLine_; }
    GUI_Schedule ReadSchedule() const;
    void ShowSchedule(const GUI_Schedule& s);
    bool Pvt_Execute();
    // The day list's words: "Every", "First", "2nd", ... "31st", then "Last".
    static QString DayWord(int day);

private:
    explicit gui_defModTimeTrigBox_c(int boxType);
    void Load(const char* name, const sam_monitorDef& def);
    void ShowKind();

    int boxType_;
    UIConv_ErrorLine_c errLine_;
    sam_monitorDef loaded_{};
    bool demand_ = false;
    std::string shownArg_; // the schedule as loaded into the fields
    std::vector<rc_procID> scopeProcs_;
    std::vector<rc_nodeID> scopeNodes_;
};
