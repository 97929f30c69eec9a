/*
 * Pages register with their window when constructed and unregister when destroyed, and the window
 * clears each page's back-pointer when it goes first. Events whose source name is the current
 * page's widget or one of its descendants go to that page first; tab changes are mapped to pages
 * by asking each page its current tab index.
 */
#include "gui_uiconv_notebook.h"

#include "gui_uiconv_field.h"
#include <QComboBox> // tk_widgets.h needs the complete type
#include "tk_widgets.h"

#include <QTabWidget>

#include <algorithm>

UIConv_NoteBookPage_c::UIConv_NoteBookPage_c(UIConv_NoteBookWin_c* window, const char* pageFieldName,
                                             const char* file, unsigned line) {
    if (!window) return;
    auto* w = qobject_cast<QWidget*>(window->GetField(pageFieldName, file, line));
    // A field that is not a tab of this notebook is reported and dropped, but the page still
    // registers, so its Index() stays -1.
    if (w && (!window->Tabs() || window->Tabs()->indexOf(w) < 0)) {
        UIConv_ReportBadFieldClass("UIConv_NoteBookPage_c", pageFieldName, file, line);
        w = nullptr;
    }
    widget_ = w;
    window->RegisterChildPage(this);
}

UIConv_NoteBookPage_c::~UIConv_NoteBookPage_c() {
    // window_ is null when the window was destroyed first, because its destructor clears it.
    if (window_) window_->UnregisterChildPage(this);
}

int UIConv_NoteBookPage_c::Event(const tk_Event&) {
    return -1;
}

int UIConv_NoteBookPage_c::Index() const {
    return window_ && window_->Tabs() && widget_ ? window_->Tabs()->indexOf(widget_) : -1;
}

UIConv_NoteBookWin_c::UIConv_NoteBookWin_c(const QString& resourceName, const char* notebookFieldName)
    : tk_Window(resourceName) {
    tabs_ = qobject_cast<QTabWidget*>(UIConv_GetCheckedField<QTabWidget>(
        this, notebookFieldName, "UIConv_NoteBookWin_c", __FILE__, __LINE__));
    notebook_ = std::make_unique<tk_Notebook>(tabs_);
    notebook_->OnPageChanged([this](int lost, int got) { OnPageChanged(lost, got); });
}

UIConv_NoteBookWin_c::~UIConv_NoteBookWin_c() {
    // Clears the back-pointers so that pages destroyed later do not call into a destroyed window.
    for (UIConv_NoteBookPage_c* p : pages_)
        p->Pvt_RegisterParent(nullptr);
}

void UIConv_NoteBookWin_c::RegisterChildPage(UIConv_NoteBookPage_c* page) {
    if (!page || std::find(pages_.begin(), pages_.end(), page) != pages_.end()) return;
    pages_.push_back(page);
    page->Pvt_RegisterParent(this);
}

void UIConv_NoteBookWin_c::UnregisterChildPage(UIConv_NoteBookPage_c* page) {
    pages_.erase(std::remove(pages_.begin(), pages_.end(), page), pages_.end());
}

UIConv_NoteBookPage_c* UIConv_NoteBookWin_c::PageAt(int index) const {
    if (index < 0) return nullptr;
    // Each page's tab index is looked up anew on every call, so the match still holds after tabs
    // are reordered.
    for (UIConv_NoteBookPage_c* p : pages_)
        if (p->Index() == index) return p;
    return nullptr;
}

UIConv_NoteBookPage_c* UIConv_NoteBookWin_c::CurrentPage() const {
    return PageAt(notebook_->Current());
}

bool UIConv_NoteBookWin_c::IsEventToBeRedirectedToPage(const tk_Event& ev) const {
    UIConv_NoteBookPage_c* page = CurrentPage();
    // An event without a source name is never redirected.
    if (!page || !page->Widget() || ev.source.isEmpty()) return false;
    if (page->Widget()->objectName() == ev.source) return true;
    // findChild searches all descendants by object name, not just direct children.
    return page->Widget()->findChild<QObject*>(ev.source) != nullptr;
}

int UIConv_NoteBookWin_c::Event(const tk_Event& ev) {
    if (IsEventToBeRedirectedToPage(ev)) {
        // Any result other than 0 falls through to the window's own handling.
        if (CurrentPage()->Event(ev) == 0) return 0;
    }
    return tk_Window::Event(ev);
}

void UIConv_NoteBookWin_c::ShowWindow(UIConv_NoteBookPage_c* page) {
    // With a null page or one that is not a tab, the window shows on whatever page is current.
    if (page && page->Index() >= 0) notebook_->SetCurrent(page->Index());
    Show();
}

void UIConv_NoteBookWin_c::OnPageChanged(int lost, int got) {
    if (UIConv_NoteBookPage_c* p = PageAt(lost)) p->PageLostSelection();
    if (UIConv_NoteBookPage_c* p = PageAt(got)) p->PageGotSelection();
}
