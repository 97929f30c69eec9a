// zrconsole_gallery: starts the console against a domain as zrconsole would, then opens every
// window of the gallery and saves each as a picture (scripts/demo --gallery DIR runs it).
//
//   zrconsole_gallery --out DIR [--brand zlmconsole] [--suffix @2x] [--dark] [--only a,b] [--index]
//                     -- CONSOLE OPTIONS...
//
// --brand runs the console under the second brand's name and pictures only the branded windows
// (files prefixed "zlm_"); --suffix is added to every file name (the scale-2 pass uses "@2x");
// --dark gives the console a dark desktop's palette (scripts/demo names those pictures "-dark");
// --index writes DIR/index.html from every picture in DIR. Problems (missing fields, internal
// errors, windows that cannot be built, layouts no entry shows) and what the look rules find
// (gui_look.h) are printed; the status is 1 then.
#include <QApplication>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gui_gallery.h"
#include "gui_app.h"
#include "gui_startup.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QString out, suffix, brand = QStringLiteral("zrconsole");
    QStringList only;
    bool index = false, dark = false;
    std::vector<std::string> console;
    int i = 1;
    for (; i < argc; i++) {
        const std::string a = argv[i];
        auto next = [&]() -> QString { return i + 1 < argc ? QString::fromLocal8Bit(argv[++i]) : QString(); };
        if (a == "--") {
            i++;
            break;
        }
        if (a == "--out")
            out = next();
        else if (a == "--suffix")
            suffix = next();
        else if (a == "--brand")
            brand = next();
        else if (a == "--only")
            only = next().split(',', Qt::SkipEmptyParts);
        else if (a == "--index")
            index = true;
        else if (a == "--dark")
            dark = true;
        else {
            fprintf(stderr, "zrconsole_gallery: unknown option %s\n", a.c_str());
            return 2;
        }
    }
    if (out.isEmpty()) {
        fprintf(stderr, "usage: zrconsole_gallery --out DIR [--brand zlmconsole] [--suffix S] [--dark] "
                        "[--only a,b] [--index] -- CONSOLE OPTIONS...\n");
        return 2;
    }
    console.push_back(brand.toStdString());
    for (; i < argc; i++)
        console.push_back(argv[i]);
    std::vector<char*> cargv;
    for (auto& s : console)
        cargv.push_back(s.data());
    cargv.push_back(nullptr);

    if (dark) QApplication::setPalette(GUI_Gallery::DarkPalette()); // as a dark desktop theme would
    gui_splash_hold_ms = 0;
    int status = 0;
    if (!GUI_StartUp(int(console.size()), cargv.data(), &status)) {
        fprintf(stderr, "zrconsole_gallery: the console did not start (status %d)\n", status);
        GUI_ShutDown();
        return 1;
    }
    GUI_Gallery::Settle(1500); // the lists fill, the windows paint
    const bool branded = brand != QLatin1String("zrconsole");
    GUI_Gallery g(out, branded ? QStringLiteral("zlm_") : QString(), suffix);
    g.CheckLook(true);
    g.CheckAccess(true);
    const int shown = g.Run(branded, only);
    int rc = 0;
    for (const GUI_GalleryProblem& p : g.Problems()) {
        fprintf(stderr, "gallery: %s: %s\n", qPrintable(p.entry), qPrintable(p.text));
        rc = 1;
    }
    for (const GUI_GalleryProblem& p : g.LookProblems()) {
        fprintf(stderr, "gallery: %s: look: %s\n", qPrintable(p.entry), qPrintable(p.text));
        rc = 1;
    }
    for (const GUI_GalleryProblem& p : g.AccessProblems()) {
        fprintf(stderr, "gallery: %s: access: %s\n", qPrintable(p.entry), qPrintable(p.text));
        rc = 1;
    }
    if (!branded && only.isEmpty()) {
        for (const QString& l : GUI_Gallery::UncoveredLayouts()) {
            fprintf(stderr, "gallery: the window %s has no gallery entry\n", qPrintable(l));
            rc = 1;
        }
    }
    printf("gallery: %d windows saved in %s\n", shown, qPrintable(out));
    GUI_ShutDown();
    if (index) {
        QString why;
        if (!GUI_Gallery::WriteIndex(out, &why)) {
            fprintf(stderr, "gallery: cannot write index.html: %s\n", qPrintable(why));
            rc = 1;
        }
    }
    return rc;
}
