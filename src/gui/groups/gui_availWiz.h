// The availability rule wizard: the notebook window in which a resource group is defined or
// modified (its edit page: preferred nodes, failover and notification options, startup and
// shutdown sequences), the boxes that add or modify one sequence object and choose the preferred
// nodes, and the live page that shows the saved group running and drives it.
#pragma once

#include <QPointer>
#include <QString>

#include <memory>
#include <string>
#include <vector>

#include "gui_ard.h"
#include "gui_attr_subord.h"
#include "gui_datachange.h"
#include "gui_defModRule_Common.h"
#include "gui_group_live.h"
#include "gui_group_model.h"
#include "gui_uiconv_combo.h"
#include "gui_uiconv_field.h"
#include "gui_uiconv_list.h"
#include "gui_uiconv_notebook.h"
#include "gui_uiconv_rows.h"
#include "rm_records.h"

class gui_defModRule_AvailWiz_c;
class gui_defModRule_AvailWiz_EditPg_c;
class gui_defModRule_AvailWiz_LivePg_c;
class gui_availWiz_EditPg_AddModObjectBox_c;
class gui_availWiz_EditPg_SelNodesBox_c;

// ---------------------------------------------------------------------------------------------
// Rows

// A row of a sequence list: owns a full copy of its object.
class dynVtList_Button_WithARDObject_c : public UIConv_dynVtList_Button_c {
public:
    dynVtList_Button_WithARDObject_c(const gui_ARDObject& object, gui_ARDSequenceType section, int selCode,
                                     int dblCode);
    const gui_ARDObject& Object() const { return *object_; }
    gui_ARDSequenceType Section() const { return section_; }
    // Replaces the copy and the row's text.
    void SetObject(const gui_ARDObject& object);

private:
    std::unique_ptr<gui_ARDObject> object_;
    gui_ARDSequenceType section_;
};

// The row text: the object's 48-character row (kind and object), then the wait and what happens
// on failure as further columns.
std::string GUI_AvailWizRowText(const gui_ARDObject& object, gui_ARDSequenceType section);

// A row of the live page's object list: the kind and the live summary of the object.
class dynVtList_Button_WithLiveARDSummary_c : public UIConv_dynVtList_Button_c {
public:
    union Summary {
        apm_procSummary proc; // process or service
        ipm_ipSummary ip;
        cam_aliasInfo alias;
        dm_sourceSummary source;
    };
    dynVtList_Button_WithLiveARDSummary_c(const QString& text, ARD_OBJECT_Type kind, const Summary& summary,
                                          const QString& key, const UIConv_StaticBitmap_c* bitmap);
    ARD_OBJECT_Type Kind() const { return kind_; }
    const Summary& Live() const { return summary_; }
    void SetLive(const Summary& s) { summary_ = s; }

private:
    ARD_OBJECT_Type kind_;
    Summary summary_;
};

// ---------------------------------------------------------------------------------------------
// Edit page

class gui_defModRule_AvailWiz_EditPg_c : public UIConv_NoteBookPage_c {
public:
    explicit gui_defModRule_AvailWiz_EditPg_c(gui_defModRule_AvailWiz_c* wizard);
    ~gui_defModRule_AvailWiz_EditPg_c() override;

    int Event(const tk_Event& ev) override;

    // Fills the page from the saved group; false (after its message box) when the descriptor
    // cannot be read.
    bool LoadText(const char* ruleText);
    // The group as the page shows it, and the page from a group.
    GUI_GroupModel Model() const;
    void Fill(const GUI_GroupModel& g);

    // Fields.
    std::vector<std::string> ValidNodes() const; // in order, separator rows included
    void SetValidNodes(const std::vector<std::string>& nodes);
    void UpdateFailbackLabel();
    void UpdateRecipientsActive();
    void SetZoneFieldsShown();
    UIConv_dynVtList_c* NodeList() const { return nodes_.List(); }
    UIConv_dynVtList_c* StartList() const { return start_.List(); }
    UIConv_dynVtList_c* ShutList() const { return shut_.List(); }
    UIConv_dynCombo_c* StartCombo() const { return startCombo_.get(); }
    UIConv_dynCombo_c* ShutCombo() const { return shutCombo_.get(); }
    std::vector<gui_ARDObject> Objects(gui_ARDSequenceType section) const;

