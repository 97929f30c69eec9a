// The sensor and actuator views of one process (its class's sensors with their current values,
// its actuators to fire) and the window that signals hand-signaled triggers.
#pragma once

#include <memory>
#include <vector>

#include "apm_records.h"
#include "gui_datachange.h"
#include "gui_uiconv_combo.h"
#include "gui_uiconv_field.h"
#include "gui_uiconv_list.h"
#include "sam_records.h"
#include "tk_window.h"

// The sensors or actuators of a process's class, with the parameter the selected one takes.
class gui_viewClassMembers_c : public tk_Window, public gui_dataDisplayCallbacksBase_c {
public:
    ~gui_viewClassMembers_c() override;
    int Event(const tk_Event& ev) override;

    UIConv_ErrorLine_c* ErrorLine() { return &errLine_; }
    UIConv_dynVtList_c* List() const { return list_.List(); }
    const apm_procSummary& Process() const { return proc_; }
    // Guarded rebuild.
    void Pvt_RebuildList();

protected:
    struct Member {
        QString name;
        QString description;
        int32_t paramRequired = 0;
        QString paramDescription;
    };
    // suffix: the layout's field suffix ("VIEWSENSORS", "VIEWACTS").
    gui_viewClassMembers_c(const char* resource, const char* suffix, const apm_procSummary& proc);
    void Init();
    bool Selected(Member* out) const;
    // The parameter as typed; false (with the message shown) when a required one is missing.
    bool Parameter(const Member& m, const char* requiredText, QByteArray* out);
    QString Name() const;
    bool OnClassNotice(const rc_procClassID* cls) const;

    virtual void Fetch(std::vector<Member>* out) = 0;
    virtual void ShowSelection(const Member* m);
    virtual void Act() = 0;
    virtual void Delete() = 0;
    virtual const char* SelectionErrorText() const = 0;

    apm_procSummary proc_;
    UIConv_ErrorLine_c errLine_;
    UIConv_dynVtList_RunTime_c list_;
    QString suffix_;
    QString shown_;               // the member whose details are shown
    std::vector<Member> members_; // as last listed, in list order
};

class gui_viewSensors_c : public gui_viewClassMembers_c {
public:
    static gui_viewSensors_c* Open(const apm_procSummary& proc);
    explicit gui_viewSensors_c(const apm_procSummary& proc);
    void SensorListForClass_Changed_CB(rc_procClassID* cls) override {
        if (OnClassNotice(cls)) Pvt_RebuildList();
    }
    void NotifyAllDisplays_CB() override { Pvt_RebuildList(); }
    QString ValueText() const;

private:
    void Fetch(std::vector<Member>* out) override;
    void ShowSelection(const Member* m) override;
    void Act() override;
    void Delete() override;
    const char* SelectionErrorText() const override {
        return "Pvt_HandleSensorSelectionChange: bad paramRequired";
    }
};

class gui_viewActs_c : public gui_viewClassMembers_c {
public:
    static gui_viewActs_c* Open(const apm_procSummary& proc);
    explicit gui_viewActs_c(const apm_procSummary& proc);
    void ActuatorListForClass_Changed_CB(rc_procClassID* cls) override {
        if (OnClassNotice(cls)) Pvt_RebuildList();
    }
    void NotifyAllDisplays_CB() override { Pvt_RebuildList(); }

private:
    void Fetch(std::vector<Member>* out) override;
    void Act() override;
    void Delete() override;
    const char* SelectionErrorText() const override {
        return "Pvt_HandleActuatorSelectionChange: bad paramRequired";
    }
};

// Hand-signaled triggers (not those of availability rules), signaled with a state, a number and
// a text. One at most.
class gui_fireSignaledTrigs_c : public tk_Window, public gui_dataDisplayCallbacksBase_c {
public:
    static gui_fireSignaledTrigs_c* ExternalOpen();
    static gui_fireSignaledTrigs_c* Instance() { return instance_; }
    gui_fireSignaledTrigs_c();
    ~gui_fireSignaledTrigs_c() override;

    int Event(const tk_Event& ev) override;
    void DomainTriggerList_Changed_CB() override { Pvt_RebuildList(); }
    void NotifyAllDisplays_CB() override { Pvt_RebuildList(); }

    UIConv_ErrorLine_c* ErrorLine() { return &errLine_; }
    UIConv_dynVtList_c* List() const { return list_.List(); }
    void Pvt_RebuildList();

private:
    void Pvt_RebuildList_Locked();
    void Pvt_FireTrigger();

    static gui_fireSignaledTrigs_c* instance_;
    UIConv_ErrorLine_c errLine_;
    UIConv_dynVtList_RunTime_c list_;
    std::unique_ptr<UIConv_Radio_c> radio_;
};

// Registers the signaled-trigger window with the rule console.
void GUI_RegisterSignaledTriggerWindow();
