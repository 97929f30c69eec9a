/*
 * Wraps Qt fields with helpers the console's windows share. tk_Combo keeps its owned rows
 * index-aligned with a QComboBox's items, queuing texts in pending_ during a batch and pushing
 * them in at Flush; at kLargeRows rows it makes the box editable with a filtering completer.
 * tk_RadioGroup finds buttons by a numeric property. Free functions read and set text, give
 * message lines their coloured look (re-applied through a palette watcher), and compute contrast.
 * tk_Notebook reports page changes, and tk_AddFindField places a find field next to a tk_VtList
 * and installs one Ctrl+F shortcut per window that picks among the window's find fields.
 */
#include "tk_widgets.h"

#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QShortcut>
#include <QStyle>
#include <QToolBar>

#include "tk_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCompleter>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextEdit>

#include <algorithm>
#include <cmath>
#include <utility>

// ---- combo boxes ----

tk_Combo::tk_Combo(QComboBox* box) : box_(box) {
    // The box is emptied so its item indices start equal to the (empty) rows_ indices, which every
    // later method relies on.
    if (box_) box_->clear();
}

tk_Combo::~tk_Combo() = default;

// While batching, a row added at the end only joins rows_ and pending_; sizing waits for Flush.
// Rows placed before another row, or any add outside a batch, go into the box at once.
tk_ComboRow* tk_Combo::Add(std::unique_ptr<tk_ComboRow> row, const tk_ComboRow* before) {
    if (!row) return nullptr;
    if (batching_ && box_ && !before) {
        tk_ComboRow* r = row.get();
        rows_.push_back(std::move(row));
        longest_ = std::max(longest_, int(r->Text().size()));
        pending_.append(r->Text());
        return r;
    }
    // Pending texts must reach the box first, or pos, counted in rows_, would point past the box's
    // items.
    Flush();
    // A before that is not one of the rows (or null) means the end.
    int pos = before ? IndexOf(before) : -1;
    if (pos < 0) pos = int(rows_.size());
    tk_ComboRow* r = row.get();
    rows_.insert(rows_.begin() + pos, std::move(row));
    NoteRow(r->Text());
    if (box_) {
        const int cur = box_->currentIndex();
        box_->insertItem(pos, r->Text());
        // Inserting into an empty box selects the item; the selection is the caller's choice.
        if (cur < 0) box_->setCurrentIndex(-1);
    } else if (selected_ >= pos) {
        ++selected_;
    }
    return r;
}

namespace {
// Wider than this a large list does not grow: its longest texts show in the popup.
constexpr int kLargeMaxChars = 64;
} // namespace

// Only sets the flag; Add checks it on each call.
void tk_Combo::StartBatch() {
    batching_ = true;
}

void tk_Combo::EndBatch() {
    batching_ = false;
    Flush();
}

// The texts the box shows are kept so Flush can tell whether the new rows differ. Without a box
// there is nothing to compare, so replaced_ stays empty.
void tk_Combo::StartReplace() {
    Flush();
    replaced_.clear();
    if (box_) {
        replaced_.reserve(qsizetype(rows_.size()));
        for (const auto& r : rows_)
            replaced_.append(r->Text());
    }
    rows_.clear();
    selected_ = -1;
    replacing_ = true;
    // Setting batching_ makes the following Adds queue in pending_ while the box still shows the
    // old rows.
    batching_ = true;
}

void tk_Combo::Flush() {
    if (replacing_) {
        replacing_ = false;
        // Both lists are taken out empty, so a second Flush finds nothing to do.
        const QStringList texts = std::exchange(pending_, QStringList());
        const QStringList shown = std::exchange(replaced_, QStringList());
        // With equal texts the box keeps its items and current index, and the new rows take the
        // old rows' positions. Without a box the queued texts are just dropped, since rows_
        // already holds the rows.
        if (!box_ || texts == shown) return; // the box shows these rows already
        box_->clear();
        // rows_ already holds the new rows here, so a replacement of 200 or more rows turns the
        // box large before it is filled.
        SizeForRows();
        box_->insertItems(0, texts);
        box_->setCurrentIndex(-1); // the choice is the caller's
        return;
    }
    if (pending_.isEmpty()) return;
    const QStringList texts = std::exchange(pending_, QStringList());
    if (!box_) return;
    // Items are appended after the box's existing ones, matching the order the rows were pushed
    // onto rows_.
    SizeForRows(); // a large list is made large before its rows go in
    const int cur = box_->currentIndex();
    box_->insertItems(box_->count(), texts);
    if (cur < 0) box_->setCurrentIndex(-1);
}

