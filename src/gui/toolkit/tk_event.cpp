/*
 * Wraps each tk_Event in a single registered Qt event type and queues it for the window manager
 * singleton. The second overload fills the code, target, text and value, and marks the event
 * targeted only when the target is not null.
 */
#include "tk_event.h"

#include "tk_window.h"
#include "tk_wm.h"

#include <QCoreApplication>

tk_QueuedEvent::tk_QueuedEvent(tk_Event ev) : QEvent(TypeId()), ev_(std::move(ev)) {}

QEvent::Type tk_QueuedEvent::TypeId() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

bool tk_PostEvent(tk_Event ev) {
    tk_WindowManager* wm = tk_WindowManager::Instance();
    if (!wm) return false;
    QCoreApplication::postEvent(wm, new tk_QueuedEvent(std::move(ev)));
    return true;
}

bool tk_PostEvent(tk_Window* target, int code, const QString& text, qint64 value) {
    tk_Event ev;
    ev.code = code;
    ev.target = target;
    ev.targeted = target != nullptr;
    ev.text = text;
    ev.value = value;
    return tk_PostEvent(std::move(ev));
}
