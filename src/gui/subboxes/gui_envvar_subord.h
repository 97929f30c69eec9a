// The environment variables of a configuration or data source (name = value pairs given to the
// programs it runs), edited in the layout BID_ENVVAR_SUBORD either as a page inside the owner's
// window (gui_EnvVar_SubordBox_c) or as a box of its own (gui_EnvVar_SubordBox2_c). Nothing is
// sent to the agents: the owner stores the list with its definition.
//
// How an owner uses them:
//   Page: envPage_ = std::make_unique<gui_EnvVar_SubordBox_c>(notebookPageWidget, def.envVars);
//         ... when saving: GUI_EnvVarStoreToMemDef(envPage_->Vars(), storage_, &def.envVars);
//   Box:  box_ = gui_EnvVar_SubordBox2_c::Open(this, "Data Source Environment Variables", vars_,
//                                              [this](const gui_EnvVarList& v) { vars_ = v; });
//         OK hands the list back; Cancel or closing keeps the owner's list as it was.
#pragma once

#include <QPointer>

#include <functional>
#include <vector>

#include "gui_uiconv_field.h"
#include "gui_uiconv_list.h"
#include "rc_records.h"
#include "tk_window.h"

using gui_EnvVarList = std::vector<rc_envVarEntry>;

// Fixed capacity of the variable array a definition stores.
inline constexpr int GUI_ENVVAR_MAX = 100;

QString GUI_EnvVarRowText(const rc_envVarEntry& e); // "%s = %s"
rc_envVarEntry GUI_MakeEnvVar(const QString& name, const QString& value);
// As GUI_AttrStoreToMemDef: past the capacity "At most 100 environment variables can be
// defined." on line ("StoreUIFieldsToMemDef: overflowed env var array" without one), false.
bool GUI_EnvVarStoreToMemDef(const gui_EnvVarList& vars, gui_EnvVarList& storage, rc_envVar* out,
                             UIConv_ErrorLine_c* line = nullptr);
gui_EnvVarList GUI_EnvVarListFrom(const rc_envVar& vars);

class gui_EnvVar_SubordBox_c : public tk_Window {
public:
    // A page: the layout is placed into container (the owner's notebook page), without OK and
    // Cancel.
    gui_EnvVar_SubordBox_c(QWidget* container, const gui_EnvVarList& vars);
    ~gui_EnvVar_SubordBox_c() override;

    int Event(const tk_Event& ev) override;

    gui_EnvVarList Vars() const;
    void SetVars(const gui_EnvVarList& vars);
    UIConv_ErrorLine_c* ErrorLine() { return &errLine_; }
    UIConv_dynVtList_c* List() const { return list_.List(); }
    void AddOrModify();
    void Delete();

protected:
    explicit gui_EnvVar_SubordBox_c(const gui_EnvVarList& vars); // the separate box

private:
    void Init(const gui_EnvVarList& vars);

    UIConv_ErrorLine_c errLine_;
    UIConv_dynVtList_RunTime_c list_;
    QObject* nameField_ = nullptr;
    QObject* valueField_ = nullptr;
};

class gui_EnvVar_SubordBox2_c : public gui_EnvVar_SubordBox_c {
public:
    using Done = std::function<void(const gui_EnvVarList& vars)>;
    static gui_EnvVar_SubordBox2_c* Open(tk_Window* owner, const QString& title, const gui_EnvVarList& vars,
                                         Done done);
    gui_EnvVar_SubordBox2_c(const QString& title, const gui_EnvVarList& vars, Done done);
    ~gui_EnvVar_SubordBox2_c() override;
    int Event(const tk_Event& ev) override;

private:
    Done done_;
};
