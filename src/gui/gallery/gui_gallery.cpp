/*
 * Runs the console's picture gallery: entries registered by static objects are opened one by one
 * in file-name order, given time to settle, checked for look and accessibility problems,
 * optionally passed to an inspector, saved as PNG and closed. Every problem is recorded against
 * current_, the file of the entry being run. Question swaps in a responder that pictures the first
 * question box an action raises and answers it with answer_, which is reset to No before each
 * entry and after each question. WriteIndex then builds an HTML page from whichever picture files
 * exist in a directory.
 */
#include "gui_gallery.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMessageBox>
#include <QSet>
#include <QTextStream>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <memory>

#include "gui_access.h"
#include "gui_look.h"
#include "gui_uiconv_error.h"
#include "tk_resources.h"
#include "tk_window.h"
#include "tk_wm.h"

// A function-local static is built on first use, so registrars in other files' static objects can
// add entries before main whatever their initialization order.
std::vector<GUI_GalleryEntry>& GUI_GalleryEntries() {
    static std::vector<GUI_GalleryEntry> entries;
    return entries;
}

GUI_GalleryRegistrar::GUI_GalleryRegistrar(GUI_GalleryEntry e) {
    GUI_GalleryEntries().push_back(std::move(e));
}

bool GUI_GalleryIgnoredLayout(const QString& name) {
    return name == QLatin1String("BID_UICONV_TEST"); // the conventions tests' own layout
}

namespace {

// Pointers into the registry stay valid only while no entry is added; sorting by file name fixes
// the order of runs and of the index.
std::vector<const GUI_GalleryEntry*> SortedEntries() {
    std::vector<const GUI_GalleryEntry*> out;
    for (const GUI_GalleryEntry& e : GUI_GalleryEntries())
        out.push_back(&e);
    std::sort(out.begin(), out.end(),
              [](const auto* a, const auto* b) { return QLatin1String(a->file) < QLatin1String(b->file); });
    return out;
}

QString HtmlEscape(const QString& s) {
    return s.toHtmlEscaped();
}

} // namespace

// Pictures the first question box of a Question action and answers it.
class GUI_GalleryResponder : public tk_Responder {
public:
    explicit GUI_GalleryResponder(GUI_Gallery* g) : g_(g) {}
    tk_Answer Answer(const tk_Message& m) override {
        // Only the first question of an action is pictured and checked; any later ones just get
        // the answer.
        if (!g_->asked_) {
            g_->asked_ = true;
            std::unique_ptr<QMessageBox> box(
                tk_NewMessageBox(m, m.owner && m.owner->Root() ? m.owner->Root() : nullptr));
            box->setWindowModality(Qt::NonModal);
            box->show();
            // Events are processed before grabbing so the box is laid out and painted.
            GUI_Gallery::Settle();
            g_->questionPicture_ = box->grab().toImage();
            g_->Look(box.get());
            box->hide();
        }
        return g_->answer_;
    }
    // File requests are always declined.
    std::optional<QString> ChooseFile(const tk_FileRequest&) override { return std::nullopt; }

private:
    GUI_Gallery* g_;
};

GUI_Gallery::GUI_Gallery(QString dir, QString prefix, QString suffix)
    : dir_(std::move(dir)), prefix_(std::move(prefix)), suffix_(std::move(suffix)) {}

GUI_Gallery::~GUI_Gallery() = default;

// Processes events for at least ms milliseconds, and at least once even for 0, flushing deferred
// deletions each pass so windows closed by an entry are destroyed here.
void GUI_Gallery::Settle(int ms) {
    QElapsedTimer t;
    t.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Sleeps only while time remains, so the loop ends as soon as ms has passed.
        if (t.elapsed() < ms) QThread::msleep(5);
    } while (t.elapsed() < ms);
}

void GUI_Gallery::Problem(const QString& text) {
    problems_.push_back({current_, text});
}

void GUI_Gallery::Look(QWidget* window) {
    if (!window) return;
    if (checkLook_)
        for (const QString& text : GUI_LookProblems(window))
            lookProblems_.push_back({current_, text});
    if (checkAccess_)
        for (const QString& text : GUI_AccessProblems(window))
            accessProblems_.push_back({current_, text});
}

// Fails for a null or unbuilt window; otherwise shows it and, when no closer is given, closes it
// through a QPointer so a window already destroyed is left alone.
GUI_GalleryShot GUI_Gallery::Window(tk_Window* w, std::function<void()> close) {
    GUI_GalleryShot shot;
    if (!w) {
        Problem(QStringLiteral("the window was not built"));
        return shot;
    }
    if (!w->IsLoaded() || !w->Root()) {
        Problem(QStringLiteral("the layout %1 could not be built").arg(w->ResourceName()));
        return shot;
    }
    if (!w->IsShown()) w->Show();
    shot.widget = w->Root();
    QPointer<tk_Window> guard(w);
    shot.close = close ? std::move(close) : std::function<void()>([guard] {
        if (guard) guard->Close();
    });
    shot.ok = true;
    return shot;
}

