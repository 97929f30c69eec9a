// Shows one window of a resource bundle as the console would build it, for looking at layouts:
//   zrtoolkit_preview BUNDLE BID_NAME [--rows N] [--set FIELD=TEXT]... [--menu MENUHDR_X] [--quit-after MS]
// Lists found in the window get N sample rows with state bitmaps so their look can be judged;
// --set fills a field with a sample text.
#include "tk_list.h"
#include "tk_resources.h"
#include "tk_window.h"
#include "tk_wm.h"

#include <QApplication>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <vector>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(
            stderr,
            "usage: zrtoolkit_preview BUNDLE BID_NAME [--rows N] [--set FIELD=TEXT]... [--quit-after MS]\n");
        return 2;
    }
    QString error;
    if (!tk_OpenResourceFile(args[1], &error)) {
        std::fprintf(stderr, "zrtoolkit_preview: %s\n", qPrintable(error));
        return 1;
    }
    tk_WindowManager wm;
    auto* w = new tk_Window(args[2]);
    if (!w->IsLoaded()) return 1;
    int rows = 12;
    int quitAfter = 0;
    for (int i = 3; i + 1 < args.size(); ++i) {
        if (args[i] == "--rows") rows = args[i + 1].toInt();
        if (args[i] == "--quit-after") quitAfter = args[i + 1].toInt();
        if (args[i] == "--set") {
            const QString field = args[i + 1].section('=', 0, 0);
            QString text = args[i + 1].section('=', 1);
            text.replace("\\n", "\n");
            if (!w->SetFieldText(field, text)) std::fprintf(stderr, "no text field %s\n", qPrintable(field));
        }
    }

    static const char* const lights[] = {"ROUND_DULL_GREEN_LIGHT",     "ROUND_OFF_LIGHT",
                                         "ROUND_DULL_RED_LIGHT",       "ROUND_YELLOW_LIGHT",
                                         "ROUND_STARTING_LIGHT",       "ROUND_YELLOW_QUESTION",
                                         "ROUND_RED_QUESTION",         "STAT_LIST_BUTTON_AGENT_FAILED",
                                         "ROUND_DULL_GREEN_QUESTION",  "ROUND_NULL",
                                         "STAT_LIST_BUTTON_RULE_CUST", "STAT_LIST_BUTTON_RULE_WIZ"};
    static const char* const states[] = {"Online",         "Offline", "Failed",  "Online Pending",
                                         "Online Pending", "Unknown", "Unknown", "Error",
                                         "Online",         "Offline", "Custom",  "Availability"};
    std::vector<std::unique_ptr<tk_VtList>> lists;
    for (QListView* v : w->Root()->findChildren<QListView*>()) {
        auto list = std::make_unique<tk_VtList>(v, w);
        for (int i = 0; i < rows; ++i) {
            const int k = i % 12;
            // The main window's row layout: name, state, centred monitor flag and node, start time.
            const QString node = QString("node%1").arg(i % 4 + 1);
            QString text = QString("%1").arg(QString("group_%1").arg(i, 3, 10, QChar('0')), -16);
            text += QString("%1").arg(states[k], -16) + QString("%1").arg(i % 3 ? "  Y  " : "  N  ", -6);
            text += QString(" ").repeated((14 - node.size()) / 2) + node;
            text = QString("%1").arg(text, -55) + "Dec 12 14:3" + QString::number(i % 10);
            auto r = std::make_unique<tk_ListRow>(text, QString("group_%1").arg(i));
            r->SetBitmap(lights[k]);
            r->SetFontSlot(3);
            list->Add(std::move(r));
        }
        if (list->Count() > 1) list->Select(list->At(1));
        lists.push_back(std::move(list));
    }
    w->Show();
    // --menu opens one menu of the menu bar, to look at its items.
    const qsizetype m = args.indexOf("--menu");
    if (m > 0 && m + 1 < args.size()) {
        if (auto* menu = qobject_cast<QMenu*>(w->FindField(args[m + 1]))) {
            QTimer::singleShot(500, menu, [w, menu] {
                if (auto* bar = w->Root()->findChild<QMenuBar*>()) bar->setActiveAction(menu->menuAction());
            });
        }
    }
    if (quitAfter > 0) QTimer::singleShot(quitAfter, &app, &QCoreApplication::quit);
    return app.exec();
}
