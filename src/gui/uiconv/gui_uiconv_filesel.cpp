/*
 * Runs the toolkit's file chooser in a loop and checks each chosen name before handing it to the
 * parent. Run fills a tk_FileRequest from the stored title, directory, filter and mode, then
 * repeats: a cancel ends with false, a name that fails CheckName asks again, and a passing name
 * goes to the parent with the box's type. CheckName rejects blank names and directories, opens a
 * file for reading to prove it can be read, and asks before a file for writing replaces an
 * existing one.
 */
#include "gui_uiconv_filesel.h"

#include "tk_services.h"

#include <QFileInfo>

#include <cstdio>

namespace {
const char* const kErrorTitle = "File Selection Error";
const char* const kConfirmTitle = "File Selection Confirm";

void Error(tk_Window* owner, const QString& text) {
    tk_Ask(owner, kErrorTitle, text, tk_BTN_OK, tk_MsgKind::Error);
}
} // namespace

UIConv_FileSelectionBox_c::UIConv_FileSelectionBox_c(tk_Window* parentWindow,
                                                     UIConv_FileSelectionParent_c* parent, int type,
                                                     Mode mode, const QString& title,
                                                     const QString& directory, const QString& filter)
    : window_(parentWindow), parent_(parent), type_(type), mode_(mode), title_(title), directory_(directory),
      filter_(filter) {}

bool UIConv_FileSelectionBox_c::CheckName(const QString& filename) {
    if (filename.trimmed().isEmpty()) {
        Error(window_, "Filename must be specified.");
        return false;
    }
    const QFileInfo fi(filename);
    if (fi.isDir()) {
        Error(window_, QString("\"%1\" is a directory, not a file.").arg(filename));
        return false;
    }
    if (mode_ == ForReading) {
        // Opening the file catches a missing file and a missing permission alike; the handle is
        // closed at once.
        FILE* f = fopen(filename.toLocal8Bit().constData(), "r");
        if (!f) {
            Error(window_, QString("Unable to open file \"%1\" for input.").arg(filename));
            return false;
        }
        fclose(f);
        return true;
    }
    if (fi.exists()) {
        const tk_Answer a = tk_Ask(window_, kConfirmTitle,
                                   QString("\"%1\" exists. Do you want to write over it?").arg(filename),
                                   tk_BTN_YES | tk_BTN_NO, tk_MsgKind::Question);
        return a == tk_Answer::Yes;
    }
    return true;
}

bool UIConv_FileSelectionBox_c::Run() {
    tk_FileRequest r;
    r.owner = window_;
    r.title = title_;
    r.directory = directory_;
    r.filter = filter_;
    r.forWriting = mode_ == ForWriting;
    for (;;) {
        const std::optional<QString> chosen = tk_ChooseFile(r);
        if (!chosen) return false;
        if (!CheckName(*chosen)) continue;
        // A null parent still ends with true.
        if (parent_) parent_->NotifyParentOfUserAction(type_, *chosen);
        return true;
    }
}