GUI_GalleryShot GUI_Gallery::Widget(QWidget* w) {
    GUI_GalleryShot shot;
    if (!w) {
        Problem(QStringLiteral("the window was not built"));
        return shot;
    }
    w->show();
    shot.widget = w;
    shot.ok = true;
    return shot;
}

// The responder is installed only while the action runs and the previous one is restored
// afterwards; the shot is ok only when a question was asked and its picture is not null.
GUI_GalleryShot GUI_Gallery::Question(const std::function<void()>& action) {
    GUI_GalleryShot shot;
    GUI_GalleryResponder responder(this);
    asked_ = false;
    questionPicture_ = QImage();
    tk_Responder* previous = tk_SetResponder(&responder);
    action();
    tk_SetResponder(previous);
    answer_ = tk_Answer::No;
    if (!asked_) {
        Problem(QStringLiteral("no question was asked"));
        return shot;
    }
    shot.picture = questionPicture_;
    shot.ok = !shot.picture.isNull();
    return shot;
}

// A picture taken by Question wins over grabbing the widget. An empty dir_ writes nothing but
// still counts as saved; otherwise dir "out", prefix "zlm_", file "about" and suffix "-dark" give
// out/zlm_about-dark.png.
bool GUI_Gallery::Save(const GUI_GalleryEntry& e, const GUI_GalleryShot& shot) {
    QImage image = shot.picture;
    if (image.isNull() && shot.widget) image = shot.widget->grab().toImage();
    if (image.isNull()) {
        Problem(QStringLiteral("nothing to picture"));
        return false;
    }
    if (dir_.isEmpty()) return true;
    const QString path =
        QDir(dir_).filePath(prefix_ + QLatin1String(e.file) + suffix_ + QStringLiteral(".png"));
    if (!image.save(path, "PNG")) {
        Problem(QStringLiteral("cannot write %1").arg(path));
        return false;
    }
    saved_ << path;
    return true;
}

// Internal errors raised while entries run become problems of the current entry; the previous
// observer is put back at the end. Returns how many entries were saved.
int GUI_Gallery::Run(bool brandedOnly, const QStringList& only) {
    UIConv_InternalErrorObserver previous = UIConv_SetInternalErrorObserver(
        [this](const std::string& text) { Problem(QString::fromStdString(text)); });
    if (!dir_.isEmpty()) QDir().mkpath(dir_);
    int shown = 0;
    for (const GUI_GalleryEntry* e : SortedEntries()) {
        if (brandedOnly && !e->branded) continue;
        if (!only.isEmpty() && !only.contains(QLatin1String(e->file))) continue;
        current_ = QLatin1String(e->file);
        // Each entry starts with No as the answer to any question it raises.
        answer_ = tk_Answer::No;
        GUI_GalleryShot shot = e->open(*this);
        Settle();
        // Checks the top-level window holding the widget, not just the widget.
        if (shot.ok && shot.widget) Look(shot.widget->window());
        if (inspector_ && shot.ok && shot.widget) inspector_(*e, shot.widget);
        if (shot.ok && Save(*e, shot)) ++shown;
        if (shot.close) shot.close();
        Settle(50);
        // Internal error windows an entry raised are its problems, already noted: clear them away.
        if (tk_WindowManager* wm = tk_WindowManager::Instance()) {
            // Closes each internal error window the manager still finds, one at a time, until it
            // finds none.
            while (auto* box = wm->FindByType<UIConv_INTERNAL_ERROR_DISPLAY_c>())
                box->Close();
            Settle(20);
        }
    }
    current_.clear();
    UIConv_SetInternalErrorObserver(std::move(previous));
    return shown;
}

// Layout names that no entry lists and that are not ignored, i.e. layouts the gallery never
// pictures.
QStringList GUI_Gallery::UncoveredLayouts() {
    QSet<QString> covered;
    for (const GUI_GalleryEntry& e : GUI_GalleryEntries())
        for (const QString& l : e.layouts)
            covered.insert(l);
    QStringList out;
    for (const QString& name : tk_LayoutNames())
        if (!covered.contains(name) && !GUI_GalleryIgnoredLayout(name)) out << name;
    return out;
}

