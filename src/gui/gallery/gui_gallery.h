// The gallery: every window of the console, opened as the console opens it and filled from the
// connected domain, saved as pictures for review (scripts/demo --gallery DIR), and the check that
// every window of the resource bundle can be built without a missing field or internal error.
//
// Adding a window: one entry in the gallery file of its family folder
// (src/gui/<family>/gallery_<family>.cpp; a new family adds such a file, nothing else):
//
//     GUI_GALLERY_ENTRY(node_console, "Node console", "BID_LIVE_NODE_CONSOLE") {
//         auto* w = gui_liveNodeConsole_c::ExternalOpen(); // as the menu command opens it
//         return g.Window(w);                              // the window to save
//     }
//
// The body runs with the console started against the demo domain (main window shown, event
// log created) and `g` the running gallery. It returns what to save: g.Window(window) for a
// window (closed again by the gallery afterwards), or g.Question([&] { ... })
// for the question box that the code inside asks (the box is saved and answered No, or
// with g.Answer's choice). The layouts named after the title are the BID_ windows the entry
// shows; a window of the bundle that no entry names fails the gallery test.
#pragma once

#include <QImage>
#include <QPalette>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include "tk_services.h"

class QWidget;
class tk_Window;
class GUI_Gallery;

// What an entry shows: a window, or the picture of a question box taken while it was asked.
struct GUI_GalleryShot {
    QPointer<QWidget> widget;
    QImage picture;              // a question box: taken while it was on screen
    std::function<void()> close; // run after saving (Window: closes the window)
    bool ok = false;
};

struct GUI_GalleryEntry {
    const char* file;    // picture name without extension
    const char* title;   // caption on the contact sheet
    QStringList layouts; // BID_ layouts the entry shows
    std::function<GUI_GalleryShot(GUI_Gallery& g)> open;
    bool branded = false; // also shown for the second brand
};

// The table: entries register themselves (at static initialisation) from their family's file.
std::vector<GUI_GalleryEntry>& GUI_GalleryEntries();
struct GUI_GalleryRegistrar {
    explicit GUI_GalleryRegistrar(GUI_GalleryEntry e);
};

#define GUI_GALLERY_CAT2(a, b) a##b
#define GUI_GALLERY_CAT(a, b) GUI_GALLERY_CAT2(a, b)
// GUI_GALLERY_ENTRY(file, title, layouts...) { body using g; returns GUI_GalleryShot }
#define GUI_GALLERY_ENTRY_X(branded_, file_, title_, ...)                                                    \
    static GUI_GalleryShot GUI_GALLERY_CAT(gui_gallery_open_, file_)(GUI_Gallery & g);                       \
    static GUI_GalleryRegistrar GUI_GALLERY_CAT(gui_gallery_reg_, file_)(GUI_GalleryEntry{                   \
        #file_, title_, QStringList{__VA_ARGS__}, &GUI_GALLERY_CAT(gui_gallery_open_, file_), branded_});    \
    static GUI_GalleryShot GUI_GALLERY_CAT(gui_gallery_open_, file_)([[maybe_unused]] GUI_Gallery & g)
#define GUI_GALLERY_ENTRY(file_, title_, ...) GUI_GALLERY_ENTRY_X(false, file_, title_, __VA_ARGS__)
// An entry that is also saved for the second brand (it shows the brand's bitmaps or names).
#define GUI_GALLERY_BRANDED_ENTRY(file_, title_, ...) GUI_GALLERY_ENTRY_X(true, file_, title_, __VA_ARGS__)

// Layouts of the bundle that are not console windows (test layouts).
bool GUI_GalleryIgnoredLayout(const QString& name);

struct GUI_GalleryProblem {
    QString entry;
    QString text;
};

class GUI_Gallery {
public:
    // dir: where pictures go (empty: nothing is saved, for the test); suffix: appended to every
    // file name ("@2x" for scale 2); prefix: before it ("zlm_" for the second brand).
    GUI_Gallery(QString dir, QString prefix = {}, QString suffix = {});
    ~GUI_Gallery();

    // Runs every entry (only the branded ones with brandedOnly). Field and internal errors met
    // while an entry runs are its problems. Returns the number of entries shown.
    int Run(bool brandedOnly = false, const QStringList& only = {});

    // Layouts of the bundle that no entry shows.
    static QStringList UncoveredLayouts();
    // A dark desktop's palette, as a dark theme gives the application (--dark pictures with it).
    static QPalette DarkPalette();
    // Writes index.html in dir: every entry's pictures that exist there, scale 1 and 2, both brands,
    // light and dark (the dark ones with "-dark" before the scale's suffix).
    static bool WriteIndex(const QString& dir, QString* error = nullptr);

    // Called with every window shown, after it settled and before it is saved and closed (tests
    // look at its widgets there; a question box is only a picture and not inspected).
    using Inspector = std::function<void(const GUI_GalleryEntry& e, QWidget* window)>;
    void SetInspector(Inspector f) { inspector_ = std::move(f); }

    const std::vector<GUI_GalleryProblem>& Problems() const { return problems_; }
    // With the look checked, every window shown is held to the look rules (gui_look.h) and what
    // they find is kept apart from the problems above.
    void CheckLook(bool on) { checkLook_ = on; }
    const std::vector<GUI_GalleryProblem>& LookProblems() const { return lookProblems_; }
    // With access checked, every window shown is held to the accessibility rules (gui_access.h),
    // what they find kept apart as well.
    void CheckAccess(bool on) { checkAccess_ = on; }
    const std::vector<GUI_GalleryProblem>& AccessProblems() const { return accessProblems_; }
    const QStringList& Saved() const { return saved_; }

    // For entry bodies.
    // The window (shown if it is not); closed after saving unless close is given instead.
    GUI_GalleryShot Window(tk_Window* w, std::function<void()> close = {});
    GUI_GalleryShot Widget(QWidget* w);
    // Runs action; the first question box it asks is pictured and answered `answer` (No unless
    // Answer was called); later ones in the same action are answered the same, unpictured.
    GUI_GalleryShot Question(const std::function<void()>& action);
    void Answer(tk_Answer a) { answer_ = a; }
    // Lets the event loop run (layouts settle, lists fill, pictures paint).
    static void Settle(int ms = 150);
    void Problem(const QString& text);

private:
    void Look(QWidget* window);
    friend class GUI_GalleryResponder;
    bool Save(const GUI_GalleryEntry& e, const GUI_GalleryShot& shot);

    QString dir_, prefix_, suffix_;
    QString current_;
    std::vector<GUI_GalleryProblem> problems_;
    std::vector<GUI_GalleryProblem> lookProblems_;
    std::vector<GUI_GalleryProblem> accessProblems_;
    bool checkLook_ = false;
    bool checkAccess_ = false;
    QStringList saved_;
    tk_Answer answer_ = tk_Answer::No;
    QImage questionPicture_;
    bool asked_ = false;
    Inspector inspector_;
};
