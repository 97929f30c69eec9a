/*
 * This window shows the GUI_CommandLog records, one row per record, each row keeping the record's
 * index in Records(). Only one window exists at a time: the constructor registers itself in g_log
 * and Open reuses it. The constructor fills the list and installs a listener that appends a row
 * for each new record, and the destructor removes that listener. The detail pane, Copy and Copy as
 * Script are all built from SelectedRecords, which maps selected rows back to records through
 * their index.
 */
#include "gui_commandLog.h"

#include <QApplication>
#include <QClipboard>

#include <cstring>
#include <ctime>

#include "gui_rgConsole.h"
#include "gui_uiconv_list.h"
#include "tk_list.h"

namespace {

// The constructor sets g_log, and the destructor clears it only while it points at that window.
gui_commandLog_c* g_log = nullptr;

enum : int { kOpenCommand = 26050, kCopy = 26051, kCopyScript = 26052, kRowSelected = 26053 };

// A row remembers which record it shows.
class RecordRow : public tk_ListRow {
public:
    // The row's key is the record index written in decimal, for example "7" for Records()[7].
    RecordRow(const QString& text, size_t index)
        : tk_ListRow(text, QString::number(qulonglong(index))), index_(index) {}
    size_t Index() const { return index_; }

private:
    size_t index_;
};

// Cut or padded to a column's width, with one blank before the next column.
std::string cell(const std::string& s, size_t width) {
    // Control characters become blanks, and the result is always width+1 long. For example
    // cell("abc", 5) keeps "abc" and adds 5-3+1 = 3 blanks, while cell("abcdefg", 5) gives "abcde
    // ".
    std::string r = s.substr(0, width);
    for (char& c : r)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    return r + std::string(width - r.size() + 1, ' ');
}

} // namespace

std::string GUI_CommandLogRowText(const GUI_CommandRecord& r) {
    // If localtime_r fails, when stays empty and the time column is only blanks. "%Y-%m-%d
    // %H:%M:%S" is 19 characters, which fits the width-19 column exactly.
    char when[32] = "";
    time_t t = time_t(r.time);
    struct tm tmv;
    if (localtime_r(&t, &tmv)) strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &tmv);
    // Only the last column, ZrctlOrNone, is neither cut nor padded.
    return cell(when, 19) + cell(r.user, 10) + cell(r.agent, 10) + cell(r.operation, 46) +
           cell(r.Outcome(), 40) + r.ZrctlOrNone();
}

gui_commandLog_c* gui_commandLog_c::Instance() {
    return g_log;
}

gui_commandLog_c::gui_commandLog_c() : tk_Window(QStringLiteral("BID_COMMAND_LOG")) {
    g_log = this;
    auto* view = Field<QAbstractItemView>("FID_CMDLOG_LIST");
    list_ = std::make_unique<tk_VtList>(view, this);
    list_->SetMultiSelection(true);
    GetField("FID_CMDLOG_DETAIL");
    GetField("FID_CMDLOG_FILE");
    errLine_ = UIConv_ErrorLine_c(this, "FID_ERRLINE_CMDLOG");
    SetTitle(QStringLiteral("Command Log"));
    SetFieldText(QStringLiteral("FID_CMDLOG_FILE"),
                 QStringLiteral("Also kept in %1").arg(QString::fromStdString(GUI_CommandLogPath())));
    const auto& records = GUI_CommandLog::Instance().Records();
    list_->BeginRebuild();
    for (size_t i = 0; i < records.size(); i++)
        AddRow(records[i], i);
    list_->EndRebuild();
    // Scrolling to the last row shows the newest record.
    if (list_->Count() > 0) list_->ScrollTo(list_->At(list_->Count() - 1));
    if (!GUI_CommandLog::Instance().FileError().empty())
        errLine_.DisplayError("The command log file could not be written: %s",
                              GUI_CommandLog::Instance().FileError().c_str());
    // The listener assumes the new record is already last in Records(), so its index is size()-1.
    // It also rechecks the file error on every record.
    GUI_CommandLog::Instance().SetListener([this](const GUI_CommandRecord& r) {
        AddRow(r, GUI_CommandLog::Instance().Records().size() - 1);
        if (list_->Count() > 0) list_->ScrollTo(list_->At(list_->Count() - 1));
        const std::string& why = GUI_CommandLog::Instance().FileError();
        if (!why.empty()) errLine_.DisplayError("The command log file could not be written: %s", why.c_str());
    });
    if (Root()) Root()->resize(UIConv_WindowWidthForLists({list_.get()}, 40, 760), 520);
}

