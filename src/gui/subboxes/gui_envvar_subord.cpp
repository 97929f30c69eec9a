/*
 * Edits a list of environment variable name = value entries that lives only in the box; nothing is
 * sent anywhere, and the result is read with Vars. gui_EnvVar_SubordBox_c can be embedded in a
 * container widget without OK and Cancel. It can also stand alone as gui_EnvVar_SubordBox2_c,
 * created by Open, which passes Vars to its done callback on OK and then closes. Helpers turn
 * entries into row text and fixed-size records, and store a list into a definition's rc_envVar the
 * way the attribute helpers do.
 */
#include "gui_envvar_subord.h"

#include <QLayout>
#include <QVBoxLayout>
#include <QWidget>

#include <cstring>

#include "gui_uiconv_error.h"
#include "gui_uiconv_rows.h"
#include "gui_uiconv_validate.h"
#include "tk_widgets.h"

static const char* const zem_unit = "gui_envvar_subord";

namespace {

enum : int { kSet = 27121, kDelete = 27122, kOk = 27124, kRow = 27126 };

// Same cut-and-zero-fill copy as in the attribute box: at most size - 1 bytes, with the rest of
// the field zeroed.
void setText(char* dst, size_t size, const QString& s) {
    const QByteArray b = s.toUtf8();
    const size_t n = std::min(size - 1, size_t(b.size()));
    memcpy(dst, b.constData(), n);
    memset(dst + n, 0, size - n);
}

std::unique_ptr<dynVtList_Button_WithEnvVar_c> rowFor(const rc_envVarEntry& e) {
    return std::make_unique<dynVtList_Button_WithEnvVar_c>(GUI_EnvVarRowText(e), kRow, 0, e);
}

} // namespace

QString GUI_EnvVarRowText(const rc_envVarEntry& e) {
    return QStringLiteral("%1 = %2").arg(UIConv_KeyText(e.name, sizeof e.name),
                                         UIConv_KeyText(e.value, sizeof e.value));
}

rc_envVarEntry GUI_MakeEnvVar(const QString& name, const QString& value) {
    rc_envVarEntry e{};
    setText(e.name, sizeof e.name, name);
    setText(e.value, sizeof e.value, value);
    return e;
}

bool GUI_EnvVarStoreToMemDef(const gui_EnvVarList& vars, gui_EnvVarList& storage, rc_envVar* out,
                             UIConv_ErrorLine_c* line) {
    bool ok = true;
    storage = vars;
    // More than GUI_ENVVAR_MAX entries show the error (an internal error without a line), keep
    // only the first GUI_ENVVAR_MAX and return false. out->vars points into storage, which must
    // outlive it.
    if (storage.size() > size_t(GUI_ENVVAR_MAX)) {
        if (line)
            line->DisplayError("At most %d environment variables can be defined.", GUI_ENVVAR_MAX);
        else
            UICONV_INTERNAL_ERROR("StoreUIFieldsToMemDef: overflowed env var array");
        storage.resize(size_t(GUI_ENVVAR_MAX));
        ok = false;
    }
    out->count = uint16_t(storage.size());
    out->vars = storage.empty() ? nullptr : storage.data();
    return ok;
}

gui_EnvVarList GUI_EnvVarListFrom(const rc_envVar& vars) {
    gui_EnvVarList v;
    // A null vars pointer gives an empty list, whatever count says.
    for (uint16_t i = 0; vars.vars && i < vars.count; i++)
        v.push_back(vars.vars[i]);
    return v;
}

gui_EnvVar_SubordBox_c::gui_EnvVar_SubordBox_c(QWidget* container, const gui_EnvVarList& vars)
    : tk_Window(QStringLiteral("BID_ENVVAR_SUBORD")) {
    Init(vars);
    // Embedded, the box has no OK or Cancel; its owner reads Vars itself.
    RemoveField(QStringLiteral("FID_OK_ENVVAR_SUB"));
    RemoveField(QStringLiteral("FID_CANCEL_ENVVAR_SUB"));
    if (container && Root()) {
        // Uses the container's layout, creating a QVBoxLayout when it has none, and adds the box
        // root with zero margins.
        QLayout* l = container->layout();
        if (!l) l = new QVBoxLayout(container);
        l->setContentsMargins(0, 0, 0, 0);
        Root()->setParent(container);
        l->addWidget(Root());
        Root()->show();
    }
}

gui_EnvVar_SubordBox_c::gui_EnvVar_SubordBox_c(const gui_EnvVarList& vars)
    : tk_Window(QStringLiteral("BID_ENVVAR_SUBORD")) {
    Init(vars);
}

gui_EnvVar_SubordBox_c::~gui_EnvVar_SubordBox_c() = default;

void gui_EnvVar_SubordBox_c::Init(const gui_EnvVarList& vars) {
    errLine_ = UIConv_ErrorLine_c(this, "FID_ERRLINE_ENVVAR_SUB");
    list_.Handle_Parent_Construct(this, "FID_ENVVARS_VTLIST_ENVVAR_SUB", 3, 0);
    nameField_ = GetField("FID_VARNAME_TEXTLINE_ENVVAR_SUB");
    valueField_ = GetField("FID_VARVAL_TEXTLINE_ENVVAR_SUB");
    SetVars(vars);
}