    // The descriptor the page would save now.
    std::string DescriptorText() const;
    // Has the operator already accepted a group without nodes (loaded with none, or said so)?
    bool AcceptedNoNodes() const { return acceptedNoNodes_; }

    // Commands.
    void AddObject(gui_ARDSequenceType section);
    void ModifyObject(gui_ARDSequenceType section);
    void DeleteObject(gui_ARDSequenceType section);
    void MoveObject(gui_ARDSequenceType section, bool down);
    void MoveNode(bool down);
    void AddSeparator();
    void DeleteSeparator();
    void SelectNodes();
    // From the object box: stores a new object (row null) or replaces a row's object. A new
    // startup object of the kinds that are taken down again gets its clone at the top of the
    // shutdown list.
    void StoreObject(gui_ARDSequenceType section, const gui_ARDObject& object,
                     dynVtList_Button_WithARDObject_c* row);
    // The first problem with a script name: another script of either list already has it (the
    // row being modified aside); "" when there is none.
    std::string ScriptNameProblem(const char* name, const dynVtList_Button_WithARDObject_c* except) const;
    gui_availWiz_EditPg_AddModObjectBox_c* ObjectBox() const { return objBox_; }
    gui_availWiz_EditPg_SelNodesBox_c* NodesBox() const { return nodesBox_; }
    gui_defModRule_AvailWiz_c* Wizard() const { return wizard_; }

    // The save sequence's hooks.
    bool DataHasChanged() const;
    bool ValidateFields();
    bool DoSave(const char* name, const char* description, bool exists, bool ask);
    void SetBaseText(const std::string& text) { baseText_ = text; }

private:
    UIConv_dynVtList_c* ListOf(gui_ARDSequenceType section) const;
    UIConv_dynCombo_c* ComboOf(gui_ARDSequenceType section) const;
    void FillCombo(UIConv_dynCombo_c* combo);
    bool Checked(const char* field) const;
    void SetChecked(const char* field, bool on);
    void AppendRow(gui_ARDSequenceType section, const gui_ARDObject& object,
                   const UIConv_dynVtList_Button_c* before = nullptr);

    gui_defModRule_AvailWiz_c* wizard_;
    UIConv_dynVtList_RunTime_c nodes_, start_, shut_;
    std::unique_ptr<UIConv_dynCombo_c> startCombo_, shutCombo_;
    QPointer<gui_availWiz_EditPg_AddModObjectBox_c> objBox_;
    QPointer<gui_availWiz_EditPg_SelNodesBox_c> nodesBox_;
    std::string baseText_;
    bool acceptedNoNodes_ = false;
};

// ---------------------------------------------------------------------------------------------
// Add/modify object box: one layout per kind (both script kinds share one).

class gui_availWiz_EditPg_AddModObjectBox_c : public tk_Window, public gui_dataDisplayCallbacksBase_c {
public:
    // row null: add a new object of that kind; else modify the row's object.
    gui_availWiz_EditPg_AddModObjectBox_c(gui_defModRule_AvailWiz_EditPg_c* page, ARD_OBJECT_Type kind,
                                          gui_ARDSequenceType section, dynVtList_Button_WithARDObject_c* row);
    ~gui_availWiz_EditPg_AddModObjectBox_c() override;
    static const char* ResourceFor(ARD_OBJECT_Type kind); // "" for a value that is not a kind

    int Event(const tk_Event& ev) override;
    // A data source defined or changed from "Edit..." is offered at once.
    void DomainDataSourceList_Changed_CB() override;
    // Validates and stores the object; false with the message on the box's error line.
    bool Ok();
    ARD_OBJECT_Type Kind() const { return kind_; }
    gui_ARDSequenceType Section() const { return section_; }
    UIConv_ErrorLine_c* ErrorLine() { return &errLine_; }
    UIConv_dynCombo_c* Combo() const { return combo_.get(); }
    gui_defModRule_CoreEditWin_c* ScriptEditor() const { return script_.get(); }
    // The object as the fields show it.
    gui_ARDObject Collect() const;

private:
    void Fill(const gui_ARDObject& object);
    void FillCombo();
    void UpdateParamsAndWait();
    void UpdateDataSourceChecks();
    QString Suffix() const;
    QString F(const char* base) const; // base + "_WIZ_AM_" + suffix