void tk_Combo::NoteRow(const QString& text) {
    longest_ = std::max(longest_, int(text.size()));
    SizeForRows();
}

// Below kLargeRows (200) nothing changes. Once large, only the minimum width grows, capped at
// kLargeMaxChars: a longest text of 80 characters gives 64.
void tk_Combo::SizeForRows() {
    if (!box_ || int(rows_.size()) < kLargeRows) return;
    if (!large_)
        MakeLarge();
    else if (box_->minimumContentsLength() < std::min(longest_, kLargeMaxChars))
        box_->setMinimumContentsLength(std::min(longest_, kLargeMaxChars));
}

// large_ is set first so later SizeForRows calls only adjust the width.
void tk_Combo::MakeLarge() {
    large_ = true;
    QComboBox* b = box_;
    b->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    b->setMinimumContentsLength(std::min(longest_, kLargeMaxChars));
    if (auto* v = qobject_cast<QListView*>(b->view())) v->setUniformItemSizes(true);
    // The current index is read before and set again after the box becomes editable. With no
    // choice the edit text is emptied, so the field shows no row's text.
    const int current = b->currentIndex();
    b->setEditable(true);
    b->setInsertPolicy(QComboBox::NoInsert);
    b->setCurrentIndex(current);
    if (current < 0) b->setEditText(QString());
    // Becoming editable gives the box its completer; contains-matching and case-insensitive
    // matching turn typing into a filter over the rows.
    QCompleter* c = b->completer();
    c->setFilterMode(Qt::MatchContains);
    c->setCaseSensitivity(Qt::CaseInsensitive);
    c->setCompletionMode(QCompleter::PopupCompletion);
    if (auto* v = qobject_cast<QListView*>(c->popup())) v->setUniformItemSizes(true);
    // Leaving the field with a text that names no row shows the chosen row again (or nothing).
    QObject::connect(b->lineEdit(), &QLineEdit::editingFinished, b, [b] {
        // MatchFixedString compares whole texts without regard to case, so typing "abc" picks a
        // row "ABC". activated is emitted so listeners treat it as the user's choice.
        const int i = b->findText(b->lineEdit()->text(), Qt::MatchFixedString);
        if (i >= 0 && i != b->currentIndex()) {
            b->setCurrentIndex(i);
            emit b->activated(i);
        } else if (i < 0) {
            // No row has this text, so the edit goes back to the current row's text, or empty when
            // nothing is chosen.
            b->setEditText(b->currentIndex() >= 0 ? b->itemText(b->currentIndex()) : QString());
        }
    });
}

// Flushing first keeps positions equal in rows_ and the box. With a box, removeItem updates its
// own current index; without one, selected_ is cleared or moved down.
bool tk_Combo::Remove(tk_ComboRow* row) {
    Flush();
    const int pos = IndexOf(row);
    if (pos < 0) return false;
    if (box_)
        box_->removeItem(pos);
    else if (selected_ == pos)
        selected_ = -1;
    else if (selected_ > pos)
        --selected_;
    rows_.erase(rows_.begin() + pos);
    return true;
}

// Drops any queued or replace state but leaves batching_ as it is, so Adds still queue until
// EndBatch.
void tk_Combo::Clear() {
    pending_.clear();
    replaced_.clear();
    replacing_ = false;
    if (box_) box_->clear();
    rows_.clear();
    selected_ = -1;
}

// Any index outside the rows, -1 included, gives null. Selected relies on this when nothing is
// chosen.
tk_ComboRow* tk_Combo::At(int pos) const {
    return pos >= 0 && pos < int(rows_.size()) ? rows_[pos].get() : nullptr;
}

