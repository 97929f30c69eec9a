/*
 * Holds the shared pieces of the rule and script editors: the syntax report window, the text edit
 * wrapper with file import, export and syntax checks, the save-as box, and the common base that
 * rule editors build on. The edit wrapper owns the report window it opens. It closes that window
 * when a check finds nothing to show, or when the wrapper is destroyed. A click in the report
 * moves the editor to the line the report names. The common base remembers the saved name, text
 * and triggers of a rule. Saving goes to the derived DoSave; a rule not yet in the domain goes
 * through the save-as box, whose OK calls back into CommonBase_SaveAsOK.
 */
#include "gui_defModRule_Common.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextBlock>

#include <cstring>

#include "gui_connect.h"
#include "gui_datachange.h"
#include "gui_ruleCodeEdit.h"
#include "gui_uiconv_error.h"
#include "gui_uiconv_validate.h"
#include "gui_zem_conven.h"
#include "gui_zem_lists.h"
#include "mm.h"
#include "rm.h"
#include "tk_services.h"

static const char* const zem_unit = "gui_defModRule_Common";

namespace {
// These tags go to the file selection box, which hands them back in NotifyParentOfUserAction to
// tell import from export.
enum { kImport = 1, kExport = 2 };
// The longest file name that import or export accepts.
constexpr int kMaxPath = 256;
constexpr int kSaveAsOK = 27101;

QByteArray utf8(const QString& s) {
    return s.toUtf8();
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Syntax error window

gui_ruleSyntaxErrorBox_c::gui_ruleSyntaxErrorBox_c(gui_defModRule_CoreEditWin_c* editor)
    : tk_Window(QStringLiteral("BID_RULEDEFMOD_SYN_ERR")), editor_(editor) {
    // A click on a report line, or moving to it with the keys, takes the editor there.
    if (auto* text = Field<QPlainTextEdit>("FID_TEXT_RULEDEFMOD_SYN_ERR")) {
        // Kept so that eventFilter can recognise this field's viewport.
        text_ = text;
        // Mouse events on a QPlainTextEdit arrive at its viewport, so the filter is installed
        // there rather than on the field.
        text->viewport()->installEventFilter(this);
        // Moving with the keys jumps as well. A cursor with a selection does not, so dragging over
        // the report leaves the editor where it is.
        QObject::connect(text, &QPlainTextEdit::cursorPositionChanged, this, [this, text] {
            if (!text->textCursor().hasSelection()) JumpFromReportLine(text->textCursor().blockNumber());
        });
    }
}

gui_ruleSyntaxErrorBox_c::~gui_ruleSyntaxErrorBox_c() = default;

void gui_ruleSyntaxErrorBox_c::Init(const QString& title, const QString& report) {
    SetTitle(title);
    if (auto* text =
            qobject_cast<QPlainTextEdit*>(FindField(QStringLiteral("FID_TEXT_RULEDEFMOD_SYN_ERR")))) {
        // Blocks cursorPositionChanged while the report is replaced, so filling it does not jump
        // the editor to the report's first line.
        QSignalBlocker quiet(text);
        text->setPlainText(report);
    }
}

QString gui_ruleSyntaxErrorBox_c::Report() const {
    return FieldText(QStringLiteral("FID_TEXT_RULEDEFMOD_SYN_ERR"));
}

int gui_ruleSyntaxErrorBox_c::LineNamedBy(const QString& reportLine) {
    static const QRegularExpression re(QStringLiteral("\\bline (\\d+)\\b"));
    auto m = re.match(reportLine);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// A block number of the report equals the index of the same line after splitting on '\n'. A block
// outside the list, or an editor that is gone, does nothing.
void gui_ruleSyntaxErrorBox_c::JumpFromReportLine(int reportLine) {
    const QStringList lines = Report().split(QLatin1Char('\n'));
    if (reportLine < 0 || reportLine >= lines.size() || !editor_) return;
    // Focus and raising happen only when the report line names a line that exists in the text.
    if (int n = LineNamedBy(lines[reportLine]); n > 0 && editor_->GotoLine(n)) {
        if (editor_->Field()) editor_->Field()->setFocus();
        if (editor_->Owner() && editor_->Owner()->Root()) editor_->Owner()->Root()->raise();
    }
}

// Also handles a click on the line the cursor is already on, which produces no
// cursorPositionChanged. The event is always passed on.
bool gui_ruleSyntaxErrorBox_c::eventFilter(QObject* watched, QEvent* e) {
    if (text_ && watched == text_->viewport() && e->type() == QEvent::MouseButtonRelease &&
        !text_->textCursor().hasSelection())
        JumpFromReportLine(text_->textCursor().blockNumber());
    return tk_Window::eventFilter(watched, e);
}

int gui_ruleSyntaxErrorBox_c::Event(const tk_Event& ev) {
    // A close from the window manager closes the box through Close, like the other windows.
    if (ev.code == tk_EV_CLOSED) {
        Close();
        return 0;
    }
    return tk_Window::Event(ev);
}

// ---------------------------------------------------------------------------------------------
// Text editing window

gui_defModRule_CoreEditWin_c::gui_defModRule_CoreEditWin_c(tk_Window* owner, const char* fieldName,
                                                           UIConv_ErrorLine_c* line)
    : owner_(owner), line_(line), field_(GUI_InstallCodeEditor(owner, fieldName)), buffer_(field_) {}

gui_defModRule_CoreEditWin_c::~gui_defModRule_CoreEditWin_c() {
    // Closes the report window this wrapper opened, so it does not outlive the text it points
    // into.
    CloseErrorBox();
}

void gui_defModRule_CoreEditWin_c::SetText(const QString& text) {
    buffer_.SetText(text);
    // Loading text clears the undo history, so undo cannot reach past the loaded text.
    if (field_) field_->document()->clearUndoRedoStacks();
}

QString gui_defModRule_CoreEditWin_c::GetText() const {
    return buffer_.Text();
}

bool gui_defModRule_CoreEditWin_c::GotoLine(int line) {
    return buffer_.GotoLineNum(line);
}

void gui_defModRule_CoreEditWin_c::ImportText(bool again, const QString& title) {
    // With again set, the last imported file is read once more without asking. If there is none,
    // an info message is shown and the dialog opens instead.
    if (again && !importFile_.isEmpty()) {
        ReadFile(importFile_);
        return;
    }
    if (again) line_->DisplayInfo("No file has been previously imported, opening Import box...");
    // The box reports the chosen name through NotifyParentOfUserAction with the kImport tag.
    UIConv_FileSelectionBox_c box(owner_, this, kImport, UIConv_FileSelectionBox_c::ForReading, title);
    box.Run();
}

void gui_defModRule_CoreEditWin_c::ExportText(bool again, const QString& title) {
    if (again && !exportFile_.isEmpty()) {
        WriteFile(exportFile_);
        return;
    }
    if (again) line_->DisplayInfo("No file has been previously exported, opening Export box...");
    UIConv_FileSelectionBox_c box(owner_, this, kExport, UIConv_FileSelectionBox_c::ForWriting, title);
    box.Run();
}

void gui_defModRule_CoreEditWin_c::NotifyParentOfUserAction(int type, const QString& filename) {
    // An overlong name is refused before it is remembered, so the previous name stays in use for
    // the next "again".
    if (filename.size() > kMaxPath) {
        line_->DisplayError("File name is longer than %d characters.", kMaxPath);
        return;
    }
    if (type == kImport) {
        importFile_ = filename;
        ReadFile(filename);
    } else {
        exportFile_ = filename;
        WriteFile(filename);
    }
}

bool gui_defModRule_CoreEditWin_c::ReadFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        line_->DisplayError("Unable to open file \"%s\"", utf8(path).constData());
        return false;
    }
    // A file whose size cannot be read, or a non-empty sequential device such as a pipe, is
    // refused as an internal error.
    if (f.size() < 0 || (f.size() > 0 && f.isSequential())) {
        UICONV_INTERNAL_ERROR("gui_defModRule_CoreEditWin_c:Pvt_ReadTextFile fseek failed.");
        return false;
    }
    const QByteArray data = f.readAll();
    // A read error gets the same message as a failed open.
    if (f.error() != QFileDevice::NoError) {
        line_->DisplayError("Unable to open file \"%s\"", utf8(path).constData());
        return false;
    }
    // The editor holds the text as it will be saved: line feeds only. The undo history keeps the
    // text that was replaced.
    const QString text = QString::fromStdString(GUI_CanonicalNewlines(data.constData()));
    if (field_) {
        QTextCursor c(field_->document());
        c.select(QTextCursor::Document);
        c.insertText(text);
    }
    // After an import the cursor moves to the first line.
    GotoLine(1);
    line_->DisplayInfo("Text was imported from \"%s\".", utf8(path).constData());
    return true;
}

bool gui_defModRule_CoreEditWin_c::WriteFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        line_->DisplayError("Unable to open file \"%s\"", utf8(path).constData());
        return false;
    }
    // Exported text is written with line feeds only, in the same form as the text that is saved.
    const std::string text = GUI_CanonicalNewlines(utf8(GetText()).constData());
    // A short write or a failed flush is reported, and false tells the caller that nothing usable
    // was exported.
    if (f.write(text.data(), qint64(text.size())) != qint64(text.size()) || !f.flush()) {
        line_->DisplayError("Unable to open file \"%s\"", utf8(path).constData());
        return false;
    }
    line_->DisplayInfo("Text was exported to \"%s\".", utf8(path).constData());
    return true;
}