    gui_defModRule_AvailWiz_EditPg_c* page_;
    ARD_OBJECT_Type kind_;
    gui_ARDSequenceType section_;
    dynVtList_Button_WithARDObject_c* row_;
    UIConv_ErrorLine_c errLine_;
    std::unique_ptr<UIConv_dynCombo_c> combo_;
    std::unique_ptr<UIConv_Radio_c> paramsRadio_, failRadio_;
    std::unique_ptr<gui_defModRule_CoreEditWin_c> script_;
    bool filled_ = false;
};

// The preferred nodes: the domain's nodes on one side, the valid nodes in order on the other.
class gui_availWiz_EditPg_SelNodesBox_c : public tk_Window {
public:
    explicit gui_availWiz_EditPg_SelNodesBox_c(gui_defModRule_AvailWiz_EditPg_c* page);
    ~gui_availWiz_EditPg_SelNodesBox_c() override;
    int Event(const tk_Event& ev) override;
    void Fill(const std::vector<std::string>& valid);
    UIConv_dynVtList_c* AvailList() const { return avail_.List(); }
    UIConv_dynVtList_c* ValidList() const { return valid_.List(); }
    UIConv_ErrorLine_c* ErrorLine() { return &errLine_; }

private:
    void Move(bool toValid);
    gui_defModRule_AvailWiz_EditPg_c* page_;
    UIConv_ErrorLine_c errLine_;
    UIConv_dynVtList_RunTime_c avail_, valid_;
};

// ---------------------------------------------------------------------------------------------
// Live page

class gui_defModRule_AvailWiz_LivePg_c : public UIConv_NoteBookPage_c, public gui_dataDisplayCallbacksBase_c {
public:
    explicit gui_defModRule_AvailWiz_LivePg_c(gui_defModRule_AvailWiz_c* wizard);
    ~gui_defModRule_AvailWiz_LivePg_c() override;

    int Event(const tk_Event& ev) override;
    void PageGotSelection() override;

    // Reads the saved group again and rebuilds both lists and the group's state.
    void Refresh();
    // Refresh while the page is the one shown (it refreshes when chosen).
    void RefreshIfShown();
    void SetActive(bool active);
    UIConv_dynVtList_c* NodeList() const { return nodes_.List(); }
    UIConv_dynVtList_c* ObjectList() const { return objs_.List(); }
    const rum_ruleSummary& Group() const { return group_; }
    bool HaveGroup() const { return haveGroup_; }

    // Operations.
    void BringOnline();
    void TakeOffline();
    void MoveGroup();
    // Opens the relocation preview for the selected node: bringing the group on-line there, or
    // moving it there when it runs.
    void PreviewGroup();
    void SetMonitoring(bool on);
    void SetTracing(bool on);

    // Notices.
    void NotifyAllDisplays_CB() override;
    void NodeRTStatus_Changed_CB(nm_nodeSummary* node) override;
    void ProcRTStatus_Changed_CB(apm_procSummary* proc) override;
    void IPAddrRTStatus_Changed_CB(ipm_ipSummary* ip) override;
    void AliasRTStatus_Changed_CB(cam_aliasInfo* alias) override;
    void DataSourceRTStatus_Changed_CB(dm_sourceSummary* source, dm_nodeRT* nodeRT) override;
    void RuleRTStatus_Changed_CB(rum_ruleSummary* rule) override;

private:
    bool FetchGroup();
    void ShowGroupState();
    GUI_GroupLiveState LiveState();
    // The operation's checks and question; false (after the message) when it does not go on.
    bool Allowed(GUI_GroupLiveOp op, const char* node = nullptr, bool nodeActive = true);
    std::string SelectedNode() const; // "" when no usable node row is selected
    void SetNodeRow(const nm_nodeSummary& node);
    void UpdateObjectRow(const QString& key, const QString& text, const UIConv_StaticBitmap_c* bitmap,
                         const dynVtList_Button_WithLiveARDSummary_c::Summary& live);
    void ShowFailure(const zemError& err, GUI_GroupLiveOp op);
    void AddLiveObject(const gui_ARDObject& object);

