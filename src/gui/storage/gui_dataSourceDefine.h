// The data source definition dialog (define or modify a data source: its type with the fields
// that type needs, account, test interval and time-outs, valid nodes and environment variables)
// and the data source type dialog (a type's name, description and management program).
#pragma once

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dm_records.h"
#include "gui_datachange.h"
#include "gui_envvar_subord.h"
#include "gui_nodescope.h"
#include "gui_uiconv_combo.h"
#include "gui_uiconv_field.h"
#include "gui_zem_conven.h"
#include "tk_window.h"

// The two type-dependent fields of a data source type: their labels and the message when a
// required one is empty (null: optional). A null attach label means the field is not used.
struct GUI_DSTypeFields {
    const char* resourceLabel;
    const char* resourceMissing;
    const char* attachLabel;
    const char* attachMissing;
    bool remoteMirror; // R1 and R2 identifiers and an account instead of the attach point
};
const GUI_DSTypeFields& GUI_DSTypeFieldsFor(const QString& volumeType);

// The variables a remotely mirrored source starts with.
gui_EnvVarList GUI_DSRemoteMirrorDefaults();
// Adds the defaults to vars unless they already hold "R1_EARLY_ATTACH"; names already there keep
// their values. True when something was added.
bool GUI_DSAddRemoteMirrorDefaults(gui_EnvVarList& vars);

class gui_DefModDataSrcTypeBox_c;

class gui_DefModDataSourceBox_c : public tk_Window, public gui_dataDisplayCallbacksBase_c {
public:
    // Shows the open dialog of that kind (the modify dialog turned to source) or a new one.
    // Modify: null (after a message on line) when the source cannot be read.
    static gui_DefModDataSourceBox_c* ExternalOpen(int defModType, const char* source,
                                                   UIConv_ErrorLine_c* line);
    static gui_DefModBoxInstPair_c& Pair();

    gui_DefModDataSourceBox_c(int defModType, const dm_sourceDef* def);
    ~gui_DefModDataSourceBox_c() override;

    int Event(const tk_Event& ev) override;
    void DomainVolumeTypeList_Changed_CB() override { RebuildTypes(); }
    void DomainNodeList_Changed_CB() override {}

    UIConv_ErrorLine_c* ErrorLine() { return &errLine_; }
    UIConv_dynCombo_c* TypeCombo() const { return types_.get(); }
    gui_NodeScope_SuperFields_c* Scope() const { return scope_.get(); }
    const gui_EnvVarList& EnvVars() const { return vars_; }
    gui_EnvVar_SubordBox2_c* EnvBox() const { return envBox_; }
    gui_DefModDataSrcTypeBox_c* TypeBox() const { return typeBox_; }
    QString SelectedType() const;

    // Selects the type in the combo and relabels the fields; a type not in the combo is an
    // internal error.
    bool SelectVolumeTypeInCombo(const QString& volumeType);
    // Labels the type-dependent fields for the chosen type.
    void Relabel();
    void OpenEnvVars();
    // Checks the fields and creates or modifies the source; true when the agent accepted it.
    bool Save();

private:
    void RebuildTypes();
    void OpenTypeBox(bool edit);
    void DeleteType();
    bool ReadNumber(const char* field, const char* missing, const char* notPositive, int32_t* out);

    int type_;
    dm_sourceDef base_{}; // modify: the definition as read, its variable parts cleared
    UIConv_ErrorLine_c errLine_;
    std::unique_ptr<UIConv_dynCombo_c> types_;
    std::unique_ptr<gui_NodeScope_SuperFields_c> scope_;
    gui_EnvVarList vars_;
    QPointer<gui_EnvVar_SubordBox2_c> envBox_;
    QPointer<gui_DefModDataSrcTypeBox_c> typeBox_;
};

class gui_DefModDataSrcTypeBox_c : public tk_Window {
public:
    // Called with the type's name after the agent accepted it.
    using Done = std::function<void(const QString& volumeType)>;
    // def null: a new type.
    gui_DefModDataSrcTypeBox_c(const dm_volumeTypeDef* def, Done done);
    ~gui_DefModDataSrcTypeBox_c() override;

    int Event(const tk_Event& ev) override;
    UIConv_ErrorLine_c* ErrorLine() { return &errLine_; }
    bool Save();

private:
    bool edit_;
    dm_volumeTypeDef base_{};      // edit: the type as read; its program's variable parts are below
    std::string command_;          // the program's command text (targets other than a path)
    std::vector<rc_nodeID> nodes_; // the program's node list
    gui_EnvVarList vars_;          // the program's environment variables
    QString loadedExe_;            // the program file as shown when the box opened
    Done done_;
    UIConv_ErrorLine_c errLine_;
};
