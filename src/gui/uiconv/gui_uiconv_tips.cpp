/*
 * Reads one frame out of a plain-text tips file and shows it in a single shared tips window.
 * ReadFrame scans the file line by line, tracking whether it is inside a frame and whether that
 * frame's ID is the one asked for. OpenBox calls it and reports any failure in a modal error box.
 * Otherwise it creates the window on first use, or reuses the one held in g_box, and puts the text
 * into the read-only field that kText names. Text and CopySelectedText work on that same field.
 */
#include "gui_uiconv_tips.h"

#include "tk_services.h"
#include <QComboBox> // tk_widgets.h needs the complete type
#include "tk_widgets.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextStream>

namespace {
const char* const kText = "FID_FRAME_TEXT_TIPS_BOX";
// QPointer turns null when the window is destroyed, so BoxIsOpen and Box then see null and OpenBox
// builds a new window instead of touching a dangling one.
QPointer<UIConv_TipsBox_c> g_box;
} // namespace

UIConv_TipsBox_c::UIConv_TipsBox_c() : tk_Window("BID_TIPS_BOX") {
    SetTitle("Tips");
}

bool UIConv_TipsBox_c::ReadFrame(const QString& tipsFile, const QString& frameID, QString* text) {
    QFile f(tipsFile);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *text = "Cannot display tips, tips file was not installed correctly.";
        return false;
    }
    QTextStream in(&f);
    int lineNo = 0;
    bool inFrame = false, wanted = false;
    QStringList body;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        ++lineNo;
        const QString t = line.trimmed();
        if (!inFrame) {
            // Only "FRAME" alone or followed by a space or tab starts a frame, so "FRAMEWORK" is
            // ignored; a bare "FRAME" reaches the missing-ID error.
            if (t == "FRAME" || t.startsWith("FRAME ") || t.startsWith("FRAME\t")) {
                // mid(5) drops the letters of "FRAME"; e.g. "FRAME\tintro " is trimmed to
                // "FRAME\tintro", then "\tintro", then "intro".
                const QString id = t.mid(5).trimmed();
                if (id.isEmpty()) {
                    *text =
                        QString("TIPS file error: line %1 has bad format, is missing frameID").arg(lineNo);
                    return false;
                }
                inFrame = true;
                // A frame with another ID is still entered, so that its lines are skipped until
                // its own END_FRAME; a FRAME line inside any frame is not a new header.
                wanted = id == frameID;
            }
            continue;
        }
        if (t == "END_FRAME") {
            if (wanted) {
                *text = body.join('\n');
                return true;
            }
            inFrame = false;
            continue;
        }
        // Body lines keep their indentation, because only the marker comparisons use the trimmed
        // copy.
        if (wanted) body << line;
    }
    // End of file while still in the wanted frame means its END_FRAME is missing; otherwise no
    // frame had the ID.
    if (wanted)
        *text = QString("TIPS file error: bad format, END_FRAME for frame \"%1\" not found.").arg(frameID);
    else
        *text = QString("TIPS file error: frame \"%1\" not found.").arg(frameID);
    return false;
}

UIConv_TipsBox_c* UIConv_TipsBox_c::OpenBox(const QString& tipsFile, const QString& frameID) {
    QString text;
    if (!ReadFrame(tipsFile, frameID, &text)) {
        tk_Ask(nullptr, "Management Console Error", text, tk_BTN_OK, tk_MsgKind::Error);
        return nullptr;
    }
    if (!g_box) g_box = new UIConv_TipsBox_c();
    // If the field is absent or is not a QPlainTextEdit, the window is still shown, only without
    // the new text.
    if (auto* edit = qobject_cast<QPlainTextEdit*>(g_box->FindField(kText))) {
        edit->setReadOnly(true);
        edit->setPlainText(text);
    }
    g_box->Show();
    return g_box;
}

bool UIConv_TipsBox_c::BoxIsOpen() {
    return g_box && g_box->IsShown();
}

UIConv_TipsBox_c* UIConv_TipsBox_c::Box() {
    return g_box;
}

QString UIConv_TipsBox_c::Text() const {
    return tk_Text(FindField(kText));
}

void UIConv_TipsBox_c::CopySelectedText() {
    if (auto* edit = qobject_cast<QPlainTextEdit*>(FindField(kText))) edit->copy();
}