int tk_Combo::IndexOf(const tk_ComboRow* row) const {
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].get() == row) return int(i);
    return -1;
}

// No flush is needed: pending rows come after every row the box shows, so the box's current index
// still names the same row in rows_.
tk_ComboRow* tk_Combo::Selected() const {
    if (replacing_) return nullptr; // the rows the box shows are gone
    return At(box_ ? box_->currentIndex() : selected_);
}

// Flushing first makes a pending row's index exist in the box before it is selected.
bool tk_Combo::Select(const tk_ComboRow* row) {
    Flush();
    const int pos = IndexOf(row);
    if (pos < 0) return false;
    if (box_)
        box_->setCurrentIndex(pos);
    else
        selected_ = pos;
    return true;
}

// The search covers pending rows too; Select then flushes them into the box.
bool tk_Combo::SelectText(const QString& text) {
    for (const auto& r : rows_)
        if (r->Text() == text) return Select(r.get());
    return false;
}

bool tk_Combo::SelectValue(qint64 value) {
    for (const auto& r : rows_)
        if (r->Value() == value) return Select(r.get());
    return false;
}

void tk_Combo::ClearSelection() {
    if (box_) box_->setCurrentIndex(-1);
    selected_ = -1;
}

// ---- radio groups ----

namespace {
// The "value" property is tried first. If it is absent or does not convert to an int, "eventCode"
// is tried. With neither usable, the button has no value.
std::optional<int> ButtonValue(const QObject* b) {
    for (const char* p : {"value", "eventCode"}) {
        const QVariant v = b->property(p);
        bool ok = false;
        const int n = v.toInt(&ok);
        if (v.isValid() && ok) return n;
    }
    return std::nullopt;
}
} // namespace

// findChildren searches nested widgets too. Buttons without a value are left out, and QPointer
// turns a deleted button into null, which later loops skip.
tk_RadioGroup::tk_RadioGroup(QWidget* container) {
    if (!container) return;
    for (QRadioButton* b : container->findChildren<QRadioButton*>())
        if (ButtonValue(b)) buttons_.emplace_back(b);
}

bool tk_RadioGroup::Select(int value) {
    QRadioButton* match = nullptr;
    // The loop does not stop at a match, so when two buttons share a value the last one in the
    // list is chosen.
    for (const auto& p : buttons_)
        if (p && ButtonValue(p) == value) match = static_cast<QRadioButton*>(p.data());
    if (!match) return false;
    for (const auto& p : buttons_) {
        if (!p) continue;
        auto* b = static_cast<QRadioButton*>(p.data());
        // Buttons of one group may sit in different parents: set each one explicitly.
        const bool excl = b->autoExclusive();
        b->setAutoExclusive(false);
        b->setChecked(b == match);
        b->setAutoExclusive(excl);
    }
    return true;
}

std::optional<int> tk_RadioGroup::Selected() const {
    for (const auto& p : buttons_)
        if (p && static_cast<QRadioButton*>(p.data())->isChecked()) return ButtonValue(p);
    return std::nullopt;
}

void tk_RadioGroup::ClearSelection() {
    for (const auto& p : buttons_) {
        if (!p) continue;
        auto* b = static_cast<QRadioButton*>(p.data());
        const bool excl = b->autoExclusive();
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(excl);
    }
}

// Dereferencing is safe only because the constructor kept buttons that had a value at that time.
std::vector<int> tk_RadioGroup::Values() const {
    std::vector<int> out;
    for (const auto& p : buttons_)
        if (p) out.push_back(*ButtonValue(p));
    return out;
}

// ---- text ----