// Returns the classified report: errors, warnings or clean. A failed verify call also returns 0,
// and checkFailed_ then tells it apart from a clean result.
int gui_defModRule_CoreEditWin_c::CheckSyntax(const char* ruleName, bool wholeRule, bool showWarnings) {
    const std::string text = GUI_CanonicalNewlines(utf8(GetText()).constData());
    // A null or empty name is checked as "New_Rule".
    const char* name = ruleName && *ruleName ? ruleName : "New_Rule";
    rc_ruleID id{};
    snprintf(id.name, sizeof id.name, "%s", name);
    char* report = nullptr;
    zemError err;
    UIConv_WaitCursor_Set(owner_);
    const int rc = rum_VerifyRule(&id, 0, nullptr, text.c_str(), wholeRule ? 1 : 2, &report, &err);
    UIConv_WaitCursor_Clear(owner_);
    // Set on every check, so LastCheckFailed always describes the latest one.
    checkFailed_ = rc != 0;
    if (rc != 0) {
        if (!GUI_InterceptSpecialZEMErrors(&err, line_)) GUI_ZEM_ERROR(&err);
        return 0;
    }
    const GUI_VerifyResult result = GUI_ClassifyVerifyReport(report);
    QString title;
    if (result == GUI_VERIFY_ERRORS)
        title = QStringLiteral("Syntax Errors for \"%1\"").arg(QString::fromUtf8(name));
    else if (result == GUI_VERIFY_WARNINGS)
        title = QStringLiteral("Syntax Warnings for \"%1\"").arg(QString::fromUtf8(name));
    // A report with errors is always shown; one with only warnings is shown only when showWarnings
    // is set. Otherwise any old report window is closed so that no stale report stays up.
    if (result == GUI_VERIFY_ERRORS || (result == GUI_VERIFY_WARNINGS && showWarnings)) {
        // The report window is reused while it is still open; the QPointer is null once it is
        // gone.
        if (!errorBox_) errorBox_ = new gui_ruleSyntaxErrorBox_c(this);
        errorBox_->Init(title, QString::fromStdString(GUI_CanonicalNewlines(report)));
        errorBox_->Show();
    } else {
        CloseErrorBox();
    }
    // The report may be null, so it is freed only when present, and only after its text has been
    // copied.
    if (report) rc_free(report);
    return result;
}

