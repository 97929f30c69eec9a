/*
 * Builds a window from a named layout, falling back to an empty frame when the layout cannot be
 * loaded. Callers reach its fields by name, and failed lookups go to a replaceable error hook.
 * After loading, the constructor watches the root widget and wires every object that carries
 * layout properties: fonts, bitmaps, help topics and event codes. Activated event sources post a
 * targeted tk_Event with the plain label text and a value through tk_PostEvent. Showing, hiding
 * and closing go through the window manager when one exists and straight to the root widget
 * otherwise.
 */
#include "tk_window.h"

#include "tk_access.h"
#include "tk_resources.h"
#include "tk_services.h"
#include "tk_widgets.h"
#include "tk_wm.h"

#include <QAbstractButton>
#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeySequence>
#include <QShortcut>
#include <QTabWidget>
#include <QVariant>

namespace {

// The hook is a function-local static, so it is created on first use. The default hook logs the
// message, file and line with qWarning.
tk_FieldErrorHook& Hook() {
    static tk_FieldErrorHook hook = [](const tk_FieldError& e) {
        qWarning("%s (%s, line %u)", e.message.c_str(), e.file, e.line);
    };
    return hook;
}

void Report(tk_FieldError e) {
    // Installing an empty function silences reports; the check avoids calling an empty
    // std::function, which would throw.
    if (Hook()) Hook()(e);
}

// The label of a menu item or button without its keyboard mnemonics.
QString PlainText(QString t) {
    QString out;
    out.reserve(t.size());
    // A single '&' is dropped and a doubled "&&" becomes one literal '&'. For example, "Save &&
    // E&xit" gives "Save & Exit", and a trailing lone '&' vanishes.
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i] == '&') {
            if (i + 1 < t.size() && t[i + 1] == '&') out += '&', ++i;
            continue;
        }
        out += t[i];
    }
    return out;
}

// Returns 0 when the property is absent or cannot convert to int, so 0 also means "no value" for
// the eventCode check.
int IntProperty(const QObject* o, const char* name) {
    const QVariant v = o->property(name);
    if (!v.isValid()) return 0;
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok ? n : 0;
}

} // namespace

tk_FieldErrorHook tk_SetFieldErrorHook(tk_FieldErrorHook hook) {
    // Moving out of the static leaves it valid but unspecified, and the next line overwrites it,
    // so the returned old hook is intact.
    tk_FieldErrorHook old = std::move(Hook());
    Hook() = std::move(hook);
    return old;
}

tk_Window::tk_Window(const QString& resourceName) : resourceName_(resourceName) {
    QString error;
    QWidget* root = tk_LoadLayout(resourceName, &error);
    // Records the real load result before the fallback replaces root, so IsLoaded() stays false
    // for the placeholder.
    loaded_ = root != nullptr;
    if (!root) {
        tk_FieldError e;
        e.kind = tk_FieldError::Missing;
        e.field = resourceName;
        e.message = QString("Unable to load window \"%1\": %2").arg(resourceName, error).toStdString();
        Report(e);
        // The placeholder takes the resource name as its object name and title, so FindField of
        // that name still finds the root.
        root = new QWidget;
        root->setObjectName(resourceName);
        root->setWindowTitle(resourceName);
    }
    root_ = root;
    // The filter renames and reorders controls on Show and turns a Close into a logical close
    // request. ConnectEventSources then wires only the objects that exist now.
    root_->installEventFilter(this);
    ConnectEventSources();
}

tk_Window::~tk_Window() {
    if (auto* wm = tk_WindowManager::Instance()) wm->Forget(this);
    // root_ is a QPointer, so data() is null once the widget is already gone, and deleting null
    // does nothing.
    delete root_.data();
}

QObject* tk_Window::FindField(const QString& name) const {
    if (!root_ || name.isEmpty()) return nullptr;
    // The root is matched separately because findChild searches only descendants.
    if (root_->objectName() == name) return root_;
    return root_->findChild<QObject*>(name);
}

QObject* tk_Window::GetField(const char* name, const char* file, unsigned line) {
    QObject* o = FindField(QString::fromUtf8(name));
    if (!o) {
        tk_FieldError e;
        e.kind = tk_FieldError::Missing;
        e.field = QString::fromUtf8(name);
        e.message = std::string("Bad GetField for ") + name;
        e.file = file;
        e.line = line;
        Report(e);
    }
    return o;
}

