/*
 * Holds the two definition dialogs of the storage family: one for a data source and one for a data
 * source type, plus the per-type field table and the remote-mirror variable defaults they use. The
 * source dialog fills its type combo from a volume type summary list. Its labels follow the
 * selected type through GUI_DSTypeFieldsFor. On OK it validates every field in turn and builds a
 * dm_sourceDef on top of the definition it was opened with, then creates or modifies it. The type
 * dialog is opened from the source dialog, saves through its own wrappers, and hands the saved
 * name back through its done callback so the source dialog can rebuild its combo and select that
 * type.
 */
#include "gui_dataSourceDefine.h"

#include <QLineEdit>
#include <QRegularExpression>

#include <cstring>

#include "gui_defmod_open.h"
#include "gui_rgConsole.h"
#include "gui_sharedDiskConsole.h"
#include "gui_uiconv_error.h"
#include "gui_uiconv_rows.h"
#include "gui_uiconv_validate.h"
#include "gui_zem_lists.h"
#include "mm.h"
#include "rc_password.h"
#include "tk_services.h"
#include "tk_widgets.h"

// Unit name for the error macros used in this file, such as UICONV_INTERNAL_ERROR.
static const char* const zem_unit = "gui_dataSourceDefine";

namespace {

// Event codes that the dialogs' layouts post. kScopeAll, kScopeList and kEditNodes are also handed
// to the node scope fields, and kTypeOk belongs to the type dialog.
enum : int {
    kTypeChanged = 24951,
    kTypeNew = 24952,
    kTypeEdit = 24953,
    kTypeDelete = 24954,
    kScopeAll = 24955,
    kScopeList = 24956,
    kEditNodes = 24957,
    kEnvVars = 24958,
    kSharedDisks = 24959,
    kOk = 24960,
    kTypeOk = 24970,
};

// Defaults of a new source's figures (seconds).
constexpr int kDefaultInterval = 60;
// Shown in a new source's Attach Timeout field. Like the other defaults, the user can change it
// before saving.
constexpr int kDefaultAttachTimeout = 300;
constexpr int kDefaultDetachTimeout = 300;

// The six values of a definition.
enum : int {
    // Indexes into dm_sourceDef::values. The constructor reads the slots and Save writes them
    // through these names, so a slot's meaning must not change between the two.
    kValMax = 0,
    kValInterval = 1,
    kValAttachTimeout = 2,
    kValDetachTimeout = 3,
    // Written only for remote mirror types; Save stores 0 here for every other type.
    kValR1 = 4,
    kValR2 = 5
};

// Label shown for the attach field when the selected type has no attach label. The field is also
// disabled then.
const char* const kUnused = "<Unused>";

// Reads a fixed-size char array that may fill every byte with no terminator, so strnlen is bounded
// by n. For example, an 8-byte name "ABCDEFGH" with no NUL still gives 8 characters.
QString text(const char* t, size_t n) {
    return QString::fromUtf8(t, qsizetype(strnlen(t, n)));
}

// Writes UTF-8 into a fixed array through snprintf. Longer text is cut at N-1 bytes and the result
// always ends in NUL.
template <size_t N> void copy(char (&dst)[N], const QString& s) {
    snprintf(dst, N, "%s", s.toUtf8().constData());
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The fields of each type

const GUI_DSTypeFields& GUI_DSTypeFieldsFor(const QString& type) {
    // One type's field setup, shared by up to three type names. Names left out of an initializer
    // are null, which is why the lookup below tests n.
    struct Entry {
        const char* names[3];
        GUI_DSTypeFields f;
    };
    // Types not named here get kOther. The flag in the ARRAY_RDF entry is the remoteMirror switch:
    // it enables the RDF group and makes the SID, user and password fields required in Save.
    static const Entry kTypes[] = {
        {{"NT_Shared_Disk"},
         {"Disk's Drive Letter", "Disk's drive letter must be specified.", nullptr, nullptr, false}},
        {{"NT_Network_Share"},
         {"UNC of Share", "UNC of share must be specified.", "Unused Drive Letter",
          "Unused drive letter must be specified.", false}},
        {{"UX_File_System"},
         {"FS Table File Entry", nullptr, "Mount Point", "File system mount point must be specified.",
          false}},
        // Volume managers and replicated groups: a mount point where the volume is mounted, when
        // there is one.
        {{"SUN_VxVM"}, {"Disk Group", "Disk Group must be specified.", "Mount Point", nullptr, false}},
        {{"SUN_SDS"}, {"Disk Set", "Disk Set must be specified.", "Mount Point", nullptr, false}},
        {{"HP_LVM", "AIX_LVM"},
         {"Volume Group", "Volume Group must be specified.", "Mount Point", nullptr, false}},
        {{"ZR_PrimToPrim", "ZR_PrimToSec", "ZR_SwitchPrim"},
         {"Logical Group", "Logical Group must be specified.", "Mount Point", nullptr, false}},
        {{"ARRAY_RDF"}, {"Device Group", "Device Group must be specified.", nullptr, nullptr, true}},
    };
    // Fallback for unknown types and for an empty selection, so Relabel and Save always have
    // labels and required-field messages to work with.
    static const GUI_DSTypeFields kOther{"Resource to Attach", "Resource to attach must be specified.",
                                         "Attach Point", "Attach point must be specified.", false};
    // Linear match on the UTF-8 bytes, case-sensitive. For example, "AIX_LVM" finds the second
    // name of the LVM entry and returns the Volume Group setup, while "aix_lvm" falls through to
    // kOther.
    const QByteArray t = type.toUtf8();
    for (const Entry& e : kTypes)
        for (const char* n : e.names)
            if (n && t == n) return e.f;
    return kOther;
}

// The variables a remotely mirrored source starts with. ARRAY_DB starts with an empty value.
gui_EnvVarList GUI_DSRemoteMirrorDefaults() {
    return {GUI_MakeEnvVar(QStringLiteral("LOCK_TIMEOUT_SEC"), QStringLiteral("60")),
            GUI_MakeEnvVar(QStringLiteral("MAX_SYNC_TIME_MIN"), QStringLiteral("600")),
            GUI_MakeEnvVar(QStringLiteral("R1_EARLY_ATTACH"), QStringLiteral("DISABLED")),
            GUI_MakeEnvVar(QStringLiteral("R2_EARLY_ATTACH"), QStringLiteral("DISABLED")),
            GUI_MakeEnvVar(QStringLiteral("UNATTENDED_START"), QStringLiteral("DISABLED")),
            GUI_MakeEnvVar(QStringLiteral("ARRAY_DB"), QString())};
}

// Adds the defaults only to a list that does not yet have R1_EARLY_ATTACH. It returns false with
// vars unchanged in that case. Otherwise it appends each default whose name is missing and keeps
// existing values. For example, a list holding only LOCK_TIMEOUT_SEC=30 gains the other five
// defaults and keeps 30.
bool GUI_DSAddRemoteMirrorDefaults(gui_EnvVarList& vars) {
    // Exact, case-sensitive name comparison over the list as it stands, so a default appended
    // earlier in this loop also counts.
    auto has = [&vars](const char* name) {
        for (const rc_envVarEntry& e : vars)
            if (strcmp(e.name, name) == 0) return true;
        return false;
    };
    if (has("R1_EARLY_ATTACH")) return false;
    for (const rc_envVarEntry& d : GUI_DSRemoteMirrorDefaults())
        if (!has(d.name)) vars.push_back(d);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Data source dialog

gui_DefModBoxInstPair_c& gui_DefModDataSourceBox_c::Pair() {
    // A function-local static: one pair shared by every data source dialog. It remembers the open
    // box for each defModType so that GUI_OpenDefModBox can find it.
    static gui_DefModBoxInstPair_c pair;
    return pair;
}

// Gives GUI_OpenDefModBox a reader, which fetches the definition by name and reports failures to
// line, and a maker that builds the box from that definition. A null source reads an empty name.
gui_DefModDataSourceBox_c* gui_DefModDataSourceBox_c::ExternalOpen(int defModType, const char* source,
                                                                   UIConv_ErrorLine_c* line) {
    return GUI_OpenDefModBox<gui_DefModDataSourceBox_c, dm_sourceDef>(
        Pair(), defModType,
        [&](dm_sourceDef** def) {
            // Zero-filled first, so a short name leaves the rest of the id cleared.
            dm_sourceID id{};
            snprintf(id.name, sizeof id.name, "%s", source ? source : "");
            return GUI_GetDataSourceDefWrapper(line, &id, def);
        },
        [&](const dm_sourceDef* def) { return new gui_DefModDataSourceBox_c(defModType, def); });
}

// Registers itself in Pair under its type and subscribes to central data change notices. It then
// builds the error line, the type combo and the node scope fields before any field is filled,
// because Relabel and SelectVolumeTypeInCombo depend on them.
gui_DefModDataSourceBox_c::gui_DefModDataSourceBox_c(int defModType, const dm_sourceDef* def)
    : tk_Window(QStringLiteral("BID_DSDEFMOD")), type_(defModType) {
    Pair().SetPointer(type_, this);
    UIConv_OpenWindowCountInc();
    gui_g_centralDataChangeNotifier.AddContainerDisplayCB_s(this);
    errLine_ = UIConv_ErrorLine_c(this, "FID_ERRLINE_DSDEFMOD");
    types_ = std::make_unique<UIConv_dynCombo_c>(this, "FID_TYPE_COMBO_DSDEFMOD");
    scope_ = std::make_unique<gui_NodeScope_SuperFields_c>(
        this, "FID_SCOPE_RADIO_DSDEFMOD", kScopeAll, kScopeList, "FID_VALIDNODES_VTLIST_DSDEFMOD", &errLine_);
    for (const char* f :
         {"FID_NAME_TEXTLINE_DSDEFMOD", "FID_DESC_TEXTLINE_DSDEFMOD", "FID_RESOURCE_DYNLBL_DSDEFMOD",
          "FID_RESOURCE_TEXTLINE_DSDEFMOD", "FID_ATTACH_DYNLBL_DSDEFMOD", "FID_ATTACH_TEXTLINE_DSDEFMOD",
          "FID_RDF_GROUP_DSDEFMOD", "FID_R1SID_TEXTLINE_DSDEFMOD", "FID_R2SID_TEXTLINE_DSDEFMOD",
          "FID_USER_TEXTLINE_DSDEFMOD", "FID_PASSWD_TEXTLINE_DSDEFMOD", "FID_PASSWD2_TEXTLINE_DSDEFMOD",
          "FID_MAXATTACH_TEXTLINE_DSDEFMOD", "FID_INTERVAL_TEXTLINE_DSDEFMOD",
          "FID_ATTACHTO_TEXTLINE_DSDEFMOD", "FID_DETACHTO_TEXTLINE_DSDEFMOD"})
        GetField(f);
    // Both password fields hide what is typed. A field missing from the layout is skipped.
    for (const char* f : {"FID_PASSWD_TEXTLINE_DSDEFMOD", "FID_PASSWD2_TEXTLINE_DSDEFMOD"})
        if (auto* e = qobject_cast<QLineEdit*>(FindField(QString::fromLatin1(f))))
            e->setEchoMode(QLineEdit::Password);
    // The combo must hold the agent's types before SelectVolumeTypeInCombo can pick the
    // definition's type.
    RebuildTypes();
    if (type_ == DefModType_Modify && def) {
        // base_ keeps every field the dialog does not show, so Save starts from it and changes
        // only what the dialog edits. vars_ gets its own copy of the variables.
        base_ = *def;
        vars_ = GUI_EnvVarListFrom(def->envVars);
        // The variable parts belong to the reply's scope: the copy keeps no pointers.
        base_.envVars = rc_envVar{};
        // Save rebuilds scope, envVars and nodes from the dialog's own storage, so clearing them
        // here loses nothing.
        base_.scope = dm_sourceScope{};
        base_.nodeCount = 0;
        base_.nodes = nullptr;
        const QString name = text(def->source.name, sizeof def->source.name);
        SetFieldText(QStringLiteral("FID_NAME_TEXTLINE_DSDEFMOD"), name);
        // A source's name is its key, so it cannot be changed when modifying.
        tk_SetReadOnly(FindField(QStringLiteral("FID_NAME_TEXTLINE_DSDEFMOD")), true);
        SetFieldText(QStringLiteral("FID_DESC_TEXTLINE_DSDEFMOD"),
                     text(def->description, sizeof def->description));
        SelectVolumeTypeInCombo(text(def->volumeType.name, sizeof def->volumeType.name));
        SetFieldText(QStringLiteral("FID_RESOURCE_TEXTLINE_DSDEFMOD"), text(def->text1, sizeof def->text1));
        SetFieldText(QStringLiteral("FID_ATTACH_TEXTLINE_DSDEFMOD"), text(def->text2, sizeof def->text2));
        SetFieldText(QStringLiteral("FID_USER_TEXTLINE_DSDEFMOD"), text(def->text3, sizeof def->text3));
        // One byte more than the longest password, so the decrypted text always ends in NUL. An
        // empty stored password leaves both fields empty.
        char pw[RC_PW_MAXLEN + 1] = {};
        if (def->password[0]) rc_NewDecryptPW(def->password, pw);
        SetFieldText(QStringLiteral("FID_PASSWD_TEXTLINE_DSDEFMOD"), QString::fromUtf8(pw));
        SetFieldText(QStringLiteral("FID_PASSWD2_TEXTLINE_DSDEFMOD"), QString::fromUtf8(pw));
        // Clears the decrypted text from the local buffer once the fields hold it.
        memset(pw, 0, sizeof pw);
        // Values of 0 or below show as an empty field. For example, a file system source stored
        // with R1 and R2 at 0 shows both SID fields blank.
        auto number = [this](const char* f, int32_t v) {
            SetFieldText(QString::fromLatin1(f), v > 0 ? QString::number(v) : QString());
        };
        number("FID_MAXATTACH_TEXTLINE_DSDEFMOD", def->values[kValMax]);
        number("FID_INTERVAL_TEXTLINE_DSDEFMOD", def->values[kValInterval]);
        number("FID_ATTACHTO_TEXTLINE_DSDEFMOD", def->values[kValAttachTimeout]);
        number("FID_DETACHTO_TEXTLINE_DSDEFMOD", def->values[kValDetachTimeout]);
        number("FID_R1SID_TEXTLINE_DSDEFMOD", def->values[kValR1]);
        number("FID_R2SID_TEXTLINE_DSDEFMOD", def->values[kValR2]);
        QStringList nodes;
        // Scope kind 1 is the node list. For any other kind the valid-node list starts empty and
        // the all-nodes choice is set.
        for (uint32_t i = 0; def->scope.nodes && i < def->scope.count; i++)
            nodes << UIConv_RecordKey(def->scope.nodes[i]);
        scope_->SetNodes(def->scope.kind == 1 ? nodes : QStringList());
        scope_->SetAllNodes(def->scope.kind != 1);
        SetTitle(QStringLiteral("Modify Data Source: %1").arg(name));
    } else {
        // A new source starts with Max Attach Count 1 and the default interval and timeouts. The
        // SID fields stay empty.
        SetFieldText(QStringLiteral("FID_MAXATTACH_TEXTLINE_DSDEFMOD"), QStringLiteral("1"));
        SetFieldText(QStringLiteral("FID_INTERVAL_TEXTLINE_DSDEFMOD"), QString::number(kDefaultInterval));
        SetFieldText(QStringLiteral("FID_ATTACHTO_TEXTLINE_DSDEFMOD"),
                     QString::number(kDefaultAttachTimeout));
        SetFieldText(QStringLiteral("FID_DETACHTO_TEXTLINE_DSDEFMOD"),
                     QString::number(kDefaultDetachTimeout));
        scope_->SetAllNodes(true);
        SetTitle(QStringLiteral("Define Data Source"));
    }
    // Labels follow the selected type. This runs after every field is filled, because Relabel also
    // enables or disables the attach and RDF fields.
    Relabel();
}

// Clears the Pair entry only if it still names this box, so a box that has since replaced it in
// Pair keeps its entry. Sub-dialogs that are still open are closed with it.
gui_DefModDataSourceBox_c::~gui_DefModDataSourceBox_c() {
    if (Pair().GetPointer(type_) == this) Pair().ClearPointer(type_, this);
    UIConv_OpenWindowCountDec();
    if (envBox_) envBox_->Close();
    if (typeBox_) typeBox_->Close();
}

QString gui_DefModDataSourceBox_c::SelectedType() const {
    // The key of the selected combo row, or empty when no row is selected or the row does not
    // carry a volume type summary.
    auto* row = dynamic_cast<dynCombo_Button_WithVolumeTypeSummary_c*>(types_->GetSelectedButton());
    return row ? UIConv_RecordKey(row->Record()) : QString();
}

// Reads the volume types from the agent again on every call. The labels are refreshed only if the
// selection after the rebuild differs from the one before, for example when the selected type was
// deleted.
void gui_DefModDataSourceBox_c::RebuildTypes() {
    const QString before = SelectedType();
    types_->StartRebuild();
    gui_ZEM_volumeTypeSummaryList list;
    for (dm_volumeTypeSummary* t = list.GetFirstVolumeType(); t; t = list.GetNextVolumeType())
        types_->AddDynButton(
            std::make_unique<dynCombo_Button_WithVolumeTypeSummary_c>(UIConv_RecordKey(*t), *t));
    types_->EndRebuild();
    if (SelectedType() != before) Relabel();
}

// Fails with an internal error when no row has that key, for example a definition whose type is no
// longer listed. The labels are then left as they were.
bool gui_DefModDataSourceBox_c::SelectVolumeTypeInCombo(const QString& type) {
    if (!types_->SetSelectedButton(type)) {
        UICONV_INTERNAL_ERROR("SelectVolumeTypeInCombo: Matching volumeType not found.");
        return false;
    }
    Relabel();
    return true;
}

// Sets the resource and attach labels for the selected type. The attach field is disabled for
// types without an attach label, and the RDF group is enabled only for remote mirror types.
void gui_DefModDataSourceBox_c::Relabel() {
    const GUI_DSTypeFields& f = GUI_DSTypeFieldsFor(SelectedType());
    SetFieldText(QStringLiteral("FID_RESOURCE_DYNLBL_DSDEFMOD"), QString::fromLatin1(f.resourceLabel));
    SetFieldText(QStringLiteral("FID_ATTACH_DYNLBL_DSDEFMOD"),
                 QString::fromLatin1(f.attachLabel ? f.attachLabel : kUnused));
    SetFieldEnabled(QStringLiteral("FID_ATTACH_TEXTLINE_DSDEFMOD"), f.attachLabel != nullptr);
    SetFieldEnabled(QStringLiteral("FID_RDF_GROUP_DSDEFMOD"), f.remoteMirror);
}

// Every event first clears the error line according to its code. Codes not listed here go to
// tk_Window.
int gui_DefModDataSourceBox_c::Event(const tk_Event& ev) {
    errLine_.ClearOnEvent(ev.code);
    switch (ev.code) {
    case kTypeChanged:
        Relabel();
        return 0;
    case kTypeNew:
        OpenTypeBox(false);
        return 0;
    case kTypeEdit:
        OpenTypeBox(true);
        return 0;
    case kTypeDelete:
        DeleteType();
        return 0;
    // Consumed here with no further action. The scope fields were given these codes when they were
    // built.
    case kScopeAll:
    case kScopeList:
        return 0;
    case kEditNodes:
        scope_->Edit();
        return 0;
    case kEnvVars:
        OpenEnvVars();
        return 0;
    case kSharedDisks:
        gui_sharedDiskConsole_c::ExternalOpen();
        return 0;
    // The box closes only when Save succeeds. On failure it stays open with the first error shown
    // on the error line.
    case kOk:
        if (Save()) PostClose();
        return 0;
    default:
        return tk_Window::Event(ev);
    }
}

// Reopens an existing variables box instead of opening a second one. The box writes its edits back
// into vars_ through the callback.
void gui_DefModDataSourceBox_c::OpenEnvVars() {
    if (envBox_) {
        UIConv_ShowWindow(envBox_);
        return;
    }
    // A remote mirror source gains the mirror defaults before its variables are first shown. Later
    // opens leave them alone, because R1_EARLY_ATTACH is then present.
    if (SelectedType() == QLatin1String("ARRAY_RDF")) GUI_DSAddRemoteMirrorDefaults(vars_);
    const QString name = FieldText(QStringLiteral("FID_NAME_TEXTLINE_DSDEFMOD")).trimmed();
    envBox_ = gui_EnvVar_SubordBox2_c::Open(
        this,
        name.isEmpty() ? QStringLiteral("Data Source Environment Variables")
                       : QStringLiteral("Data Source Environment Variables: %1").arg(name),
        vars_, [this](const gui_EnvVarList& v) { vars_ = v; });
}

// At most one type box is open: an earlier one is closed first. Editing needs a selected type and
// reads its definition, and a failed read is reported on the error line with no box opened.
void gui_DefModDataSourceBox_c::OpenTypeBox(bool edit) {
    if (typeBox_) typeBox_->Close();
    dm_volumeTypeDef* def = nullptr;
    if (edit) {
        const QString type = SelectedType();
        if (type.isEmpty()) {
            errLine_.DisplayError("No Data Source Type to edit.");
            return;
        }
        dm_volumeTypeID id{};
        copy(id.name, type);
        if (!GUI_GetVolumeTypeDefWrapper(&errLine_, &id, &def)) return;
    }
    // The type box may call back after this box is gone. The guarded pointer turns that call into
    // a no-op, so the combo is rebuilt only while this box lives.
    QPointer<gui_DefModDataSourceBox_c> self(this);
    typeBox_ = new gui_DefModDataSrcTypeBox_c(def, [self](const QString& type) {
        if (!self) return;
        self->RebuildTypes();
        self->SelectVolumeTypeInCombo(type);
    });
    // The type box constructor has already copied the command string, the node list and the
    // variables into its own members, so the definition can be freed here.
    if (def) rc_free(def);
    UIConv_ShowWindow(typeBox_);
}

// Needs a selected type and a Yes in the confirmation. On success the central notifier announces
// that the domain's volume type list changed.
void gui_DefModDataSourceBox_c::DeleteType() {
    const QString type = SelectedType();
    if (type.isEmpty()) {
        errLine_.DisplayError("No Data Source Type to delete.");
        return;
    }
    if (tk_Ask(this, QStringLiteral("Confirmation of Deleting Data Source Type"),
               QStringLiteral("Are you sure you want to delete data source type \"%1\"?").arg(type),
               tk_BTN_YES | tk_BTN_NO, tk_MsgKind::Question) != tk_Answer::Yes)
        return;
    dm_volumeTypeID id{};
    copy(id.name, type);
    UIConv_WaitCursor_Set(this);
    const int ok = GUI_DeleteVolumeTypeDefWrapper(&errLine_, &id);
    UIConv_WaitCursor_Clear(this);
    if (ok) gui_g_centralDataChangeNotifier.DomainVolumeTypeList_Changed();
}

// Reads a trimmed field as a positive int32. For example, "" gives missing, "abc" gives not a
// number, "0" or "-5" gives notPositive, and "3000000000" gives not a number because it either
// fails toLong or exceeds INT32_MAX.
bool gui_DefModDataSourceBox_c::ReadNumber(const char* field, const char* missing, const char* notPositive,
                                           int32_t* out) {
    const QString t = FieldText(QString::fromLatin1(field)).trimmed();
    if (t.isEmpty()) {
        errLine_.DisplayError(missing);
        return false;
    }
    bool ok = false;
    const long v = t.toLong(&ok);
    if (!ok || v > INT32_MAX) {
        errLine_.DisplayError("\"%s\" is not a number.", t.toUtf8().constData());
        return false;
    }
    if (v <= 0) {
        errLine_.DisplayError(notPositive);
        return false;
    }
    *out = int32_t(v);
    return true;
}

// Checks the fields in a fixed order and shows only the first failure. After that it builds the
// definition from base_ and creates or modifies it. It notifies and returns true only when the
// agent call succeeds.
bool gui_DefModDataSourceBox_c::Save() {
    const QString name = FieldText(QStringLiteral("FID_NAME_TEXTLINE_DSDEFMOD")).trimmed();
    if (name.isEmpty()) {
        errLine_.DisplayError("Data Source name must be specified.");
        return false;
    }
    if (!GUI_ValidateObjectName(&errLine_, name.toUtf8().constData())) return false;
    const QString type = SelectedType();
    if (type.isEmpty()) {
        errLine_.DisplayError("Data Source Type is empty.");
        return false;
    }
    const QString desc = FieldText(QStringLiteral("FID_DESC_TEXTLINE_DSDEFMOD")).trimmed();
    if (!desc.isEmpty() && !GUI_ValidateDescription(&errLine_, desc.toUtf8().constData())) return false;
    const GUI_DSTypeFields& f = GUI_DSTypeFieldsFor(type);
    const QString resource = FieldText(QStringLiteral("FID_RESOURCE_TEXTLINE_DSDEFMOD")).trimmed();
    const QString attach =
        f.attachLabel ? FieldText(QStringLiteral("FID_ATTACH_TEXTLINE_DSDEFMOD")).trimmed() : QString();
    if (resource.isEmpty() && f.resourceMissing) {
        errLine_.DisplayError(f.resourceMissing);
        return false;
    }
    if (attach.isEmpty() && f.attachMissing) {
        errLine_.DisplayError(f.attachMissing);
        return false;
    }
    // text1's capacity less its terminator is the limit applied to both resource and attach.
    const int textMax = int(sizeof(dm_sourceDef::text1) - 1);
    if (!GUI_ValidateLength(&errLine_, f.resourceLabel ? f.resourceLabel : "Resource to Attach",
                            resource.toUtf8().constData(), textMax) ||
        !GUI_ValidateLength(&errLine_, f.attachLabel ? f.attachLabel : "Attach Point",
                            attach.toUtf8().constData(), textMax))
        return false;
    int32_t r1 = 0, r2 = 0;
    if (f.remoteMirror) {
        // Both SIDs must be positive. Here a 0 gets the same message as an empty field.
        if (!ReadNumber("FID_R1SID_TEXTLINE_DSDEFMOD", "R1 SID must be specified.",
                        "R1 SID must be specified.", &r1) ||
            !ReadNumber("FID_R2SID_TEXTLINE_DSDEFMOD", "R2 SID must be specified.",
                        "R2 SID must be specified.", &r2))
            return false;
    }
    const QString user = FieldText(QStringLiteral("FID_USER_TEXTLINE_DSDEFMOD")).trimmed();
    // Passwords are not trimmed, so leading and trailing spaces count and must match in both
    // fields.
    const QString pw = FieldText(QStringLiteral("FID_PASSWD_TEXTLINE_DSDEFMOD"));
    const QString pw2 = FieldText(QStringLiteral("FID_PASSWD2_TEXTLINE_DSDEFMOD"));
    if (f.remoteMirror && user.isEmpty()) {
        errLine_.DisplayError("Username must be specified.");
        return false;
    }
    if (f.remoteMirror && pw.isEmpty()) {
        errLine_.DisplayError("Password must be specified.");
        return false;
    }
    // An account of the Windows form names its domain or node.
    static const QRegularExpression windowsUser(QStringLiteral("^[^\\\\\\s]+\\\\[^\\\\\\s]+$"));
    // Applies only to NT_ types with a user given. Exactly one backslash with no spaces:
    // "NODE1\admin" passes, while "admin" and "a\b\c" fail.
    if (!user.isEmpty() && type.startsWith(QLatin1String("NT_")) && !windowsUser.match(user).hasMatch()) {
        errLine_.DisplayError("Username must be of the form <NT Domain or Node>\\username.");
        return false;
    }
    if (pw != pw2) {
        errLine_.DisplayError("Passwords do not match.");
        return false;
    }
    // Counts UTF-8 bytes, so a name of 31 ASCII letters passes but 16 two-byte characters, 32
    // bytes in all, fail.
    if (user.toUtf8().size() > 31) {
        errLine_.DisplayError("Username must be at most 31 characters.");
        return false;
    }
    if (pw.toUtf8().size() > int(RC_PW_MAXLEN)) {
        errLine_.DisplayError("Password must be at most %d characters.", int(RC_PW_MAXLEN));
        return false;
    }
    int32_t max = 0, interval = 0, attachTo = 0, detachTo = 0;
    if (!ReadNumber("FID_MAXATTACH_TEXTLINE_DSDEFMOD", "Max Attach Count must be specified.",
                    "Max Attach Count must be greater than zero.", &max) ||
        !ReadNumber("FID_INTERVAL_TEXTLINE_DSDEFMOD", "Test Interval must be specified.",
                    "Test Interval must be greater than zero.", &interval) ||
        !ReadNumber("FID_ATTACHTO_TEXTLINE_DSDEFMOD", "Attach Timeout must be specified.",
                    "Attach Timeout must be greater than zero.", &attachTo) ||
        !ReadNumber("FID_DETACHTO_TEXTLINE_DSDEFMOD", "Detach Timeout must be specified.",
                    "Detach Timeout must be greater than zero.", &detachTo))
        return false;
    // The node scope checks its own fields and reports through the error line it was given.
    if (!scope_->Validate()) return false;
    // Variables still open in their box count as they stand there.
    if (envBox_) vars_ = envBox_->Vars();

    // Starts from the loaded definition, so fields the dialog does not show are kept when
    // modifying. A new source starts from a default-constructed base_.
    dm_sourceDef def = base_;
    copy(def.source.name, name);
    copy(def.volumeType.name, type);
    copy(def.description, desc);
    copy(def.text1, resource);
    copy(def.text2, attach);
    copy(def.text3, user);
    // Cleared first, so an empty password saves as all zero bytes instead of keeping the loaded
    // one.
    memset(def.password, 0, sizeof def.password);
    if (!pw.isEmpty()) {
        QByteArray clear = pw.toUtf8();
        rc_NewEncryptPW(clear.constData(), def.password);
        // Wipes the UTF-8 clear text after encryption.
        clear.fill('\0');
    }
    def.values[kValMax] = max;
    def.values[kValInterval] = interval;
    def.values[kValAttachTimeout] = attachTo;
    def.values[kValDetachTimeout] = detachTo;
    def.values[kValR1] = r1;
    def.values[kValR2] = r2;
    // def.envVars points into varStorage, and def.scope into nodeStorage, so both must live until
    // the wrapper call below returns.
    gui_EnvVarList varStorage;
    if (!GUI_EnvVarStoreToMemDef(vars_, varStorage, &def.envVars, &errLine_)) return false;
    std::vector<rc_nodeID> nodeStorage;
    // All nodes saves a zeroed scope. Only the node-list choice sets kind 1 and the count.
    def.scope = dm_sourceScope{};
    if (!scope_->AllNodes()) {
        size_t n = 0;
        if (!GUI_ScopeStoreNodes(scope_->Nodes(), nodeStorage, &def.scope.nodes, &n)) return false;
        def.scope.kind = 1;
        def.scope.count = uint32_t(n);
    }
    def.nodeCount = 0;
    def.nodes = nullptr;
    UIConv_WaitCursor_Set(this);
    const int ok = type_ == DefModType_Modify ? GUI_ModifyDataSourceDefWrapper(&errLine_, &def)
                                              : GUI_CreateDataSourceDefWrapper(&errLine_, &def);
    UIConv_WaitCursor_Clear(this);
    // The encrypted password is cleared from the local copy whatever the result.
    memset(def.password, 0, sizeof def.password);
    if (!ok) return false;
    // The variables box is closed only after a successful save, so a failure leaves the user's
    // variable edits open.
    if (envBox_) envBox_->Close();
    gui_g_centralDataChangeNotifier.DomainDataSourceList_Changed();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Data source type dialog

gui_DefModDataSrcTypeBox_c::gui_DefModDataSrcTypeBox_c(const dm_volumeTypeDef* def, Done done)
    : tk_Window(QStringLiteral("BID_DSTYPEDEFMOD")), edit_(def != nullptr), done_(std::move(done)) {
    // edit_ is set when a definition is given: the name is then read-only and the command, node
    // list and variables come from that definition.
    UIConv_OpenWindowCountInc();
    errLine_ = UIConv_ErrorLine_c(this, "FID_ERRLINE_DSTYPEDEFMOD");
    QObject* name = GetField("FID_NAME_TEXTLINE_DSTYPEDEFMOD");
    GetField("FID_DESC_TEXTLINE_DSTYPEDEFMOD");
    GetField("FID_EXEFILE_TL_DSTYPEDEFMOD");
    GetField("FID_EXEFILE_DYNLBL_DSTYPEDEFMOD");
    if (def) {
        base_ = *def;
        // The reply's variable parts are copied: saving keeps what the dialog does not show.
        const apm_utilProcDef& u = def->utilProc;
        // The command string, node list and variables are copied into members. base_ keeps null
        // pointers in their place, so the caller may free the definition.
        command_ = u.command.str ? u.command.str : "";
        base_.utilProc.command.str = nullptr;
        if (u.scope.kind == APM_SCOPE_NODE_LIST && u.scope.nodes)
            nodes_.assign(u.scope.nodes, u.scope.nodes + u.scope.count);
        base_.utilProc.scope.nodes = nullptr;
        vars_ = GUI_EnvVarListFrom(u.envVars);
        base_.utilProc.envVars = rc_envVar{};
        tk_SetText(name, text(def->volumeType.name, sizeof def->volumeType.name));
        tk_SetReadOnly(name, true);
        SetFieldText(QStringLiteral("FID_DESC_TEXTLINE_DSTYPEDEFMOD"),
                     text(def->description, sizeof def->description));
        const rc_target& c = u.command;
        // Command type 1 keeps the program in path. Other types keep it in str, which is shown
        // whole.
        loadedExe_ =
            c.type == 1 ? text(c.path, sizeof c.path) : (c.str ? QString::fromUtf8(c.str) : QString());
        SetFieldText(QStringLiteral("FID_EXEFILE_TL_DSTYPEDEFMOD"), loadedExe_);
        SetTitle(QStringLiteral("Edit Data Source Type"));
    } else {
        SetTitle(QStringLiteral("New Data Source Type"));
    }
}

gui_DefModDataSrcTypeBox_c::~gui_DefModDataSrcTypeBox_c() {
    UIConv_OpenWindowCountDec();
}

// Only kTypeOk is handled here. The box closes only when Save succeeds.
int gui_DefModDataSrcTypeBox_c::Event(const tk_Event& ev) {
    errLine_.ClearOnEvent(ev.code);
    if (ev.code == kTypeOk) {
        if (Save()) PostClose();
        return 0;
    }
    return tk_Window::Event(ev);
}

// Validates the name, the EXE path against the size of rc_target::path, and the description. It
// then creates or modifies the type, announces the change, and passes the saved name to done_.
bool gui_DefModDataSrcTypeBox_c::Save() {
    const QString name = FieldText(QStringLiteral("FID_NAME_TEXTLINE_DSTYPEDEFMOD")).trimmed();
    if (name.isEmpty()) {
        errLine_.DisplayError("Data Source Type name must be specified.");
        return false;
    }
    if (!GUI_ValidateObjectName(&errLine_, name.toUtf8().constData())) return false;
    const QString exe = FieldText(QStringLiteral("FID_EXEFILE_TL_DSTYPEDEFMOD")).trimmed();
    if (exe.isEmpty()) {
        errLine_.DisplayError("EXE File must be specified.");
        return false;
    }
    if (!GUI_ValidateLength(&errLine_, "EXE File", exe.toUtf8().constData(),
                            int(sizeof(rc_target::path) - 1)))
        return false;
    const QString desc = FieldText(QStringLiteral("FID_DESC_TEXTLINE_DSTYPEDEFMOD")).trimmed();
    if (!GUI_ValidateDescription(&errLine_, desc.toUtf8().constData())) return false;
    dm_volumeTypeDef def = base_;
    copy(def.volumeType.name, name);
    copy(def.description, desc);
    std::string command = command_;
    // An unchanged EXE field keeps the loaded command with its parameters. Any change replaces it
    // with a type 1 command holding just the path; for example, changing only the description
    // keeps the command as loaded.
    if (edit_ && exe == loadedExe_.trimmed()) {
        // The program as it was, with its parameters and whatever form its command has.
        if (def.utilProc.command.type != 1) def.utilProc.command.str = command.data();
    } else {
        def.utilProc.command = rc_target{};
        def.utilProc.command.type = 1;
        copy(def.utilProc.command.path, exe);
    }
    // Points the definition's node list and variables at the dialog's own copies. Those copies
    // live as long as the dialog, past the wrapper call.
    if (edit_) {
        // The program's node list and variables stay as they are.
        if (def.utilProc.scope.kind == APM_SCOPE_NODE_LIST) {
            def.utilProc.scope.nodes = nodes_.empty() ? nullptr : nodes_.data();
            def.utilProc.scope.count = uint16_t(nodes_.size());
        }
        def.utilProc.envVars.count = uint16_t(vars_.size());
        def.utilProc.envVars.vars = vars_.empty() ? nullptr : vars_.data();
    } else {
        // A new type's program is placed in the main application folder and may run on any node.
        snprintf(def.utilProc.folder.name, sizeof def.utilProc.folder.name, "%s", GUI_MainApplFolderID);
        def.utilProc.scope = apm_procScope{};
        def.utilProc.scope.kind = APM_SCOPE_ANY;
    }
    UIConv_WaitCursor_Set(this);
    const int ok = edit_ ? GUI_ModifyVolumeTypeDefWrapper(&errLine_, &def)
                         : GUI_CreateVolumeTypeDefWrapper(&errLine_, &def);
    UIConv_WaitCursor_Clear(this);
    if (!ok) return false;
    gui_g_centralDataChangeNotifier.DomainVolumeTypeList_Changed();
    // Called only after a successful save. The source dialog uses it to rebuild its combo and
    // select the saved type.
    if (done_) done_(name);
    return true;
}