void gui_defModRule_CoreEditWin_c::CloseErrorBox() {
    if (errorBox_) errorBox_->Close();
    // The pointer is dropped even if Close has not destroyed the window yet, so the next check
    // builds a new one.
    errorBox_.clear();
}

// ---------------------------------------------------------------------------------------------
// Save-as box

gui_defModRule_CommonSaveAsBox_c::gui_defModRule_CommonSaveAsBox_c(gui_defModRule_Common_c* base)
    : tk_Window(QStringLiteral("BID_RULEDEFMOD_COMM_SAVEAS")), base_(base) {
    GetField("FID_NAME_TLINE_RULEDEF_SAVEAS");
    GetField("FID_DESC_TLINE_RULEDEF_SAVEAS");
    UIConv_OpenWindowCountInc();
}

gui_defModRule_CommonSaveAsBox_c::~gui_defModRule_CommonSaveAsBox_c() {
    UIConv_OpenWindowCountDec();
}

void gui_defModRule_CommonSaveAsBox_c::Init(const QString& name, const QString& description) {
    SetFieldText(QStringLiteral("FID_NAME_TLINE_RULEDEF_SAVEAS"), name);
    SetFieldText(QStringLiteral("FID_DESC_TLINE_RULEDEF_SAVEAS"), description);
}

