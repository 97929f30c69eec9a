// Configurations of a process: how it is started and stopped, where it may run and as whom. The
// configuration notebook BID_CONFIG_TAB_DIALOG (gui_config_notebookwin_c) holds the pages
// BID_CONFIGDEFMOD (gui_appDefModConfigBox_Common_c: name, operations, execution environment,
// valid nodes), BID_CFGREDIR (gui_configRedirBox_c: redirection, options, state monitors),
// BID_ENVVAR_SUBORD (environment variables) and the start and stop script pages.
//
// While a process is being defined its configurations live only in the process box's master list
// (DefBox_MasterConfigDefList_c); the configuration box then defines, copies or modifies entries
// of that list. For a process that exists the box defines, copies or modifies configurations in
// the agent.
#pragma once

#include <QPointer>
#include <QString>

#include <memory>
#include <string>
#include <vector>

#include "apm_records.h"
#include "gui_envvar_subord.h"
#include "gui_procDef_util.h"
#include "gui_uiconv_field.h"
#include "tk_window.h"

class gui_appDefModProcBox_Common_c;
class gui_appDefModConfigBox_Common_c;
class gui_configRedirBox_c;
class gui_script_editor2_c;
class gui_NodeScope_SuperFields_c;
class UIConv_Radio_c;

// A configuration definition that owns everything its record points to.
class DefBox_ConfigDef_c {
public:
    DefBox_ConfigDef_c() = default;
    DefBox_ConfigDef_c(const apm_configID& id, const apm_configDef& def) { Assign(id, def); }
    DefBox_ConfigDef_c(const DefBox_ConfigDef_c& o) { Assign(o.id_, o.def_); }
    DefBox_ConfigDef_c& operator=(const DefBox_ConfigDef_c& o) {
        if (this != &o) Assign(o.id_, o.def_);
        return *this;
    }
    // Deep copy: the strings, node list and variables are copied into this object.
    void Assign(const apm_configID& id, const apm_configDef& def);

    const apm_configID& Id() const { return id_; }
    apm_configID& Id() { return id_; }
    const apm_configDef& Def() const { return def_; }
    QString Name() const { return GUI_PD_Text(id_.configName, sizeof id_.configName); }

private:
    apm_configID id_{};
    apm_configDef def_{};
    std::string start_, stop_;
    std::vector<rc_nodeID> nodes_;
    gui_EnvVarList env_;
};

// The configurations of a process that is being defined, in the order they were added.
class DefBox_MasterConfigDefList_c {
public:
    DefBox_ConfigDef_c* Find(const QString& name);
    const DefBox_ConfigDef_c* Find(const QString& name) const;
    // False when a configuration of that name is already in the list.
    bool Add(const DefBox_ConfigDef_c& c);
    // Replaces the entry named name (a rename keeps its place); false when there is none.
    bool Replace(const QString& name, const DefBox_ConfigDef_c& c);
    bool Remove(const QString& name);
    int Count() const { return int(list_.size()); }
    const DefBox_ConfigDef_c& At(int i) const { return *list_[size_t(i)]; }

private:
    std::vector<std::unique_ptr<DefBox_ConfigDef_c>> list_;
};

// Box types of the configuration box: what the owning process box is doing (defining a new
// process, or modifying one that exists) and what the box does.
enum gui_ConfigBoxType {
    ConfigBox_DefProc_Define = 0, // new process: define into the master list
    ConfigBox_DefProc_Copy,       // new process: copy an entry of the master list
    ConfigBox_DefProc_Modify,     // new process: modify an entry of the master list
    ConfigBox_ModProc_Define,     // existing process: define in the agent
    ConfigBox_ModProc_Copy,       // existing process: copy a configuration in the agent
    ConfigBox_ModProc_Modify,     // existing process: modify a configuration in the agent
    ConfigBox_TypeCount
};

class gui_config_notebookwin_c;

// At most one open configuration box of each type. Each process box keeps its own set, so that
// the boxes of a new process and of a new proxy, say, never meet; boxes opened without a process
// box are kept in gui_g_configBoxes.
class gui_ConfigDefModBoxInstSet_c {
public:
    void SetPointer(int type, gui_config_notebookwin_c* box); // occupied slot: internal error
    void ClearPointer(int type, gui_config_notebookwin_c* box);
    gui_config_notebookwin_c* GetPointer(int type) const;

private:
    gui_config_notebookwin_c* current_open_def_open_def_boxP_ = nullptr;
    gui_config_notebookwin_c* current_open_def_open_copy_boxP_ = nullptr;
    gui_config_notebookwin_c* current_open_def_open_mod_boxP_ = nullptr;
    gui_config_notebookwin_c* current_open_mod_open_def_boxP_ = nullptr;
    gui_config_notebookwin_c* current_open_mod_open_copy_boxP_ = nullptr;
    gui_config_notebookwin_c* current_open_mod_open_mod_boxP_ = nullptr;
    gui_config_notebookwin_c** Slot(int type, const char** name);
};
extern gui_ConfigDefModBoxInstSet_c gui_g_configBoxes;
// The set the boxes of owner are kept in (gui_g_configBoxes without one).
gui_ConfigDefModBoxInstSet_c& GUI_ConfigBoxesOf(gui_appDefModProcBox_Common_c* owner);

