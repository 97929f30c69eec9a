// Application services every window uses: modal message windows through one replaceable
// responder, file selection, beep, the busy pointer and help (tk_help.h).
#pragma once

#include <QString>
#include <QStringList>

#include <deque>
#include <optional>
#include <vector>

class tk_Window;
class QMessageBox;
class QAbstractButton;
class QWidget;

enum class tk_Answer { None, Yes, No, OK, Cancel };
enum : int { tk_BTN_YES = 1, tk_BTN_NO = 2, tk_BTN_OK = 4, tk_BTN_CANCEL = 8 };
enum class tk_MsgKind { Info, Warning, Error, Question };

struct tk_Message {
    tk_Window* owner = nullptr;
    QString title;
    QString text;
    int buttons = tk_BTN_OK;
    tk_MsgKind kind = tk_MsgKind::Info;
    // The button Return presses. None: No when the box offers it (a question that deletes, stops
    // or takes something off-line is not answered Yes by a stray Return), else OK, else the first.
    tk_Answer defaultAnswer = tk_Answer::None;
};

// The message window the default responder shows for m (not yet shown; the caller owns it), and
// the answer a button of it stands for.
QMessageBox* tk_NewMessageBox(const tk_Message& m, QWidget* parent);
tk_Answer tk_AnswerOfButton(const QMessageBox* box, const QAbstractButton* button);

struct tk_FileRequest {
    tk_Window* owner = nullptr;
    QString title;
    QString directory;
    QString filter; // as for QFileDialog, e.g. "Rule files (*.rul);;All files (*)"
    bool forWriting = false;
};

// Answers modal questions and file selections. The default shows real dialogs; tests install a
// scripted one.
class tk_Responder {
public:
    virtual ~tk_Responder() = default;
    virtual tk_Answer Answer(const tk_Message& m) = 0;
    virtual std::optional<QString> ChooseFile(const tk_FileRequest& r) = 0;
};

// Installs a responder (null: the default dialogs); returns the previous one.
tk_Responder* tk_SetResponder(tk_Responder* r);

// Shows a modal message window owned by owner and returns the chosen button. An answer the
// window does not offer counts as None.
tk_Answer tk_Ask(tk_Window* owner, const QString& title, const QString& text, int buttons,
                 tk_MsgKind kind = tk_MsgKind::Question, tk_Answer defaultAnswer = tk_Answer::None);
// Modal file chooser; nothing when the user cancels.
std::optional<QString> tk_ChooseFile(const tk_FileRequest& r);

// Answers from a script, oldest first, and records what was asked.
class tk_ScriptedResponder : public tk_Responder {
public:
    std::deque<tk_Answer> answers;
    std::deque<std::optional<QString>> files;
    std::vector<tk_Message> asked;
    std::vector<tk_FileRequest> fileRequests;
    int unscripted = 0; // questions that found the script empty (answered None)

    tk_Answer Answer(const tk_Message& m) override;
    std::optional<QString> ChooseFile(const tk_FileRequest& r) override;
};

void tk_Beep();

// Busy pointer over every window; nests (the pointer returns when the last push is popped).
void tk_BusyPush();
bool tk_BusyPop(); // false when not busy
int tk_BusyDepth();
class tk_BusyGuard {
public:
    tk_BusyGuard() { tk_BusyPush(); }
    ~tk_BusyGuard() { tk_BusyPop(); }
    tk_BusyGuard(const tk_BusyGuard&) = delete;
    tk_BusyGuard& operator=(const tk_BusyGuard&) = delete;
};

// Help: tk_help.h.
#include "tk_help.h"
