// Thin wrappers for the other field kinds the console uses: combo boxes with rows that carry a
// value, radio groups with numeric values, text fields and tabbed notebooks.
#pragma once

#include <QPointer>
#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QComboBox> // QPointer<QComboBox> members need the complete type
#include <QLineEdit>

#include "tk_list.h"
class QPlainTextEdit;
class QTabWidget;
class QWidget;
class tk_Window;

class tk_ComboRow {
public:
    explicit tk_ComboRow(QString text = {}, qint64 value = 0) : text_(std::move(text)), value_(value) {}
    virtual ~tk_ComboRow() = default;
    const QString& Text() const { return text_; }
    qint64 Value() const { return value_; }

private:
    QString text_;
    qint64 value_;
};

// The rows of a drop-down list, kept in the same order as the combo box's items. A null combo
// box (missing field) keeps the rows without showing them.
class tk_Combo {
public:
    explicit tk_Combo(QComboBox* box);
    ~tk_Combo();
    QComboBox* Box() const { return box_; }

    tk_ComboRow* Add(std::unique_ptr<tk_ComboRow> row, const tk_ComboRow* before = nullptr);
    bool Remove(tk_ComboRow* row);
    void Clear();
    int Count() const { return int(rows_.size()); }
    tk_ComboRow* At(int pos) const;
    int IndexOf(const tk_ComboRow* row) const;

    tk_ComboRow* Selected() const;
    bool Select(const tk_ComboRow* row);
    bool SelectText(const QString& text); // first row with that text
    bool SelectValue(qint64 value);       // first row with that value
    void ClearSelection();

    // From this many rows on a drop-down list is a large one: sized from the length of its longest
    // text instead of by measuring every row, its rows laid out at one height, and typing in it
    // filters the rows (any part of the text, any case); what is typed never becomes a row.
    static constexpr int kLargeRows = 200;
    bool Large() const { return large_; }

    // Rows added at the end between StartBatch and EndBatch reach the combo box together at the
    // end, or when anything else is asked of the combo meanwhile (one insertion for a long list
    // instead of one each).
    void StartBatch();
    void EndBatch();
    // A batch that replaces every row: the combo is empty (nothing selected) for what is added
    // until EndBatch, while the box goes on showing the old rows; it keeps them (and its choice)
    // when the new rows have the same texts in the same order.
    void StartReplace();

private:
    void NoteRow(const QString& text);
    void SizeForRows();
    void MakeLarge();
    void Flush();

    QPointer<QComboBox> box_;
    std::vector<std::unique_ptr<tk_ComboRow>> rows_;
    int selected_ = -1; // used when there is no combo box
    int longest_ = 0;   // characters of the longest text added
    bool large_ = false;
    bool batching_ = false;
    bool replacing_ = false;
    QStringList pending_;  // texts of the last rows, not in the box yet
    QStringList replaced_; // while replacing: the texts the box shows
};

// The radio buttons inside a container widget. A button's value is its "value" property, else
// its "eventCode" property.
class tk_RadioGroup {
public:
    explicit tk_RadioGroup(QWidget* container);
    int Count() const { return int(buttons_.size()); }
    bool Select(int value); // false when no button has that value (selection unchanged)
    std::optional<int> Selected() const;
    void ClearSelection();
    std::vector<int> Values() const;

private:
    std::vector<QPointer<QWidget>> buttons_;
};

// Text of any text-bearing field: labels, line edits, text edits, buttons, actions, group boxes,
// menus (their title), combo boxes (current text). False/empty for other objects or null.
bool tk_SetText(QObject* field, const QString& text);
QString tk_Text(QObject* field);
bool tk_SetReadOnly(QObject* field, bool readOnly);

// A window's message line shown as a message area rather than an input field: no frame, the
// window's background, read-only. tk_ShowMessage sets its text with the kind's look: an error
// with an icon and the error colour, a notice with a warning icon, information neutral with an
// information icon; None clears the look (and the text when empty).
enum class tk_MessageKind { None, Error, Info, Notice };
void tk_MakeMessageArea(QObject* field);
void tk_ShowMessage(QObject* field, const QString& text, tk_MessageKind kind);
// The error colour of the field's palette (red that reads on its background).
QColor tk_ErrorColor(const QWidget* w);
// Colours set by hand against the palette: the contrast ratio of two colours (1 to 21, as the
// accessibility guidelines measure it), whether a background is dark, and a colour of the same
// hue made darker or lighter until it reads on the background with at least that ratio.
double tk_Contrast(const QColor& a, const QColor& b);
bool tk_IsDark(const QColor& background);
QColor tk_LegibleOn(const QColor& c, const QColor& background, double ratio = 4.5);
// Calls back whenever the widget's palette changes (the desktop switched between light and
// dark), for colours set by hand from the palette; the callback may set the widget's palette.
// Returns the watcher (a child of w; deleting it ends the calls).
QObject* tk_OnPaletteChange(QWidget* w, std::function<void()> callback);
// Calls back with the 1-based line number whenever the cursor moves to another line.
void tk_WatchCursorLine(QPlainTextEdit* edit, std::function<void(int line)> callback);

// A tabbed notebook.
class tk_Notebook {
public:
    explicit tk_Notebook(QTabWidget* tabs);
    int Count() const;
    int Current() const; // -1 when none
    bool SetCurrent(int page);
    QWidget* Page(int page) const;
    // Called with the page that lost and the page that got the selection.
    void OnPageChanged(std::function<void(int lost, int got)> callback);

private:
    QPointer<QTabWidget> tabs_;
};

// The find field of a list: placeholder and accessible name "Find", a clear button. Typing sets
// the list's find at each keystroke; Escape clears it, or, when it is empty already, goes back to
// the list; Down goes to the list as well. Ctrl+F anywhere in the window focuses the field and
// selects its text (in a window with several, the one of the list in focus, else the next one).
class tk_FindField : public QLineEdit {
public:
    explicit tk_FindField(tk_VtList* list, QWidget* parent = nullptr);
    tk_VtList* List() const { return list_; }
    // "N of M shown" while a find is active, "" when none.
    static QString CountText(int shown, int total, bool active);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    QPointer<tk_VtList> list_;
};

// Adds a find field for list to the window: in the tool bar when where is one, else just above
// where (the list's view, or a widget holding it) in its layout. onCount (may be empty) receives
// the count text (tk_FindField::CountText) whenever it changes, for the window's status bar or
// the list's title. Returns the field (owned by the window).
tk_FindField* tk_AddFindField(tk_Window* window, tk_VtList* list, QWidget* where,
                              std::function<void(const QString& countText)> onCount);