void gui_EnvVar_SubordBox_c::SetVars(const gui_EnvVarList& vars) {
    list_->StartRebuild();
    for (const rc_envVarEntry& e : vars)
        list_->AddDynButton(rowFor(e));
    list_->EndRebuild();
}

gui_EnvVarList gui_EnvVar_SubordBox_c::Vars() const {
    gui_EnvVarList v;
    for (int i = 0; i < list_->Count(); i++)
        if (auto* r = dynamic_cast<dynVtList_Button_WithEnvVar_c*>(list_->At(i))) v.push_back(r->Record());
    return v;
}

int gui_EnvVar_SubordBox_c::Event(const tk_Event& ev) {
    errLine_.ClearOnEvent(ev.code);
    switch (ev.code) {
    case tk_EV_CREATE:
        list_.Handle_Parent_S_CREATE();
        return 0;
    case kSet:
        AddOrModify();
        return 0;
    case kDelete:
        Delete();
        return 0;
    case kRow:
        if (auto* r = dynamic_cast<dynVtList_Button_WithEnvVar_c*>(list_->GetSelectedButton())) {
            tk_SetText(nameField_, UIConv_KeyText(r->Record().name, sizeof r->Record().name));
            tk_SetText(valueField_, UIConv_KeyText(r->Record().value, sizeof r->Record().value));
        }
        return 0;
    default:
        return tk_Window::Event(ev);
    }
}

void gui_EnvVar_SubordBox_c::AddOrModify() {
    const QByteArray name = tk_Text(nameField_).trimmed().toUtf8();
    // Only the name is trimmed; the value keeps its spaces. An empty value is not refused here and
    // is left to GUI_ValidateEnvVarValue.
    const QByteArray value = tk_Text(valueField_).toUtf8();
    if (name.isEmpty()) {
        errLine_.DisplayError("Variable name must be supplied.");
        return;
    }
    if (!GUI_ValidateEnvVarName(&errLine_, name.constData())) return;
    if (!GUI_ValidateEnvVarValue(&errLine_, value.constData())) return;
    const rc_envVarEntry e = GUI_MakeEnvVar(QString::fromUtf8(name), QString::fromUtf8(value));
    // Rows match by UIConv_RecordKey of the entry. An existing key has its row updated and
    // selected; a new key adds and selects a row.
    const QString key = UIConv_RecordKey(e);
    if (auto* row = dynamic_cast<dynVtList_Button_WithEnvVar_c*>(list_->FindButtonByKey(key))) {
        row->SetText(GUI_EnvVarRowText(e));
        row->SetRecord(e, key);
        list_->SetSelectedButton(row, true);
    } else {
        list_->SetSelectedButton(list_->AddDynButton(rowFor(e)), true);
    }
    tk_SetText(nameField_, QString());
    tk_SetText(valueField_, QString());
}

void gui_EnvVar_SubordBox_c::Delete() {
    // Any selected row is removed from the list only; nothing is sent and no name is protected.
    auto* row = list_->GetSelectedButton();
    if (!row) {
        errLine_.DisplayError("Variable to delete must be selected in list.");
        return;
    }
    // The position from PreAction_OnDeletingItem is handed back after the removal, bracketing
    // SubtractDynButton.
    const int pos = list_->PreAction_OnDeletingItem();
    list_->SubtractDynButton(row);
    list_->PostAction_OnDeletingItem(pos);
    tk_SetText(nameField_, QString());
    tk_SetText(valueField_, QString());
}

// ---------------------------------------------------------------------------------------------

gui_EnvVar_SubordBox2_c* gui_EnvVar_SubordBox2_c::Open(tk_Window* owner, const QString& title,
                                                       const gui_EnvVarList& vars, Done done) {
    auto* box = new gui_EnvVar_SubordBox2_c(title, vars, std::move(done));
    // Offset 40 pixels right of and 40 below the owner's top-left corner.
    if (owner && owner->Root() && box->Root())
        box->Root()->move(owner->Root()->geometry().topLeft() + QPoint(40, 40));
    UIConv_ShowWindow(box);
    return box;
}

gui_EnvVar_SubordBox2_c::gui_EnvVar_SubordBox2_c(const QString& title, const gui_EnvVarList& vars, Done done)
    : gui_EnvVar_SubordBox_c(vars), done_(std::move(done)) {
    // Counted as an open window for its lifetime, paired with the destructor.
    UIConv_OpenWindowCountInc();
    if (!title.isEmpty()) SetTitle(title);
}

gui_EnvVar_SubordBox2_c::~gui_EnvVar_SubordBox2_c() {
    UIConv_OpenWindowCountDec();
}

int gui_EnvVar_SubordBox2_c::Event(const tk_Event& ev) {
    // OK is handled before the base box, which gets every other code.
    if (ev.code == kOk) {
        if (done_) done_(Vars());
        PostClose();
        return 0;
    }
    return gui_EnvVar_SubordBox_c::Event(ev);
}
