// Logical events of the console: a numeric code, the window it is meant for, and what the field
// that raised it had to say (its text, a number). Every event travels through Qt's event queue as
// one custom event type and is dispatched by the window manager.
#pragma once

#include <QEvent>
#include <QPointer>
#include <QString>

class tk_Window;

enum : int {
    tk_EV_CREATE = -1,        // a window was added to the window manager for the first time
    tk_EV_WINDOW_CLOSE = -11, // the user (or code) asked to close a window
    tk_EV_EXIT = 1000,        // end the application (runs the exit function)
    tk_EV_CLOSED = 10000,     // what a window's handler receives for its close request
};

struct tk_Event {
    int code = 0;
    QPointer<tk_Window> target; // the window the event is meant for
    bool targeted = false;      // target was given (a null target then means it was deleted)
    QString text;               // text of the menu item, button or list row that raised the event
    qint64 value = 0;           // check state, row position or other number of the source
    QString source;             // object name of the field that raised the event
};

// The one custom event type that carries a tk_Event through Qt's queue.
class tk_QueuedEvent : public QEvent {
public:
    explicit tk_QueuedEvent(tk_Event ev);
    static QEvent::Type TypeId();
    const tk_Event& Ev() const { return ev_; }

private:
    tk_Event ev_;
};

// Puts the event at the end of the queue; false when no window manager exists to receive it.
bool tk_PostEvent(tk_Event ev);
bool tk_PostEvent(tk_Window* target, int code, const QString& text = {}, qint64 value = 0);