int gui_defModRule_CommonSaveAsBox_c::Event(const tk_Event& ev) {
    if (ev.code == kSaveAsOK) {
        // The box closes only when the save succeeded. Otherwise the base's error line holds the
        // reason and the box stays open for another try.
        if (base_ &&
            base_->CommonBase_SaveAsOK(FieldText(QStringLiteral("FID_NAME_TLINE_RULEDEF_SAVEAS")).trimmed(),
                                       FieldText(QStringLiteral("FID_DESC_TLINE_RULEDEF_SAVEAS"))))
            Close();
        return 0;
    }
    return tk_Window::Event(ev);
}

// ---------------------------------------------------------------------------------------------
// Common base

gui_defModRule_Common_c::gui_defModRule_Common_c(tk_Window* self, UIConv_ErrorLine_c* line)
    : self_(self), line_(line) {}

gui_defModRule_Common_c::~gui_defModRule_Common_c() {
    // Closes the save-as box together with the editor it belongs to.
    if (saveAs_) saveAs_->Close();
}

void gui_defModRule_Common_c::CommonBase_Init(int baseState, bool isAvailRule) {
    baseState_ = baseState;
    isAvail_ = isAvailRule;
}

void gui_defModRule_Common_c::CommonBase_SetBaseStateRuleData(const std::string& name,
                                                              const std::string& text,
                                                              const std::vector<std::string>& triggers) {
    baseName_ = name;
    baseText_ = text;
    baseTriggers_ = triggers;
}

bool gui_defModRule_Common_c::CommonBase_GetBaseStateRuleData(std::string* name, std::string* text,
                                                              std::vector<std::string>* triggers) {
    // Only a rule that has been saved has base data. Other states are an internal error and leave
    // the outputs untouched.
    if (baseState_ != BaseState_Modify) {
        UICONV_INTERNAL_ERROR("CommonBase_GetBaseStateRuleData: not MODIFY type");
        return false;
    }
    if (name) *name = baseName_;
    if (text) *text = baseText_;
    if (triggers) *triggers = baseTriggers_;
    return true;
}

bool gui_defModRule_Common_c::CommonBase_BaseStateRuleTextHasDiffs(const std::string& text) const {
    // Differences only in line endings do not count as changes.
    return GUI_CanonicalNewlines(text.c_str()) != GUI_CanonicalNewlines(baseText_.c_str());
}

bool gui_defModRule_Common_c::CommonBase_BaseStateRuleTrigHasDiffs(
    const std::vector<std::string>& triggers) const {
    // The comparison is by order, so the same triggers in a different order count as a change.
    return triggers != baseTriggers_;
}