// Colours for taking pictures with a dark desktop's palette; disabled text, base and highlight,
// and the inactive highlight, are set apart from the active colours.
QPalette GUI_Gallery::DarkPalette() {
    QPalette p;
    const QColor window(0x2d, 0x2f, 0x33), base(0x1f, 0x21, 0x24), text(0xe6, 0xe7, 0xe9);
    const QColor disabledText(0x80, 0x84, 0x8a);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, QColor(0x27, 0x29, 0x2d));
    p.setColor(QPalette::ToolTipBase, QColor(0x3a, 0x3d, 0x42));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(0x9a, 0x9e, 0xa5));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(0x38, 0x3b, 0x40));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, QColor(0xff, 0x80, 0x80));
    p.setColor(QPalette::Light, QColor(0x4a, 0x4d, 0x53));
    p.setColor(QPalette::Midlight, QColor(0x40, 0x43, 0x48));
    p.setColor(QPalette::Mid, QColor(0x26, 0x28, 0x2b));
    p.setColor(QPalette::Dark, QColor(0x1a, 0x1b, 0x1e));
    p.setColor(QPalette::Shadow, QColor(0x0d, 0x0d, 0x0f));
    p.setColor(QPalette::Highlight, QColor(0x3d, 0x6f, 0xb8));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x7a, 0xb4, 0xff));
    p.setColor(QPalette::LinkVisited, QColor(0xc0, 0x9c, 0xff));
    p.setColor(QPalette::Inactive, QPalette::Highlight, QColor(0x35, 0x4a, 0x66));
    for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, r, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Base, window);
    p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0x4a, 0x4d, 0x53));
    return p;
}

// Only picture files that exist in dir are shown, so variants never taken are left out. Fails only
// when index.html cannot be opened for writing, with the reason in *error when error is given.
bool GUI_Gallery::WriteIndex(const QString& dir, QString* error) {
    QFile f(QDir(dir).filePath(QStringLiteral("index.html")));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        if (error) *error = f.errorString();
        return false;
    }
    QTextStream out(&f);
    out << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Console gallery</title>\n"
           "<style>body{font-family:sans-serif;margin:1em 2em;background:#f4f4f4}"
           "h2{margin:1.5em 0 .3em;font-size:1.1em}figure{display:inline-block;margin:0 1.5em 1em 0;"
           "vertical-align:top}figcaption{font-size:.8em;color:#555}img{border:1px solid #bbb;"
           "background:#fff}</style></head>\n<body>\n<h1>Console gallery</h1>\n";
    out << "<p>Every window of the console, filled from the demo domain, at scale 1 and at scale 2 "
           "(shown at half size, so both should look alike but sharper), and with a dark desktop's "
           "palette where those pictures were taken.</p>\n";
    const struct {
        const char* prefix;
        const char* suffix;
        const char* caption;
    } variants[] = {{"", "", "scale 1"},
                    {"", "@2x", "scale 2"},
                    {"", "-dark", "dark, scale 1"},
                    {"", "-dark@2x", "dark, scale 2"},
                    {"zlm_", "", "second brand, scale 1"},
                    {"zlm_", "@2x", "second brand, scale 2"},
                    {"zlm_", "-dark", "second brand, dark, scale 1"},
                    {"zlm_", "-dark@2x", "second brand, dark, scale 2"}};
    for (const GUI_GalleryEntry* e : SortedEntries()) {
        out << "<h2>" << HtmlEscape(QString::fromUtf8(e->title)) << " <small>(" << e->file;
        if (!e->layouts.isEmpty()) out << ", " << HtmlEscape(e->layouts.join(QStringLiteral(", ")));
        out << ")</small></h2>\n";
        bool any = false;
        for (const auto& v : variants) {
            const QString name =
                QLatin1String(v.prefix) + QLatin1String(e->file) + QLatin1String(v.suffix) + ".png";
            const QString path = QDir(dir).filePath(name);
            if (!QFileInfo::exists(path)) continue;
            any = true;
            QSize size = QImageReader(path).size();
            // A scale-2 picture is shown at half its pixel size: an 800x600 file is drawn as
            // 400x300, the size of its scale-1 twin.
            if (QLatin1String(v.suffix).endsWith(QLatin1String("@2x"))) size /= 2;
            out << "<figure><a href=\"" << name << "\"><img src=\"" << name << "\" width=\"" << size.width()
                << "\" height=\"" << size.height() << "\" alt=\"" << e->file << "\"></a><figcaption>"
                << v.caption << "</figcaption></figure>\n";
        }
        // An entry with none of the eight variant files gets a note instead of pictures.
        if (!any) out << "<p>(not pictured)</p>\n";
    }
    out << "</body></html>\n";
    return true;
}
