#include "tk_services.h"

#include "tk_window.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

namespace {

QWidget* OwnerWidget(tk_Window* owner) {
    return owner ? owner->Root() : nullptr;
}

class DialogResponder : public tk_Responder {
public:
    tk_Answer Answer(const tk_Message& m) override {
        QMessageBox::Icon icon = QMessageBox::Information;
        switch (m.kind) {
        case tk_MsgKind::Info:
            icon = QMessageBox::Information;
            break;
        case tk_MsgKind::Warning:
            icon = QMessageBox::Warning;
            break;
        case tk_MsgKind::Error:
            icon = QMessageBox::Critical;
            break;
        case tk_MsgKind::Question:
            icon = QMessageBox::Question;
            break;
        }
        QMessageBox box(icon, m.title, m.text, QMessageBox::NoButton, OwnerWidget(m.owner));
        box.setWindowModality(Qt::ApplicationModal);
        QAbstractButton* yes = (m.buttons & tk_BTN_YES) ? box.addButton(QMessageBox::Yes) : nullptr;
        QAbstractButton* no = (m.buttons & tk_BTN_NO) ? box.addButton(QMessageBox::No) : nullptr;
        QAbstractButton* ok = (m.buttons & tk_BTN_OK) ? box.addButton(QMessageBox::Ok) : nullptr;
        QAbstractButton* cancel = (m.buttons & tk_BTN_CANCEL) ? box.addButton(QMessageBox::Cancel) : nullptr;
        if (!yes && !no && !ok && !cancel) ok = box.addButton(QMessageBox::Ok);
        // Escape means the cautious answer.
        if (cancel)
            box.setEscapeButton(cancel);
        else if (no)
            box.setEscapeButton(no);
        else if (ok)
            box.setEscapeButton(ok);
        box.exec();
        QAbstractButton* c = box.clickedButton();
        if (c && c == yes) return tk_Answer::Yes;
        if (c && c == no) return tk_Answer::No;
        if (c && c == ok) return tk_Answer::OK;
        if (c && c == cancel) return tk_Answer::Cancel;
        return tk_Answer::None;
    }

    std::optional<QString> ChooseFile(const tk_FileRequest& r) override {
        QFileDialog dlg(OwnerWidget(r.owner), r.title, r.directory, r.filter);
        dlg.setAcceptMode(r.forWriting ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dlg.setFileMode(r.forWriting ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        // The caller asks its own question before writing over a file.
        dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
        return dlg.selectedFiles().front();
    }
};

DialogResponder g_dialogs;
tk_Responder* g_responder = &g_dialogs;

bool Offers(int buttons, tk_Answer a) {
    switch (a) {
    case tk_Answer::Yes:
        return buttons & tk_BTN_YES;
    case tk_Answer::No:
        return buttons & tk_BTN_NO;
    case tk_Answer::OK:
        return (buttons & tk_BTN_OK) || buttons == 0;
    case tk_Answer::Cancel:
        return buttons & tk_BTN_CANCEL;
    case tk_Answer::None:
        return true;
    }
    return false;
}

int g_busy = 0;
QString g_helpRoot;

} // namespace

tk_Responder* tk_SetResponder(tk_Responder* r) {
    tk_Responder* old = g_responder == &g_dialogs ? nullptr : g_responder;
    g_responder = r ? r : &g_dialogs;
    return old;
}

tk_Answer tk_Ask(tk_Window* owner, const QString& title, const QString& text, int buttons, tk_MsgKind kind) {
    tk_Message m{owner, title, text, buttons, kind};
    // The pointer must not say "busy" while the operator is asked.
    const bool busy = QApplication::overrideCursor() != nullptr && g_busy > 0;
    if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
    tk_Answer a = g_responder->Answer(m);
    if (busy) QApplication::restoreOverrideCursor();
    return Offers(buttons, a) ? a : tk_Answer::None;
}

std::optional<QString> tk_ChooseFile(const tk_FileRequest& r) {
    return g_responder->ChooseFile(r);
}

tk_Answer tk_ScriptedResponder::Answer(const tk_Message& m) {
    asked.push_back(m);
    if (answers.empty()) {
        ++unscripted;
        return tk_Answer::None;
    }
    tk_Answer a = answers.front();
    answers.pop_front();
    return a;
}

std::optional<QString> tk_ScriptedResponder::ChooseFile(const tk_FileRequest& r) {
    fileRequests.push_back(r);
    if (files.empty()) {
        ++unscripted;
        return std::nullopt;
    }
    const bool chosen = files.front().has_value();
    const QString name = chosen ? *files.front() : QString();
    files.pop_front();
    if (!chosen) return std::nullopt;
    return name;
}

void tk_Beep() {
    QApplication::beep();
}

void tk_BusyPush() {
    if (g_busy++ == 0) QApplication::setOverrideCursor(Qt::WaitCursor);
}

bool tk_BusyPop() {
    if (g_busy == 0) return false;
    if (--g_busy == 0) QApplication::restoreOverrideCursor();
    return true;
}

int tk_BusyDepth() {
    return g_busy;
}

void tk_HelpSetRoot(const QString& directory) {
    g_helpRoot = directory;
}

QString tk_HelpRoot() {
    return g_helpRoot;
}

bool tk_HelpShow(const QString& topic) {
    if (g_helpRoot.isEmpty()) return false;
    QString page;
    // Topics are plain names; anything that could leave the help directory is ignored.
    if (!topic.isEmpty() && !topic.contains('/') && !topic.contains("..")) {
        const QString p = g_helpRoot + "/" + topic + ".html";
        if (QFileInfo(p).isFile()) page = p;
    }
    if (page.isEmpty()) {
        const QString index = g_helpRoot + "/index.html";
        if (!QFileInfo(index).isFile()) return false;
        page = index;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(page).absoluteFilePath()));
}