bool tk_SetText(QObject* f, const QString& text) {
    // Each kind gets its own setter (setPlainText, setTitle, setEditText). A combo box counts as
    // text-bearing here only when editable; any other object gives false.
    if (!f) return false;
    if (auto* w = qobject_cast<QLabel*>(f))
        w->setText(text);
    else if (auto* w = qobject_cast<QLineEdit*>(f))
        w->setText(text);
    else if (auto* w = qobject_cast<QPlainTextEdit*>(f))
        w->setPlainText(text);
    else if (auto* w = qobject_cast<QTextEdit*>(f))
        w->setPlainText(text);
    else if (auto* w = qobject_cast<QAbstractButton*>(f))
        w->setText(text);
    else if (auto* w = qobject_cast<QAction*>(f))
        w->setText(text);
    else if (auto* w = qobject_cast<QGroupBox*>(f))
        w->setTitle(text);
    else if (auto* w = qobject_cast<QMenu*>(f))
        w->setTitle(text);
    else if (auto* w = qobject_cast<QComboBox*>(f); w && w->isEditable())
        w->setEditText(text);
    else
        return false;
    return true;
}

// Unlike tk_SetText, a combo box gives its current text whether or not it is editable.
QString tk_Text(QObject* f) {
    if (!f) return {};
    if (auto* w = qobject_cast<QLabel*>(f)) return w->text();
    if (auto* w = qobject_cast<QLineEdit*>(f)) return w->text();
    if (auto* w = qobject_cast<QPlainTextEdit*>(f)) return w->toPlainText();
    if (auto* w = qobject_cast<QTextEdit*>(f)) return w->toPlainText();
    if (auto* w = qobject_cast<QAbstractButton*>(f)) return w->text();
    if (auto* w = qobject_cast<QAction*>(f)) return w->text();
    if (auto* w = qobject_cast<QGroupBox*>(f)) return w->title();
    if (auto* w = qobject_cast<QMenu*>(f)) return w->title();
    if (auto* w = qobject_cast<QComboBox*>(f)) return w->currentText();
    return {};
}

// A widget's own palette is used when one is given, else the application's. The Window colour
// decides which of the two fixed reds is returned.
QColor tk_ErrorColor(const QWidget* w) {
    const QPalette pal = w ? w->palette() : QApplication::palette();
    // Darker on a light background, lighter on a dark one.
    return !tk_IsDark(pal.color(QPalette::Window)) ? QColor(0xb0, 0x10, 0x10) : QColor(0xff, 0x70, 0x70);
}

namespace {
// Each sRGB channel is linearised, then weighted, giving 0 for black and 1 for white.
double relativeLuminance(const QColor& c) {
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    const QColor rgb = c.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}
} // namespace

// Both orders give the same ratio: white against black is 1.05 / 0.05 = 21, and any colour against
// itself is 1.
double tk_Contrast(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Mid grey (0.5 per channel) has luminance about 0.214. Against white that is about 3.98, against
// black about 5.28, so it is not dark.
bool tk_IsDark(const QColor& background) {
    // Dark when white text reads better on it than black text.
    return tk_Contrast(background, Qt::white) > tk_Contrast(background, Qt::black);
}

QColor tk_LegibleOn(const QColor& c, const QColor& background, double ratio) {
    // Towards black on a light background, towards white on a dark one, in small steps, keeping
    // the hue; the end of the way (black or white) always reads.
    const QColor target = tk_IsDark(background) ? QColor(Qt::white) : QColor(Qt::black);
    const QColor from = c.toRgb();
    // Twenty-one steps in 0.05 increments. Step 0 is c itself, so a colour that already reads
    // comes back unchanged. Step 20 is the target; reaching the final return means even black or
    // white misses the ratio, for example a ratio above 21.
    for (int step = 0; step <= 20; step++) {
        const double t = step / 20.0;
        const QColor m = QColor::fromRgbF(float(from.redF() + (target.redF() - from.redF()) * t),
                                          float(from.greenF() + (target.greenF() - from.greenF()) * t),
                                          float(from.blueF() + (target.blueF() - from.blueF()) * t));
        if (tk_Contrast(m, background) >= ratio) return m;
    }
    return target;
}

namespace {
class PaletteWatch : public QObject {
public:
    // Being w's child, the watcher is deleted with w, which also ends the filtering.
    PaletteWatch(QWidget* w, std::function<void()> callback) : QObject(w), callback_(std::move(callback)) {
        w->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == parent() && e->type() == QEvent::PaletteChange && !busy_) {
            busy_ = true; // the callback's own palette change is no new one
            callback_();
            busy_ = false;
        }
        // Returning false lets the widget still receive the palette change.
        return false;
    }

private:
    std::function<void()> callback_;
    bool busy_ = false;
};

// The message area's look from its palette: the window's background, the kind's text colour.
void applyMessageColours(QWidget* w) {
    QPalette pal = w->palette();
    // Colours come from the parent's palette, not w's own, so a colour set here is never read back
    // as the base. The error colour is replaced by the parent's normal colour when the kind
    // changes.
    const QPalette base = w->parentWidget() ? w->parentWidget()->palette() : QApplication::palette();
    if (w->property("tkMessageArea").toBool()) pal.setColor(QPalette::Base, base.color(QPalette::Window));
    const QPalette::ColorRole role = qobject_cast<QLabel*>(w) ? QPalette::WindowText : QPalette::Text;
    // A field never given a kind has no property; toInt then gives 0, which is None, not Error.
    const bool error = w->property("tkMessageKind").toInt() == int(tk_MessageKind::Error);
    pal.setColor(role, error ? tk_ErrorColor(w) : base.color(role));
    w->setPalette(pal);
}
} // namespace