void tk_Window::ReportWrongClass(const char* name, QObject* o, const char* expected, const char* file,
                                 unsigned line) {
    tk_FieldError e;
    e.kind = tk_FieldError::WrongClass;
    e.field = QString::fromUtf8(name);
    e.actualClass = QString::fromLatin1(o->metaObject()->className());
    e.expectedClass = QString::fromLatin1(expected);
    e.message =
        QString("Field \"%1\" is a %2, not a %3").arg(e.field, e.actualClass, e.expectedClass).toStdString();
    e.file = file;
    e.line = line;
    Report(e);
}

// Answers 0 after closing on tk_EV_CLOSED and -1 for any other code, so a subclass calling the
// base can tell the event was not handled.
int tk_Window::Event(const tk_Event& ev) {
    if (ev.code == tk_EV_CLOSED) {
        Close();
        return 0;
    }
    return -1;
}

void tk_Window::Post(int code, const QString& text, qint64 value) {
    tk_PostEvent(this, code, text, value);
}

void tk_Window::SetTitle(const QString& title) {
    if (root_) root_->setWindowTitle(title);
}

QString tk_Window::Title() const {
    return root_ ? root_->windowTitle() : QString();
}

// With a manager, Add places, shows and raises the window; without one, only the root is shown.
void tk_Window::Show() {
    if (auto* wm = tk_WindowManager::Instance())
        wm->Add(this);
    else if (root_)
        root_->show();
}

void tk_Window::Hide() {
    // Only windows the manager holds go through Remove, which also remembers their place; other
    // windows are hidden directly.
    if (auto* wm = tk_WindowManager::Instance(); wm && wm->Contains(this))
        wm->Remove(this);
    else if (root_)
        root_->hide();
}

bool tk_Window::IsShown() const {
    return root_ && root_->isVisible();
}

void tk_Window::Close() {
    Hide();
    // Destruction waits for the event loop, so the object is still alive when the Event handler
    // that called Close returns.
    deleteLater();
}

bool tk_Window::SetFieldText(const QString& name, const QString& text) {
    return tk_SetText(FindField(name), text);
}

QString tk_Window::FieldText(const QString& name) const {
    return tk_Text(FindField(name));
}

bool tk_Window::SetFieldTip(const QString& name, const QString& tip) {
    QObject* o = FindField(name);
    if (auto* w = qobject_cast<QWidget*>(o)) {
        w->setToolTip(tip);
        return true;
    }
    if (auto* a = qobject_cast<QAction*>(o)) {
        a->setToolTip(tip);
        return true;
    }
    return false;
}

bool tk_Window::SetFieldEnabled(const QString& name, bool enabled) {
    QObject* o = FindField(name);
    if (auto* w = qobject_cast<QWidget*>(o)) {
        w->setEnabled(enabled);
        return true;
    }
    if (auto* a = qobject_cast<QAction*>(o)) {
        a->setEnabled(enabled);
        return true;
    }
    return false;
}

bool tk_Window::RemoveField(const QString& name) {
    QObject* o = FindField(name);
    // The root is never removed, so the window always keeps a widget.
    if (!o || o == root_) return false;
    if (auto* a = qobject_cast<QAction*>(o)) {
        // An action may sit in several menus and tool bars, so it is taken out of every widget
        // holding it before deletion.
        for (QObject* holder : a->associatedObjects())
            if (auto* w = qobject_cast<QWidget*>(holder)) w->removeAction(a);
        delete a;
        return true;
    }
    if (auto* w = qobject_cast<QWidget*>(o)) {
        // Deleted from the event loop: the field may be the sender of the signal being handled.
        w->hide();
        // Clearing the name makes FindField stop finding the widget while it awaits deletion, so a
        // second RemoveField of that name returns false.
        w->setObjectName(QString());
        w->deleteLater();
        return true;
    }
    return false;
}

