// A console window built at run time from its BID_ layout in the resource bundle. Fields are found
// by object name (FID_..., MENUHDR_...); a missing field is reported through the field error hook
// and the window goes on without it. Buttons, check boxes, radio buttons, menu items, tool buttons
// and combo boxes whose layout gives them an "eventCode" property post that code to the window's
// Event handler when the user activates them; actions with a "helpTopic" property open help.
#pragma once

#include "tk_event.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <string>

struct tk_FieldError {
    enum Kind { Missing, WrongClass } kind = Missing;
    QString field;
    QString actualClass;   // for WrongClass
    QString expectedClass; // for WrongClass
    std::string message;   // "Bad GetField for <name>" for Missing
    const char* file = "";
    unsigned line = 0;
};

// Receives every failed field lookup. The default writes the message to the Qt warning log.
using tk_FieldErrorHook = std::function<void(const tk_FieldError&)>;
tk_FieldErrorHook tk_SetFieldErrorHook(tk_FieldErrorHook hook); // returns the previous hook

class tk_Window : public QObject {
public:
    // Loads the layout named resourceName (a BID_ name). When it cannot be loaded the window is an
    // empty frame, IsLoaded() is false and the failure went to the field error hook.
    explicit tk_Window(const QString& resourceName);
    ~tk_Window() override;
    tk_Window(const tk_Window&) = delete;
    tk_Window& operator=(const tk_Window&) = delete;

    bool IsLoaded() const { return loaded_; }
    const QString& ResourceName() const { return resourceName_; }
    QWidget* Root() const { return root_; }

    // The field of that name or null after reporting "Bad GetField for <name>".
    QObject* GetField(const char* name, const char* file = __builtin_FILE(),
                      unsigned line = __builtin_LINE());
    // Typed lookup: null (reported) when missing or not a T.
    template <class T>
    T* Field(const char* name, const char* file = __builtin_FILE(), unsigned line = __builtin_LINE()) {
        QObject* o = GetField(name, file, line);
        if (!o) return nullptr;
        if (auto* t = dynamic_cast<T*>(o)) return t;
        ReportWrongClass(name, o, T::staticMetaObject.className(), file, line);
        return nullptr;
    }
    // Silent lookup.
    QObject* FindField(const QString& name) const;

    // Handler of logical events; the default closes the window on tk_EV_CLOSED. Returns 0 when
    // the event was handled, -1 otherwise.
    virtual int Event(const tk_Event& ev);

    void Post(int code, const QString& text = {}, qint64 value = 0);
    void PostClose() { Post(tk_EV_WINDOW_CLOSE); }

    void SetTitle(const QString& title);
    QString Title() const;
    void Show(); // adds to the window manager and brings to front
    void Hide(); // removes from the window manager
    bool IsShown() const;
    // Removes the window from the manager, hides it and deletes it from the event loop.
    void Close();

    // Field helpers by name (silent when the field is missing; false then).
    bool SetFieldText(const QString& name, const QString& text);
    QString FieldText(const QString& name) const;
    bool SetFieldTip(const QString& name, const QString& tip);
    bool SetFieldEnabled(const QString& name, bool enabled);
    // Takes a field off the window: a widget is deleted, an action is removed from every menu
    // and tool bar and deleted.
    bool RemoveField(const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    friend class tk_WindowManager;
    void ReportWrongClass(const char* name, QObject* o, const char* expected, const char* file,
                          unsigned line);
    void ConnectEventSources();

    QString resourceName_;
    QPointer<QWidget> root_;
    bool loaded_ = false;
    bool created_ = false;
};

// Wires one object as an event source of the window (used for objects created at run time, such
// as menu items added to a menu): its "eventCode" property, or the given code when non-zero.
void tk_ConnectEventSource(tk_Window* w, QObject* source, int code = 0);