QObject* tk_OnPaletteChange(QWidget* w, std::function<void()> callback) {
    return w ? new PaletteWatch(w, std::move(callback)) : nullptr;
}

void tk_MakeMessageArea(QObject* f) {
    auto* e = qobject_cast<QLineEdit*>(f);
    // The property marks a line edit already made a message area, so repeated calls add no second
    // watcher. Any other kind of field is ignored.
    if (!e || e->property("tkMessageArea").toBool()) return;
    e->setProperty("tkMessageArea", true);
    e->setReadOnly(true);
    e->setFrame(false);
    e->setFocusPolicy(Qt::ClickFocus); // its text can still be selected and copied
    if (e->accessibleName().isEmpty()) e->setAccessibleName(QStringLiteral("Message"));
    applyMessageColours(e);
    tk_OnPaletteChange(e, [e] { applyMessageColours(e); });
    // Without a frame the field could shrink to the text height; 8 pixels are kept around it.
    e->setMinimumHeight(std::max(e->minimumHeight(), e->fontMetrics().height() + 8));
}

void tk_ShowMessage(QObject* f, const QString& text, tk_MessageKind kind) {
    if (!f) return;
    tk_SetText(f, text);
    auto* w = qobject_cast<QWidget*>(f);
    if (!w) return;
    // A widget already given a kind, or made a message area, has a palette watcher; only the first
    // call adds one. Objects that are not widgets, such as actions, just get the text.
    const bool watched = w->property("tkMessageKind").isValid() || w->property("tkMessageArea").toBool();
    w->setProperty("tkMessageKind", int(kind));
    applyMessageColours(w);
    if (!watched) tk_OnPaletteChange(w, [w] { applyMessageColours(w); });
    auto* e = qobject_cast<QLineEdit*>(w);
    if (!e) return;
    // The icon action is looked up by name among direct children, so one action is created per
    // line edit and reused.
    auto* icon = e->findChild<QAction*>(QStringLiteral("tkMessageIcon"), Qt::FindDirectChildrenOnly);
    if (!icon) {
        icon = new QAction(e);
        icon->setObjectName(QStringLiteral("tkMessageIcon"));
        e->addAction(icon, QLineEdit::LeadingPosition);
    }
    // Error shows the critical icon and Notice the warning icon; Info and None keep the
    // information icon, which is hidden for None or an empty text.
    QStyle::StandardPixmap sp = QStyle::SP_MessageBoxInformation;
    if (kind == tk_MessageKind::Error) sp = QStyle::SP_MessageBoxCritical;
    if (kind == tk_MessageKind::Notice) sp = QStyle::SP_MessageBoxWarning;
    icon->setIcon(e->style()->standardIcon(sp, nullptr, e));
    icon->setVisible(kind != tk_MessageKind::None && !text.isEmpty());
}

