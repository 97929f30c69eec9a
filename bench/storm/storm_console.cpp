// The console for the storm benchmark's filtered runs: zrconsole itself, whose main window is
// switched to one of its filters once it has started, as an operator clicks it.
//
//   bench_storm_console --show online|offline|all [--node NODE] ZRCONSOLE-ARGS...
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <vector>

#include "gui_app.h"
#include "gui_rgConsole.h"

int main(int argc, char** argv) {
    const char* show = "all";
    const char* node = nullptr;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (!strcmp(argv[i], "--show") && i + 1 < argc)
            show = argv[++i];
        else if (!strcmp(argv[i], "--node") && i + 1 < argc)
            node = argv[++i];
        else
            args.push_back(argv[i]);
    }
    const char* button = !strcmp(show, "online")    ? "RADIO_ONLINE_RG"
                         : !strcmp(show, "offline") ? "RADIO_NOTONLINE_RG"
                         : !strcmp(show, "all")     ? "RADIO_ALL_RG"
                                                    : nullptr;
    if (!button) {
        fprintf(stderr, "bench_storm_console: --show online, offline or all\n");
        return 2;
    }
    int status = 0;
    if (GUI_StartUp(int(args.size()), args.data(), &status) && mainConsoleP) {
        if (auto* b = qobject_cast<QAbstractButton*>(mainConsoleP->FindField(QString::fromLatin1(button))))
            b->click();
        else
            fprintf(stderr, "bench_storm_console: no %s\n", button);
        if (node) {
            auto* combo = qobject_cast<QComboBox*>(mainConsoleP->FindField("FID_NODE_COMBO_RG_CONSOLE"));
            const int i = combo ? combo->findText(QString::fromLocal8Bit(node)) : -1;
            if (i < 0)
                fprintf(stderr, "bench_storm_console: no node %s\n", node);
            else
                combo->setCurrentIndex(i);
            emit combo->activated(i); // as the operator's choice
        }
        // The filter applies when the click's event is handled, in the event loop.
        QTimer::singleShot(1000, [] {
            if (mainConsoleP)
                fprintf(stderr, "bench_storm_console: %d groups shown (node \"%s\")\n",
                        mainConsoleP->GroupList()->Count(), qPrintable(mainConsoleP->NodeFilter()));
        });
        status = QApplication::exec();
    }
    GUI_ShutDown();
    return status;
}