gui_commandLog_c::~gui_commandLog_c() {
    // Only the registered window detaches the listener, so a stray instance cannot drop the live
    // window's updates.
    if (g_log == this) {
        GUI_CommandLog::Instance().SetListener(nullptr);
        g_log = nullptr;
    }
}

gui_commandLog_c* gui_commandLog_c::Open() {
    gui_commandLog_c* w = g_log ? g_log : new gui_commandLog_c();
    UIConv_ShowWindow(w);
    return w;
}

void gui_commandLog_c::RegisterOpener() {
    // The opener ignores the console and rule summary it receives.
    gui_rgConsole_c::SetOpener(kOpenCommand, [](gui_rgConsole_c*, const rum_ruleSummary*) { Open(); });
}

void gui_commandLog_c::AddRow(const GUI_CommandRecord& r, size_t index) {
    auto row = std::make_unique<RecordRow>(QString::fromStdString(GUI_CommandLogRowText(r)), index);
    row->SetCodes(kRowSelected, 0);
    list_->Add(std::move(row));
}

int gui_commandLog_c::RowCount() const {
    return list_->Count();
}

// A row that is not a RecordRow, or whose index is past the end of Records(), is skipped. The
// result holds copies of the records.
std::vector<GUI_CommandRecord> gui_commandLog_c::SelectedRecords() const {
    const auto& records = GUI_CommandLog::Instance().Records();
    std::vector<GUI_CommandRecord> out;
    for (tk_ListRow* row : list_->SelectedRows())
        if (auto* r = dynamic_cast<RecordRow*>(row); r && r->Index() < records.size())
            out.push_back(records[r->Index()]);
    return out;
}

void gui_commandLog_c::SelectAll() {
    for (int i = 0; i < list_->Count(); i++)
        list_->AddToSelection(list_->At(i));
    // The detail pane is rebuilt once, after every row is selected.
    ShowDetail();
}

QString gui_commandLog_c::CopyText() const {
    std::string t;
    for (const auto& r : SelectedRecords())
        t += GUI_CommandRecordText(r) + "\n";
    return QString::fromStdString(t);
}

QString gui_commandLog_c::ScriptText() const {
    return QString::fromStdString(GUI_CommandScript(SelectedRecords()));
}

// With nothing selected the pane is cleared. A record without a zrctl line gets a "# " comment in
// its place.
void gui_commandLog_c::ShowDetail() {
    std::string t;
    for (const auto& r : SelectedRecords())
        t += "# " + r.operation + ": " + r.Outcome() + "\n" +
             (r.zrctl.empty() ? "# " + r.ZrctlOrNone() : r.zrctl) + "\n";
    SetFieldText(QStringLiteral("FID_CMDLOG_DETAIL"), QString::fromStdString(t));
}

int gui_commandLog_c::Event(const tk_Event& ev) {
    errLine_.ClearOnEvent(ev.code);
    switch (ev.code) {
    case kRowSelected:
        ShowDetail();
        return 0;
    case kCopy:
    case kCopyScript: {
        // With nothing selected the clipboard is left alone and only an error is shown.
        if (SelectedRecords().empty()) {
            errLine_.DisplayError("Select the rows to copy first.");
            return 0;
        }
        QApplication::clipboard()->setText(ev.code == kCopy ? CopyText() : ScriptText());
        errLine_.DisplayInfo(ev.code == kCopy ? "The selected rows were copied."
                                              : "The selected rows were copied as a shell script.");
        return 0;
    }
    case tk_EV_CLOSED:
        Close();
        return 0;
    default:
        return tk_Window::Event(ev);
    }
}