// A null or unsupported object gives false.
bool tk_SetReadOnly(QObject* f, bool readOnly) {
    if (auto* w = qobject_cast<QLineEdit*>(f))
        w->setReadOnly(readOnly);
    else if (auto* w = qobject_cast<QPlainTextEdit*>(f))
        w->setReadOnly(readOnly);
    else if (auto* w = qobject_cast<QTextEdit*>(f))
        w->setReadOnly(readOnly);
    else
        return false;
    return true;
}

void tk_WatchCursorLine(QPlainTextEdit* edit, std::function<void(int)> callback) {
    if (!edit || !callback) return;
    // Lines are 1-based (blockNumber + 1). last starts at the cursor's line, so the callback runs
    // only on moving to another line, not on each move within one.
    auto last = std::make_shared<int>(edit->textCursor().blockNumber() + 1);
    QObject::connect(edit, &QPlainTextEdit::cursorPositionChanged, edit,
                     [edit, last, cb = std::move(callback)] {
                         const int line = edit->textCursor().blockNumber() + 1;
                         if (line == *last) return;
                         *last = line;
                         cb(line);
                     });
}

// ---- notebooks ----

tk_Notebook::tk_Notebook(QTabWidget* tabs) : tabs_(tabs) {}

int tk_Notebook::Count() const {
    return tabs_ ? tabs_->count() : 0;
}

int tk_Notebook::Current() const {
    return tabs_ ? tabs_->currentIndex() : -1;
}

bool tk_Notebook::SetCurrent(int page) {
    if (!tabs_ || page < 0 || page >= tabs_->count()) return false;
    tabs_->setCurrentIndex(page);
    return true;
}

QWidget* tk_Notebook::Page(int page) const {
    return tabs_ ? tabs_->widget(page) : nullptr;
}

// The callback gets the page held before each change. The first call reports the page current at
// connect time, which is -1 when there were no pages then.
void tk_Notebook::OnPageChanged(std::function<void(int, int)> callback) {
    if (!tabs_ || !callback) return;
    auto last = std::make_shared<int>(tabs_->currentIndex());
    QObject::connect(tabs_.data(), &QTabWidget::currentChanged, tabs_.data(),
                     [last, cb = std::move(callback)](int now) {
                         const int lost = *last;
                         *last = now;
                         cb(lost, now);
                     });
}

// ---- find fields ----

tk_FindField::tk_FindField(tk_VtList* list, QWidget* parent) : QLineEdit(parent), list_(list) {
    // Every text change, clearing included, goes to the list's find. A list that has been deleted
    // is skipped through the QPointer.
    setObjectName(QStringLiteral("tk_FindField"));
    setPlaceholderText(QStringLiteral("Find"));
    setAccessibleName(QStringLiteral("Find"));
    setToolTip(QStringLiteral("Shows only the rows that contain this text (Ctrl+F; Escape clears it)"));
    setClearButtonEnabled(true);
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (list_) list_->SetFind(text);
    });
}

// CountText(12, 340, true) gives "12 of 340 shown"; with no active find it gives an empty text.
QString tk_FindField::CountText(int shown, int total, bool active) {
    return active ? QStringLiteral("%1 of %2 shown").arg(shown).arg(total) : QString();
}

