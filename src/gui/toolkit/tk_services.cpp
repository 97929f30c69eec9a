/*
 * Puts the toolkit's questions to the operator and asks for files, and also keeps the busy
 * pointer. Every question and file request goes to one responder. By default this is
 * DialogResponder, which shows real dialogs; tk_SetResponder can swap in another one, such as
 * tk_ScriptedResponder, which answers from queues and records what was asked. tk_Ask turns any
 * answer the offered buttons do not allow into None. The busy depth counter is shared by
 * tk_BusyPush, tk_BusyPop and tk_Ask.
 */
#include "tk_services.h"

#include "tk_window.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include <memory>

namespace {

QWidget* OwnerWidget(tk_Window* owner) {
    return owner ? owner->Root() : nullptr;
}

class DialogResponder : public tk_Responder {
public:
    tk_Answer Answer(const tk_Message& m) override {
        // The box is deleted when the question is answered. An Escape press on the box gives its
        // escape button as clickedButton.
        std::unique_ptr<QMessageBox> box(tk_NewMessageBox(m, OwnerWidget(m.owner)));
        box->exec();
        return tk_AnswerOfButton(box.get(), box->clickedButton());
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

// Buttons 0 offer OK, matching the single OK button that tk_NewMessageBox shows then; None is
// always allowed.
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

QMessageBox::StandardButton ButtonOf(tk_Answer a) {
    switch (a) {
    case tk_Answer::Yes:
        return QMessageBox::Yes;
    case tk_Answer::No:
        return QMessageBox::No;
    case tk_Answer::OK:
        return QMessageBox::Ok;
    case tk_Answer::Cancel:
        return QMessageBox::Cancel;
    case tk_Answer::None:
        break;
    }
    return QMessageBox::NoButton;
}

int g_busy = 0;

} // namespace

QMessageBox* tk_NewMessageBox(const tk_Message& m, QWidget* parent) {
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
    auto* box = new QMessageBox(icon, m.title, m.text, QMessageBox::NoButton, parent);
    box->setWindowModality(Qt::ApplicationModal);
    int buttons = m.buttons;
    // A mask with none of the four buttons falls back to OK alone.
    if (!(buttons & (tk_BTN_YES | tk_BTN_NO | tk_BTN_OK | tk_BTN_CANCEL))) buttons = tk_BTN_OK;
    if (buttons & tk_BTN_YES) box->addButton(QMessageBox::Yes);
    if (buttons & tk_BTN_NO) box->addButton(QMessageBox::No);
    if (buttons & tk_BTN_OK) box->addButton(QMessageBox::Ok);
    if (buttons & tk_BTN_CANCEL) box->addButton(QMessageBox::Cancel);
    // Escape means the cautious answer; so does Return unless the caller chose otherwise.
    QAbstractButton* cautious = box->button(QMessageBox::Cancel);
    if (!cautious) cautious = box->button(QMessageBox::No);
    if (!cautious) cautious = box->button(QMessageBox::Ok);
    if (cautious) box->setEscapeButton(cautious);
    QMessageBox::StandardButton def = QMessageBox::NoButton;
    // The caller's default counts only when that button is shown.
    if (m.defaultAnswer != tk_Answer::None && box->button(ButtonOf(m.defaultAnswer)))
        def = ButtonOf(m.defaultAnswer);
    if (def == QMessageBox::NoButton && box->button(QMessageBox::No)) def = QMessageBox::No;
    if (def == QMessageBox::NoButton && box->button(QMessageBox::Ok)) def = QMessageBox::Ok;
    if (def != QMessageBox::NoButton) box->setDefaultButton(def);
    return box;
}

tk_Answer tk_AnswerOfButton(const QMessageBox* box, const QAbstractButton* c) {
    if (!box || !c) return tk_Answer::None;
    if (c == box->button(QMessageBox::Yes)) return tk_Answer::Yes;
    if (c == box->button(QMessageBox::No)) return tk_Answer::No;
    if (c == box->button(QMessageBox::Ok)) return tk_Answer::OK;
    if (c == box->button(QMessageBox::Cancel)) return tk_Answer::Cancel;
    return tk_Answer::None;
}

tk_Responder* tk_SetResponder(tk_Responder* r) {
    // Gives back the previous custom responder, or null when the default was in use. A null
    // argument restores the dialogs.
    tk_Responder* old = g_responder == &g_dialogs ? nullptr : g_responder;
    g_responder = r ? r : &g_dialogs;
    return old;
}

tk_Answer tk_Ask(tk_Window* owner, const QString& title, const QString& text, int buttons, tk_MsgKind kind,
                 tk_Answer defaultAnswer) {
    tk_Message m{owner, title, text, buttons, kind, defaultAnswer};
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
    // An empty queue answers None and counts the question as unscripted.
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
    // An entry holding no value scripts a cancelled dialog, which differs from an empty queue
    // because it is not counted.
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
    // Only the outermost push sets the wait cursor; nested pushes just count.
    if (g_busy++ == 0) QApplication::setOverrideCursor(Qt::WaitCursor);
}

bool tk_BusyPop() {
    // An unmatched pop returns false and leaves the cursor alone.
    if (g_busy == 0) return false;
    if (--g_busy == 0) QApplication::restoreOverrideCursor();
    return true;
}

int tk_BusyDepth() {
    return g_busy;
}

