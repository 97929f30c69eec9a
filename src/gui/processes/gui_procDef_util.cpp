/*
 * Helpers shared by the definition windows. They convert between QString and fixed-width
 * NUL-padded char fields, build and split the "class/name" key of a process, find check boxes and
 * widgets by field name, store the account password, place a window into a container, convert
 * start and stop operations to and from rc_target records, and check the execution environment.
 * Keys, targets and passwords all pass through GUI_PD_SetText and GUI_PD_Text.
 */
#include "gui_procDef_util.h"

#include <QCheckBox>
#include <QLayout>
#include <QVBoxLayout>
#include <QWidget>

#include <cstring>

#include "gui_rule_core.h"
#include "gui_uiconv_field.h"
#include "rc_password.h"
#include "tk_window.h"

// Works on UTF-8 bytes, not characters. With size 8 and "abcdefghij", the first 7 bytes are copied
// and dst[7] is zeroed, so the field always ends in at least one NUL.
void GUI_PD_SetText(char* dst, size_t size, const QString& s) {
    const QByteArray b = s.toUtf8();
    const size_t n = std::min(size - 1, size_t(b.size()));
    memcpy(dst, b.constData(), n);
    memset(dst + n, 0, size - n);
}

// strnlen stops at size, so a field filled to its full width with no NUL reads as size bytes.
QString GUI_PD_Text(const char* s, size_t size) {
    return QString::fromUtf8(s, qsizetype(strnlen(s, size)));
}

QString GUI_PD_ProcKey(const rc_procID& id) {
    return GUI_PD_Text(id.procClass.name, sizeof id.procClass.name) + QLatin1Char('/') +
           GUI_PD_Text(id.procName, sizeof id.procName);
}

// Splits at the first slash: "a/b/c" gives class "a" and name "b/c".
rc_procID GUI_PD_ProcIdOf(const QString& key) {
    rc_procID id{};
    const int slash = key.indexOf(QLatin1Char('/'));
    GUI_PD_SetText(id.procClass.name, sizeof id.procClass.name, key.left(slash));
    GUI_PD_SetText(id.procName, sizeof id.procName, key.mid(slash + 1));
    return id;
}

// Returns false both when the field is missing and when it is not a QCheckBox.
bool GUI_PD_Checked(const tk_Window* w, const char* name) {
    auto* c = qobject_cast<QCheckBox*>(w->FindField(QString::fromLatin1(name)));
    return c && c->isChecked();
}

void GUI_PD_SetChecked(tk_Window* w, const char* name, bool on) {
    if (auto* c = qobject_cast<QCheckBox*>(w->FindField(QString::fromLatin1(name)))) c->setChecked(on);
}

void GUI_PD_SetVisible(tk_Window* w, const char* name, bool on) {
    if (auto* x = qobject_cast<QWidget*>(w->FindField(QString::fromLatin1(name)))) x->setVisible(on);
}

void GUI_PD_StorePassword(char* dst, size_t size, bool nt, const QString& user, const QString& password) {
    // On Unix, or on NT with no user, the field is zeroed. On NT with a user but an empty
    // password, neither branch runs and dst keeps the encoded password it already holds.
    if (!nt || user.isEmpty()) {
        memset(dst, 0, size);
    } else if (!password.isEmpty()) {
        char encoded[RC_PW_ENCODED_LEN + 1] = {};
        rc_NewEncryptPW(password.toUtf8().constData(), encoded);
        GUI_PD_SetText(dst, size, QString::fromLatin1(encoded));
        // The encoded copy on the stack is wiped once dst holds it.
        memset(encoded, 0, sizeof encoded);
    }
}

void GUI_PD_EmbedPage(QWidget* container, tk_Window* page) {
    if (!container || !page || !page->Root()) return;
    QLayout* l = container->layout();
    // A layout the container already has is reused; only a container without one gets a new
    // QVBoxLayout.
    if (!l) l = new QVBoxLayout(container);
    l->setContentsMargins(4, 4, 4, 4);
    page->Root()->setParent(container);
    l->addWidget(page->Root());
    page->Root()->show();
}

gui_ProcOperation gui_ProcOperation::FromTarget(const rc_target& t) {
    gui_ProcOperation op;
    switch (t.type) {
    case GUI_TARGET_PATH:
        op.kind = Command;
        op.path = GUI_PD_Text(t.path, sizeof t.path);
        op.parameters = GUI_PD_Text(t.text, sizeof t.text);
        break;
    // A command line has no separate parameters, so the whole string becomes the path.
    case GUI_TARGET_CMDLINE:
        op.kind = Command;
        op.path = QString::fromUtf8(t.str ? t.str : "");
        break;
    case GUI_TARGET_SCRIPT:
        op.kind = Script;
        op.script = QString::fromStdString(GUI_CanonicalNewlines(t.str ? t.str : ""));
        op.scriptKind = GUI_PD_Text(t.text, sizeof t.text);
        break;
    // Any other type, including GUI_TARGET_NTSERVICE, yields kind None with empty fields.
    default:
        break;
    }
    return op;
}

void gui_ProcOperation::ToTarget(rc_target* t, std::string& storage) const {
    *t = rc_target{};
    // t was reset to an empty rc_target first, so kind None leaves every field zero and the
    // command case leaves str null.
    switch (kind) {
    case Command:
        t->type = GUI_TARGET_PATH;
        GUI_PD_SetText(t->path, sizeof t->path, path);
        GUI_PD_SetText(t->text, sizeof t->text, parameters);
        break;
    case Script:
        t->type = GUI_TARGET_SCRIPT;
        storage = GUI_CanonicalNewlines(script.toUtf8().constData());
        // t->str points into storage, so storage must stay alive and unchanged for as long as t is
        // used.
        t->str = storage.data();
        GUI_PD_SetText(t->text, sizeof t->text, scriptKind);
        break;
    case None:
        break;
    }
}

bool GUI_ValidateExecEnv(UIConv_ErrorLine_c* line, bool nt, const QString& user, const QString& group,
                         const QString& password, bool storedPassword) {
    // Name lengths below are counted in UTF-8 bytes, not characters.
    constexpr int kNameMax = 31;
    if (!nt) {
        if (user.isEmpty()) {
            line->DisplayError("User Name must be supplied.");
            return false;
        }
        if (user.toUtf8().size() > kNameMax) {
            line->DisplayError("User Name must not be longer than %d characters.", kNameMax);
            return false;
        }
        if (group.isEmpty()) {
            line->DisplayError("Group Name must be supplied.");
            return false;
        }
    } else if (!user.isEmpty()) {
        const int slash = user.indexOf(QLatin1Char('\\'));
        // "dom\" names no user: refused like "user" and "\user".
        if (slash <= 0 || slash == user.size() - 1) {
            line->DisplayError("User Name must be of the form Domain\\Username.");
            return false;
        }
        if (user.toUtf8().size() > kNameMax) {
            line->DisplayError("User Name must not be longer than %d characters.", kNameMax);
            return false;
        }
        // An empty field passes only when an encoded password is already stored, and then that
        // password stays as it is.
        if (password.isEmpty() && !storedPassword) {
            line->DisplayError("Password must be supplied.");
            return false;
        }
        if (password.toUtf8().size() > int(RC_PW_MAXLEN)) {
            line->DisplayError("Password must be at most %d characters.", int(RC_PW_MAXLEN));
            return false;
        }
    }
    // Runs on both platforms. On NT with an empty user, this is the only check that applies.
    if (group.toUtf8().size() > kNameMax) {
        line->DisplayError("Group Name must not be longer than %d characters.", kNameMax);
        return false;
    }
    return true;
}