    gui_defModRule_AvailWiz_c* wizard_;
    UIConv_dynVtList_RunTime_c nodes_, objs_;
    rum_ruleSummary group_{};
    bool haveGroup_ = false;
    bool active_ = false;
    bool allNodes_ = false;
    bool traceKnown_ = false;
};

// ---------------------------------------------------------------------------------------------
// The window

class gui_defModRule_AvailWiz_c : public UIConv_NoteBookWin_c,
                                  public gui_defModRule_Common_c,
                                  public gui_dataDisplayCallbacksBase_c {
public:
    // Define: a new window for a new group.
    static gui_defModRule_AvailWiz_c* ExternalOpen();
    // Modify: the window of that group (raised when it is open already), on the live page when
    // asked; null when the group could not be read (the failure is shown on line, or in the
    // descriptor's message boxes).
    static gui_defModRule_AvailWiz_c* ExternalOpen(const char* ruleName, bool showLivePage,
                                                   UIConv_ErrorLine_c* line);
    // Either form by base state (0 define, 1 modify).
    static gui_defModRule_AvailWiz_c* ExternalOpen(int baseState, const char* ruleName, bool showLivePage,
                                                   UIConv_ErrorLine_c* line);

    // The open wizards of existing groups, keyed by rule name.
    static gui_defModRule_AvailWiz_c* already_created(const char* ruleName);
    static void add_name_to_list(const char* ruleName, gui_defModRule_AvailWiz_c* wizard);
    static void remove_name_from_list(gui_defModRule_AvailWiz_c* wizard);
    static void update_names(const char* oldName, const char* newName);
    static int OpenCount();
    // The main window's New, Edit and double-click commands.
    static void RegisterOpeners();

    ~gui_defModRule_AvailWiz_c() override;
    int Event(const tk_Event& ev) override;
    void RuleRTStatus_Changed_CB(rum_ruleSummary* summary) override;

    UIConv_ErrorLine_c* ErrorLine() { return &errLine_; }
    gui_defModRule_AvailWiz_EditPg_c* EditPage() const { return edit_.get(); }
    gui_defModRule_AvailWiz_LivePg_c* LivePage() const { return live_.get(); }
    std::string RuleName() const { return CommonBase_BaseName(); }
    // The name the agent checks scripts under: the group's, or "" while it has none.
    std::string CheckName() const { return Saved() ? RuleName() : std::string(); }
    bool Saved() const { return CommonBase_BaseState() == BaseState_Modify; }
    void UpdateTitleAndMenus();
    void OpenAttributes();
    gui_Attr_SubordBox_c* AttributesBox() const { return attrBox_; }
    const gui_AttrList& Attributes() const { return attrs_; }
    // What the page switch asks when the edit page has unsaved changes; true to go on.
    bool ConfirmLiveWithChanges();

protected:
    bool CommonDerived_DataHasChanged() override;
    bool CommonDerived_ValidateFields() override;
    bool CommonDerived_DoSave(const char* name, const char* description, bool exists, bool ask) override;

private:
    gui_defModRule_AvailWiz_c();
    bool Load(const char* ruleName, UIConv_ErrorLine_c* line);
    void SetEnableMenu(bool enabled, bool known);
    friend class gui_defModRule_AvailWiz_EditPg_c;

    UIConv_ErrorLine_c errLine_;
    std::unique_ptr<gui_defModRule_AvailWiz_EditPg_c> edit_;
    std::unique_ptr<gui_defModRule_AvailWiz_LivePg_c> live_;
    QPointer<gui_Attr_SubordBox_c> attrBox_;
    gui_AttrList attrs_;   // kept by the window until the group is first saved
    rum_ruleDef loaded_{}; // the agent's fields of the last loaded definition
    bool saving_ = false;  // a save runs (it may wait with the event loop running)
};