bool tk_Window::eventFilter(QObject* watched, QEvent* e) {
    if (watched == root_ && e->type() == QEvent::Show) {
        // Pages and fields added since the layout was built are named and ordered as well, and
        // again when a notebook shows another page (pages are often filled when first shown).
        tk_NameControls(root_);
        tk_OrderTabs(root_);
        for (QTabWidget* tabs : root_->findChildren<QTabWidget*>()) {
            // The property marks a tab widget that is already connected, so repeated shows add no
            // duplicate handlers.
            if (tabs->property("tkOrdersTabs").toBool()) continue;
            tabs->setProperty("tkOrdersTabs", true);
            QObject::connect(tabs, &QTabWidget::currentChanged, this, [this] {
                tk_NameControls(root_);
                tk_OrderTabs(root_);
            });
        }
    }
    if (watched == root_ && e->type() == QEvent::Close && tk_WindowManager::Instance()) {
        // The window manager decides: the close becomes a logical close request.
        e->ignore();
        PostClose();
        return true;
    }
    return QObject::eventFilter(watched, e);
}

void tk_Window::ConnectEventSources() {
    if (!root_) return;
    QList<QObject*> all = root_->findChildren<QObject*>();
    // findChildren excludes the root itself, so it is prepended to honour properties set on the
    // root too.
    all.prepend(root_);
    for (QObject* o : all) {
        if (o->property("fontSlot").isValid()) {
            // isValid tells an unset property from slot 0. The font is applied only to widgets and
            // only for a slot that tk_Fonts accepts.
            const int slot = IntProperty(o, "fontSlot");
            if (auto* w = qobject_cast<QWidget*>(o); w && tk_Fonts::Valid(slot))
                w->setFont(tk_Fonts::Get(slot));
        }
        const QVariant bitmap = o->property("bitmap");
        if (bitmap.isValid()) tk_SetBitmap(o, bitmap.toString());
        const QVariant topic = o->property("helpTopic");
        if (auto* a = qobject_cast<QAction*>(o); a && topic.isValid()) {
            QObject::connect(a, &QAction::triggered, this, [t = topic.toString()] {
                if (!tk_HelpShow(t)) tk_Beep(); // no help installed: say so rather than do nothing
            });
        }
        // Objects without an eventCode, or with code 0, are not wired.
        if (IntProperty(o, "eventCode") != 0) tk_ConnectEventSource(this, o);
    }
    // F1 opens the help about this window: its own "helpTopic", else its layout's name.
    const QVariant own = root_->property("helpTopic");
    const QString topic = own.isValid() ? own.toString() : resourceName_;
    // Parented to the root, the shortcut is deleted with it and fires only while that window is
    // active.
    auto* f1 = new QShortcut(QKeySequence::HelpContents, root_);
    QObject::connect(f1, &QShortcut::activated, this, [topic] {
        if (!tk_HelpShow(topic)) tk_Beep();
    });
}

void tk_ConnectEventSource(tk_Window* w, QObject* source, int code) {
    if (!w || !source) return;
    // A zero argument falls back to the object's eventCode property; if that is still zero, there
    // is nothing to post.
    if (code == 0) code = IntProperty(source, "eventCode");
    if (code == 0) return;
    // Through the QPointer, the lambda posts nothing once the window is destroyed.
    QPointer<tk_Window> target(w);
    auto post = [target, source, code](const QString& text, qint64 value) {
        if (!target) return;
        tk_Event ev;
        ev.code = code;
        ev.target = target;
        ev.targeted = true;
        ev.text = text;
        ev.value = value;
        // The source name is read when the signal fires, so a rename after wiring is reflected.
        ev.source = source->objectName();
        tk_PostEvent(std::move(ev));
    };
    // Actions and buttons post their label without mnemonics and their checked state as the value.
    // A combo box posts the chosen item's text and index.
    if (auto* a = qobject_cast<QAction*>(source)) {
        QObject::connect(a, &QAction::triggered, w,
                         [a, post](bool checked) { post(PlainText(a->text()), checked); });
    } else if (auto* b = qobject_cast<QAbstractButton*>(source)) {
        QObject::connect(b, &QAbstractButton::clicked, w,
                         [b, post](bool checked) { post(PlainText(b->text()), checked); });
    } else if (auto* c = qobject_cast<QComboBox*>(source)) {
        QObject::connect(c, &QComboBox::activated, w,
                         [c, post](int index) { post(c->itemText(index), index); });
    }
}