const std::vector<GUI_RuleVar>& gui_defModRule_Common_c::CommonBase_GetTracePersistentVars() {
    return GUI_RuleTraceVarDefaults();
}

bool gui_defModRule_Common_c::CommonBase_Save(bool ask) {
    // A rule not yet in the domain has no name to save under, so the save-as box opens. False is
    // returned because any save happens later, from that box.
    if (baseState_ == BaseState_Define) {
        CommonBase_SaveAs();
        return false; // saved (or not) from the save-as box
    }
    if (!CommonDerived_ValidateFields()) return false;
    // Saves under the remembered base name with the current description.
    return CommonDerived_DoSave(baseName_.c_str(), utf8(CommonDerived_Description()).constData(), true, ask);
}

void gui_defModRule_Common_c::CommonBase_SaveAs() {
    if (!saveAs_) saveAs_ = new gui_defModRule_CommonSaveAsBox_c(this);
    saveAs_->Init(QString::fromStdString(baseName_), CommonDerived_Description());
    saveAs_->Show();
}

// Checks the name, its length for avail rules, the description, that the name is unused, and then
// the derived fields, stopping at the first failure. Only then does it create the rule.
bool gui_defModRule_Common_c::CommonBase_SaveAsOK(const QString& nameText, const QString& descText) {
    const QByteArray name = utf8(nameText), desc = utf8(descText);
    if (name.isEmpty()) {
        line_->DisplayError("Can not save, rule name is missing.");
        return false;
    }
    if (!GUI_ValidateObjectName(line_, name.constData())) return false;
    // Avail rules have a 16-byte limit on the UTF-8 name, so "web_servers_disk_a" (18 bytes) is
    // refused.
    if (isAvail_ && name.size() > 16) {
        char buf[160];
        snprintf(buf, sizeof buf, "Name \"%s\" longer than %d characters", name.constData(), 16);
        line_->DisplayError(buf);
        return false;
    }
    if (!GUI_ValidateDescription(line_, desc.constData())) return false;
    // Any existing rule or resource group of that name blocks the save, even the one being edited,
    // because save-as always creates.
    if (GUI_RuleDefExists(name.constData())) {
        line_->DisplayError("A Rule or Resource Group by this name already exists.");
        return false;
    }
    if (!CommonDerived_ValidateFields()) return false;
    description_ = descText;
    return CommonDerived_DoSave(name.constData(), desc.constData(), false, false);
}

void gui_defModRule_Common_c::CommonBase_ToggleRuleEnableDisable(bool enable) {
    // Enabling or disabling needs the rule to exist in the domain.
    if (baseState_ != BaseState_Modify) {
        line_->DisplayError("Can not %s rule, rule has not been saved to domain yet.",
                            enable ? "enable" : "disable");
        return;
    }
    // Only enabling offers to save. Cancel, or a save that fails, leaves the rule as it is.
    if (enable && CommonDerived_DataHasChanged()) {
        const GUI_SaveAnswer a = Ask("Confirm Saving Changes",
                                     "You have made unsaved changes to this rule, do you\n"
                                     "want to save them before the rule is enabled?",
                                     true);
        if (a == GUI_SaveAnswer::Cancel) return;
        if (a == GUI_SaveAnswer::Yes && !CommonBase_Save(false)) return;
    }
    rum_ruleID id{};
    snprintf(id.name, sizeof id.name, "%s", baseName_.c_str());
    UIConv_WaitCursor_Set(self_);
    GUI_EnableDisableRuleWrapper(line_, &id, enable);
    UIConv_WaitCursor_Clear(self_);
}

bool gui_defModRule_Common_c::CommonBase_HandleWindowClose() {
    if (!CommonDerived_DataHasChanged()) return true;
    // A rule never saved cannot be saved from here; the question is only whether to discard it.
    if (baseState_ == BaseState_Define) {
        return Ask("Confirmation box",
                   "You are about to close without saving your work.\nDo you want to close anyway?.",
                   false) == GUI_SaveAnswer::Yes;
    }
    const GUI_SaveAnswer a =
        Ask("Confirm Losing Data",
            "You are about to lose unsaved changes.\nSave changes before closing window?", true);
    // No closes without saving, Cancel keeps the window open, and Yes closes only if the save
    // succeeds.
    if (a == GUI_SaveAnswer::No) return true;
    if (a == GUI_SaveAnswer::Cancel) return false;
    return CommonBase_Save(false);
}

