/*
 * Builds one script page as its own tk_Window, embedded in a notebook container. The page has a
 * radio group for the kind, a code editor over the text field, and handling for check, import,
 * export and go-to-line. Which picks the layout and the radio group's field names. The owner reads
 * results through Kind() and Script(), hears of edits through the changed callback, and sees
 * messages on the shared line.
 */
#include "gui_procScriptPage.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include "gui_defModRule_Common.h"
#include "gui_procDef_util.h"
#include "gui_ruleCodeEdit.h"
#include "gui_uiconv_combo.h"
#include "gui_uiconv_field.h"

namespace {

// The kind values serve both as the radio buttons' selection values and as event codes. Together
// with the commands they make the range 24301 to 24307 that Event treats as this page's own.
enum : int {
    kCheck = 24301,
    kImport = 24302,
    kExport = 24303,
    kGoto = 24304,
    kPerl = 24305,
    kShell = 24306,
    kBatch = 24307
};

// Any kind other than "shell" or "batch", including an empty one, selects Perl.
int kindValue(const QString& kind) {
    if (kind == QLatin1String("shell")) return kShell;
    if (kind == QLatin1String("batch")) return kBatch;
    return kPerl;
}

} // namespace

gui_script_editor2_c::gui_script_editor2_c(QWidget* container, Which which, const QString& title,
                                           UIConv_ErrorLine_c* line)
    : tk_Window(which == StopScript ? QStringLiteral("BID_EDIT_STATE_MON2")
                                    : QStringLiteral("BID_EDIT_STATE_MON3")),
      which_(which), title_(title), line_(line) {
    kind_ = std::make_unique<UIConv_Radio_c>(this, which == StopScript ? "FID_KIND_GROUP_STOP"
                                                                       : "FID_KIND_GROUP_START");
    // The kind buttons by their names.
    const char* const names[2][3] = {{"FID_START_PERL", "FID_START_SHELL", "FID_START_BATCH"},
                                     {"FID_STOP_PERL", "FID_STOP_SHELL", "FID_STOP_BATCH"}};
    for (const char* n : names[which == StopScript ? 1 : 0])
        GetField(n);
    // Perl stays the kind until SetScript chooses another.
    kind_->SetSelectedButton(kPerl);
    editor_ = std::make_unique<gui_defModRule_CoreEditWin_c>(this, "FID_TEXT_WIN_WIZ_AM_SCR", line_);
    editor_->Buffer().SetLineChangedCallback(
        [this](int l) { SetFieldText(QStringLiteral("FID_CURRLINE_WIZ_AM_SCR"), QString::number(l)); });
    if (auto* go = Field<QLineEdit>("FID_GOTOLINE_WIZ_AM_SCR"))
        QObject::connect(go, &QLineEdit::returnPressed, this, [this] { Post(kGoto); });
    // Every text change is forwarded to the owner's callback, but only when one has been set.
    if (auto* t = qobject_cast<QPlainTextEdit*>(FindField(QStringLiteral("FID_TEXT_WIN_WIZ_AM_SCR"))))
        QObject::connect(t, &QPlainTextEdit::textChanged, this, [this] {
            if (changed_) changed_();
        });
    GUI_PD_EmbedPage(container, this);
}

// The editor is destroyed explicitly, ahead of kind_ and the tk_Window base. Member order alone
// would destroy it after kind_.
gui_script_editor2_c::~gui_script_editor2_c() {
    editor_.reset();
}

void gui_script_editor2_c::SetScript(const QString& text, const QString& kind) {
    editor_->SetText(text);
    // Moves to the first line, so a newly loaded script opens at its top.
    editor_->GotoLine(1);
    kind_->SetSelectedButton(kindValue(kind));
}

QString gui_script_editor2_c::Script() const {
    return editor_->GetText();
}

QString gui_script_editor2_c::Kind() const {
    switch (kind_->GetSelectedButton()) {
    case kShell:
        return QStringLiteral("shell");
    case kBatch:
        return QStringLiteral("batch");
    default:
        return QStringLiteral("perl");
    }
}

void gui_script_editor2_c::CheckSyntax() {
    const QString text = Script();
    // The limit is checked on the QString length before the agent is asked.
    if (text.size() > GUI_MAX_PROC_SCRIPT_LEN) {
        line_->DisplayError("Script must not be longer than %d characters.", GUI_MAX_PROC_SCRIPT_LEN);
        return;
    }
    // When SetScriptName has set no name, the title is used.
    const QByteArray name = (name_.isEmpty() ? title_ : name_).toUtf8();
    const int r = editor_->CheckSyntax(name.constData(), false, true);
    // A result of 2 means errors and 1 means warnings. Otherwise "OK" is shown only when the check
    // itself did not fail.
    if (r == 2)
        line_->DisplayError("Script has syntax errors...");
    else if (r == 1)
        line_->DisplayInfo("Script has syntax warnings...");
    else if (!editor_->LastCheckFailed())
        line_->DisplayInfo("Script syntax is OK...");
}

int gui_script_editor2_c::Event(const tk_Event& ev) {
    // Only this page's own codes are passed to ClearOnEvent.
    if (ev.code >= kCheck && ev.code <= kBatch) line_->ClearOnEvent(ev.code);
    switch (ev.code) {
    case kCheck:
        CheckSyntax();
        return 0;
    case kImport:
        editor_->ImportText(false, QStringLiteral("Import %1 Text").arg(title_));
        return 0;
    case kExport:
        editor_->ExportText(false, QStringLiteral("Export %1 Text").arg(title_));
        return 0;
    case kGoto: {
        const QString t = FieldText(QStringLiteral("FID_GOTOLINE_WIZ_AM_SCR")).trimmed();
        bool number = false;
        const int n = t.toInt(&number);
        if (t.isEmpty() || !number) {
            line_->DisplayError("Line number must be supplied.");
            return 0;
        }
        if (!editor_->GotoLine(n)) line_->DisplayError("Line %d is not in the text.", n);
        return 0;
    }
    // Choosing a kind needs no action here, because Kind() reads the selection when it is asked.
    case kPerl:
    case kShell:
    case kBatch:
        return 0;
    default:
        return tk_Window::Event(ev);
    }
}
