// A window with tabbed pages. Each page is an object of its own with an event handler; the window
// hands a page the events raised by fields inside it while it is the current page, and tells
// pages when they lose or gain the selection.
#pragma once

#include "tk_window.h"

#include <QPointer>

#include <memory>
#include <vector>

class QTabWidget;
class tk_Notebook;
class UIConv_NoteBookWin_c;

class UIConv_NoteBookPage_c {
public:
    // pageFieldName names the page widget (a tab of the window's notebook); a page that is not a
    // tab of the notebook is reported as a wrong field class.
    UIConv_NoteBookPage_c(UIConv_NoteBookWin_c* window, const char* pageFieldName,
                          const char* file = __builtin_FILE(), unsigned line = __builtin_LINE());
    virtual ~UIConv_NoteBookPage_c();
    UIConv_NoteBookPage_c(const UIConv_NoteBookPage_c&) = delete;
    UIConv_NoteBookPage_c& operator=(const UIConv_NoteBookPage_c&) = delete;

    // Returns 0 when handled, -1 to let the window handle it.
    virtual int Event(const tk_Event& ev);
    virtual void PageLostSelection() {}
    virtual void PageGotSelection() {}

    void Pvt_RegisterParent(UIConv_NoteBookWin_c* window) { window_ = window; }
    UIConv_NoteBookWin_c* Parent() const { return window_; }
    QWidget* Widget() const { return widget_; }
    int Index() const; // tab index, -1 when not a tab

private:
    UIConv_NoteBookWin_c* window_ = nullptr;
    QPointer<QWidget> widget_;
};

class UIConv_NoteBookWin_c : public tk_Window {
public:
    UIConv_NoteBookWin_c(const QString& resourceName, const char* notebookFieldName);
    ~UIConv_NoteBookWin_c() override;

    void RegisterChildPage(UIConv_NoteBookPage_c* page);
    void UnregisterChildPage(UIConv_NoteBookPage_c* page);
    UIConv_NoteBookPage_c* CurrentPage() const;
    // True when the event came from a field inside the current page.
    bool IsEventToBeRedirectedToPage(const tk_Event& ev) const;
    int Event(const tk_Event& ev) override;
    // Shows the window on that page.
    void ShowWindow(UIConv_NoteBookPage_c* page);
    QTabWidget* Tabs() const { return tabs_; }

private:
    void OnPageChanged(int lost, int got);
    UIConv_NoteBookPage_c* PageAt(int index) const;
    QPointer<QTabWidget> tabs_;
    std::unique_ptr<tk_Notebook> notebook_;
    std::vector<UIConv_NoteBookPage_c*> pages_;
};