bool gui_defModRule_Common_c::CommonBase_InDoSave_ModifyPreProcess(const char* name, bool ask,
                                                                   int32_t ruleType, bool* wasEnabled) {
    // The save steps are delegated to GUI_RuleSaveSequence, which is built on this base for this
    // one step.
    return GUI_RuleSaveSequence(this).ModifyPreProcess(name, ask, ruleType, wasEnabled);
}

void gui_defModRule_Common_c::CommonBase_InDoSave_ModifyPostProcess(
    const char* name, int32_t ruleType, bool wasEnabled, const std::string& text,
    const std::vector<std::string>& triggers) {
    // The base data is updated before post-processing, so later diff checks compare against what
    // was just saved.
    CommonBase_SetBaseStateRuleData(name, text, triggers);
    GUI_RuleSaveSequence(this).ModifyPostProcess(name, ruleType, wasEnabled);
}

void gui_defModRule_Common_c::CommonBase_InDoSave_CreatePostProcess(
    const char* name, int32_t ruleType, const std::string& text, const std::vector<std::string>& triggers) {
    // After a create, the base holds the new rule's name, text and triggers.
    CommonBase_SetBaseStateRuleData(name, text, triggers);
    GUI_RuleSaveSequence(this).CreatePostProcess(name, ruleType);
}

bool gui_defModRule_Common_c::CommonBase_InDoSave_PersistentVars(const char* name,
                                                                 const std::vector<GUI_RuleVar>& vars) {
    return GUI_RuleSaveSequence(this).PersistentVars(name, vars);
}

// Maps the dialog's answer. Without Cancel any other answer, such as closing the dialog, counts as
// No; with Cancel it counts as Cancel.
GUI_SaveAnswer gui_defModRule_Common_c::Ask(const char* title, const std::string& text, bool withCancel) {
    const tk_Answer a =
        tk_Ask(self_, QString::fromUtf8(title), QString::fromStdString(text),
               tk_BTN_YES | tk_BTN_NO | (withCancel ? tk_BTN_CANCEL : 0), tk_MsgKind::Question);
    if (a == tk_Answer::Yes) return GUI_SaveAnswer::Yes;
    if (a == tk_Answer::No) return GUI_SaveAnswer::No;
    return withCancel ? GUI_SaveAnswer::Cancel : GUI_SaveAnswer::No;
}

void gui_defModRule_Common_c::Info(const std::string& text) {
    line_->DisplayInfo(text.c_str());
}

bool gui_defModRule_Common_c::RuleIsEnabled(const char* name, int32_t ruleType) {
    rum_ruleID id{};
    snprintf(id.name, sizeof id.name, "%s", name);
    // A ruleType of 2 builds the summary list with 1, any other type with 0.
    gui_ZEM_ruleSummaryList rules(ruleType == 2 ? 1 : 0);
    return rules.RuleIsEnabled(&id);
}

bool gui_defModRule_Common_c::EnableDisable(const char* name, bool enable) {
    rum_ruleID id{};
    snprintf(id.name, sizeof id.name, "%s", name);
    // True only when the wrapper returns 1.
    return GUI_EnableDisableRuleWrapper(line_, &id, enable) == 1;
}

void gui_defModRule_Common_c::RuleListChanged() {
    gui_g_centralDataChangeNotifier.DomainRuleList_Changed();
}

void gui_defModRule_Common_c::ShowFailure(const zemError& err) {
    // Errors the intercept recognises go to this editor's error line; all others go through
    // GUI_ZEM_ERROR.
    if (!GUI_InterceptSpecialZEMErrors(&err, line_)) GUI_ZEM_ERROR(&err);
}