class gui_config_notebookwin_c : public tk_Window {
public:
    // Opens the configuration box. owner: the process box (needed for the master list types,
    // optional otherwise); proc: the process; configName: the configuration to copy or modify
    // (read from the master list or the agent). A box of that type already open for the same
    // owner is brought forward instead. Returns null when the configuration could not be read (the reason is
    // on line) or the type is wrong ("ExternalOpen: Incorrect arg_box_type").
    static gui_config_notebookwin_c* ExternalOpen(int boxType, gui_appDefModProcBox_Common_c* owner,
                                                  const rc_procID& proc, const char* configName = nullptr,
                                                  UIConv_ErrorLine_c* line = nullptr);
    ~gui_config_notebookwin_c() override;
    int Event(const tk_Event& ev) override;

    int BoxType() const { return boxType_; }
    bool InMemory() const { return boxType_ <= ConfigBox_DefProc_Modify; }
    UIConv_ErrorLine_c* ErrorLine() { return &errLine_; }
    gui_appDefModConfigBox_Common_c* GeneralPage() const { return general_.get(); }
    gui_configRedirBox_c* OptionsPage() const { return options_.get(); }
    gui_EnvVar_SubordBox_c* EnvPage() const { return env_.get(); }
    gui_script_editor2_c* StartPage() const { return start_.get(); }
    gui_script_editor2_c* StopPage() const { return stop_.get(); }
    const rc_procID& Proc() const { return proc_; }
    // The configuration the box was opened on (copy or modify), null for a new one. Its pointers
    // are cleared: only its fixed fields are kept.
    const apm_configDef* LoadedDef() const { return hasLoaded_ ? &loaded_ : nullptr; }
    // OK: validates every page, saves and closes; false when something stopped it.
    bool Ok();

private:
    gui_config_notebookwin_c(int boxType, gui_appDefModProcBox_Common_c* owner, const rc_procID& proc);
    void Load(const DefBox_ConfigDef_c& c);
    void ShowInfoNotes(const DefBox_ConfigDef_c& c);

    int boxType_;
    QPointer<gui_appDefModProcBox_Common_c> owner_;
    bool hadOwner_ = false; // kept in its owner's set (gone with the owner), else in gui_g_configBoxes
    rc_procID proc_{};
    QString original_; // the name of the configuration modified
    apm_configDef loaded_{};
    bool hasLoaded_ = false;
    UIConv_ErrorLine_c errLine_;
    std::unique_ptr<gui_appDefModConfigBox_Common_c> general_;
    std::unique_ptr<gui_configRedirBox_c> options_;
    std::unique_ptr<gui_EnvVar_SubordBox_c> env_;
    std::unique_ptr<gui_script_editor2_c> start_, stop_;
};

// The general page.
class gui_appDefModConfigBox_Common_c : public tk_Window {
public:
    gui_appDefModConfigBox_Common_c(QWidget* container, gui_config_notebookwin_c* book);
    ~gui_appDefModConfigBox_Common_c() override;
    int Event(const tk_Event& ev) override;

    void Load(const DefBox_ConfigDef_c& c, bool keepName);
    // The checks of the configuration and, when they pass, the definition in out.
    bool Pvt_Execute(DefBox_ConfigDef_c* out);
    bool IsNT() const;
    void SetNT(bool nt);
    void ShowScriptStates();
    gui_NodeScope_SuperFields_c* Scope() const { return scope_.get(); }

private:
    gui_ProcOperation StartOperation() const;
    gui_ProcOperation StopOperation() const;
    void ShowOperationFields();
    void Browse(const char* field);
    bool HasStoredPassword() const;
    apm_configDef StoredDef() const;

    gui_config_notebookwin_c* book_;
    std::unique_ptr<UIConv_Radio_c> startKind_, stopKind_, os_;
    std::unique_ptr<gui_NodeScope_SuperFields_c> scope_;
};

// The options page: redirection, automatic restart, stop command, desktop, state monitors.
class gui_configRedirBox_c : public tk_Window {
public:
    gui_configRedirBox_c(QWidget* container);
    void Load(const apm_configDef& def);
    void Store(apm_configDef* def, bool stopGiven) const;
    // The three redirection paths fit their records.
    bool Validate(UIConv_ErrorLine_c* line) const;
    void SetNT(bool nt);
    // The existence monitor chosen, empty for none.
    QString ExistenceMonitor() const;

private:
    void FillMonitors();
};