// Escape twice: the first clears the text (which resets the find through textChanged), the second
// moves focus to the list.
void tk_FindField::keyPressEvent(QKeyEvent* e) {
    QAbstractItemView* view = list_ ? list_->View() : nullptr;
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        if (!text().isEmpty())
            clear();
        else if (view)
            view->setFocus(Qt::ShortcutFocusReason);
        e->accept(); // handled here: a dialog does not close on it
        return;
    }
    // Down makes the first row current when none is, so the list has a row to act on. Without a
    // view the key goes to the line edit.
    if (e->key() == Qt::Key_Down && e->modifiers() == Qt::NoModifier && view) {
        view->setFocus(Qt::TabFocusReason);
        if (!view->currentIndex().isValid() && view->model() && view->model()->rowCount() > 0)
            view->setCurrentIndex(view->model()->index(0, 0));
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

namespace {

// Ctrl+F of a window: one shortcut for all its find fields.
void InstallFindShortcut(QWidget* root) {
    // The shortcut is found by name among root's direct children, so each window gets only one,
    // however many find fields it has.
    static const char* const kName = "tk_FindShortcut";
    if (!root || root->findChild<QShortcut*>(QLatin1String(kName), Qt::FindDirectChildrenOnly)) return;
    auto* sc = new QShortcut(QKeySequence::Find, root);
    sc->setObjectName(QLatin1String(kName));
    sc->setContext(Qt::WindowShortcut);
    QObject::connect(sc, &QShortcut::activated, root, [root] {
        QList<tk_FindField*> fields;
        for (QLineEdit* e : root->findChildren<QLineEdit*>()) // (no meta-object of its own)
            if (auto* f = dynamic_cast<tk_FindField*>(e); f && f->isVisibleTo(root) && f->isEnabled())
                fields << f;
        if (fields.isEmpty()) return;
        QWidget* focus = QApplication::focusWidget();
        tk_FindField* to = fields.first();
        // Fields are checked in findChildren order. The first one whose list view holds the focus
        // wins. Focus on a field moves on to the next field, wrapping around: with three fields
        // and focus in the last, the first is chosen. Otherwise the first field is chosen.
        for (int i = 0; i < fields.size(); ++i) {
            QAbstractItemView* view = fields[i]->List() ? fields[i]->List()->View() : nullptr;
            if (focus && view && (focus == view || view->isAncestorOf(focus))) {
                to = fields[i];
                break;
            }
            if (focus == fields[i]) {
                to = fields[(i + 1) % fields.size()];
                break;
            }
        }
        to->setFocus(Qt::ShortcutFocusReason);
        // Selecting the text lets typing replace the previous find.
        to->selectAll();
    });
}

// The layout (of parent's, or nested in it) that holds w directly.
QLayout* LayoutHolding(QLayout* layout, QWidget* w) {
    if (!layout) return nullptr;
    if (layout->indexOf(w) >= 0) return layout;
    for (int i = 0; i < layout->count(); ++i)
        if (QLayout* inner = LayoutHolding(layout->itemAt(i)->layout(), w)) return inner;
    return nullptr;
}

} // namespace

tk_FindField* tk_AddFindField(tk_Window* window, tk_VtList* list, QWidget* where,
                              std::function<void(const QString& countText)> onCount) {
    // Without a list no field is made.
    if (!list) return nullptr;
    QWidget* root = window ? window->Root() : nullptr;
    auto* field = new tk_FindField(list);
    // addWidget places the field in the tool bar.
    if (auto* bar = qobject_cast<QToolBar*>(where)) {
        bar->addWidget(field);
    } else if (QLayout* layout = where && where->parentWidget()
                                     ? LayoutHolding(where->parentWidget()->layout(), where)
                                     : nullptr) {
        // The field goes in at where's index, before it in the box layout.
        if (auto* box = qobject_cast<QBoxLayout*>(layout)) {
            box->insertWidget(box->indexOf(where), field);
        } else {
            // Another kind of layout: the field and where share where's place.
            auto* holder = new QWidget;
            auto* v = new QVBoxLayout(holder);
            v->setContentsMargins(0, 0, 0, 0);
            delete layout->replaceWidget(where, holder);
            v->addWidget(field);
            v->addWidget(where);
        }
    } else {
        // No layout holds where, so the field only gets a parent, with no place in any layout.
        field->setParent(where ? where->parentWidget() : root);
    }
    // Covers where having no parent widget: the window's root then takes the field.
    if (!field->parent() && root) field->setParent(root);
    InstallFindShortcut(root ? root : field->window());
    // The count text follows each change in shown rows. An empty onCount receives nothing.
    list->SetShownChanged([list, onCount = std::move(onCount)](int shown, int total) {
        if (onCount) onCount(tk_FindField::CountText(shown, total, list->FindActive()));
    });
    return field;
}
