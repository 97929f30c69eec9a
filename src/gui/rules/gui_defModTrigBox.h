// Sensor triggers: the definition box (what is watched, how often, where, and when it fires), its
// triggering-condition box and its scope list box.
#pragma once

#include <QPointer>
#include <QStringList>

#include <string>

#include "gui_datachange.h"
#include "gui_rule_core.h"
#include "gui_uiconv_field.h"
#include "gui_uiconv_list.h"
#include "sam_records.h"
#include "tk_window.h"

class gui_trigTypeBox_c;
class gui_trigProcListBox_c;

class gui_defModTrigBox_Common_c : public tk_Window, public gui_dataDisplayCallbacksBase_c {
public:
    // boxType: DefModType_Define or DefModType_Modify (then name and, when at hand, the fetched
    // definition; without it the box fetches it). Failures go to line. Null when not opened.
    static gui_defModTrigBox_Common_c* ExternalOpen(int boxType, const char* name = nullptr,
                                                    const sam_monitorDef* def = nullptr,
                                                    UIConv_ErrorLine_c* line = nullptr);
    ~gui_defModTrigBox_Common_c() override;
    int Event(const tk_Event& ev) override;
    void DomainClassList_Changed_CB() override;

    UIConv_ErrorLine_c* ErrorLine() { return &errLine_; }
    int Target() const { return target_; }
    QString SelectedClass() const;
    QString SelectedSensor() const;
    const GUI_TrigCondition& Condition() const { return condition_; }
    void SetCondition(const GUI_TrigCondition& c);
    const QStringList& Scope() const { return scope_; }
    void SetScope(const QStringList& names);
    void SelectTarget(int target);
    bool SelectClass(const QString& name);
    bool SelectSensor(const QString& name);
    bool Pvt_Execute();
    // The condition and scope boxes while they are open.
    gui_trigTypeBox_c* TypeBox() const;
    gui_trigProcListBox_c* ScopeBox() const;
    static bool ValidateSensorName(const QString& sensor, int conditionKind);

private:
    explicit gui_defModTrigBox_Common_c(int boxType);
    void Load(const std::string& name, const sam_monitorDef& def);
    void RebuildClasses();
    void RebuildSensors();
    void ShowScopeWording();
    void ShowCondition();
    bool ScopeIsList() const;

    int boxType_;
    UIConv_ErrorLine_c errLine_;
    UIConv_dynVtList_RunTime_c classes_, sensors_, scopeList_;
    int target_ = GUI_TARGET_PROCESS;
    GUI_TrigCondition condition_;
    QStringList scope_;
    QStringList needsParam_;  // sensors of the list that require a parameter
    sam_monitorDef loaded_{}; // the fields this box does not edit, sent back as received
    QPointer<gui_trigTypeBox_c> typeBox_;
    QPointer<gui_trigProcListBox_c> procBox_;
};

class gui_trigTypeBox_c : public tk_Window {
public:
    gui_trigTypeBox_c(gui_defModTrigBox_Common_c* owner, const QString& sensor, const GUI_TrigCondition& c);
    ~gui_trigTypeBox_c() override;
    int Event(const tk_Event& ev) override;
    GUI_TrigCondition Read() const;
    bool StateMode() const { return stateMode_; }

private:
    void ShowKindFields();
    QPointer<gui_defModTrigBox_Common_c> owner_;
    UIConv_ErrorLine_c errLine_;
    bool stateMode_;
};

class gui_trigProcListBox_c : public tk_Window {
public:
    gui_trigProcListBox_c(gui_defModTrigBox_Common_c* owner, int target, const QString& procClass,
                          const QStringList& scope);
    ~gui_trigProcListBox_c() override;
    int Event(const tk_Event& ev) override;
    UIConv_dynVtList_c* ScopeList() const { return scope_.List(); }
    UIConv_dynVtList_c* AvailList() const { return avail_.List(); }

private:
    QPointer<gui_defModTrigBox_Common_c> owner_;
    UIConv_ErrorLine_c errLine_;
    UIConv_dynVtList_RunTime_c scope_, avail_;
};

inline gui_trigTypeBox_c* gui_defModTrigBox_Common_c::TypeBox() const {
    return typeBox_;
}
inline gui_trigProcListBox_c* gui_defModTrigBox_Common_c::ScopeBox() const {
    return procBox_;
}
