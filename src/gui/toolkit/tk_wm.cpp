/*
 * Keeps the open tk_Window objects in a front-first vector, places them when first shown and
 * delivers queued logical events to them. Add puts a window at the front, filters its root for
 * activation and places it: at a remembered place, or else clear of and cascading from the main
 * window. It then sends tk_EV_CREATE once and raises the window. Remove and Forget take a window
 * out and remember where it stood. Places are kept per resource name and mirrored to an optional
 * JSON file, which SetPlacesFile reads and SavePlaces rewrites on each change. Queued events reach
 * Dispatch through event().
 */
#include "tk_wm.h"

#include "tk_window.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QMainWindow>
#include <QScreen>
#include <QSocketNotifier>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {
// Only the first live manager becomes the instance, and the destructor clears it only when it is
// that one.
tk_WindowManager* g_instance = nullptr;

// A window open when the places were forgotten: not remembered when it next leaves the screen.
constexpr const char* kPlaceForgotten = "tkPlaceForgotten";
// Larger places files are left unread.
constexpr qint64 kMaxPlacesFile = 1 << 20;

// A whole number of pixels that a place may hold; false for anything else.
bool Coordinate(const QJsonValue& v, int* out) {
    if (!v.isDouble()) return false;
    const double d = v.toDouble();
    // Rejects non-numbers, infinities, fractions and magnitudes above a million, so the int
    // conversion cannot overflow. For example, 12.0 is accepted as 12 and 12.5 is refused.
    if (!std::isfinite(d) || std::fabs(d) > 1e6 || d != std::floor(d)) return false;
    *out = int(d);
    return true;
}
} // namespace

tk_WindowManager::tk_WindowManager() {
    if (!g_instance)
        g_instance = this;
    else
        qWarning("tk_WindowManager: a second window manager was created; events go to the first");
    connect(&timer_, &QTimer::timeout, this, [this] { Timer(); });
}

tk_WindowManager::~tk_WindowManager() {
    // Every shown window has its place saved before the manager goes. The windows themselves are
    // not deleted.
    for (tk_Window* w : std::vector<tk_Window*>(windows_))
        RememberIfShown(w);
    for (auto& [id, n] : inputs_)
        delete n;
    inputs_.clear();
    for (tk_Window* w : windows_)
        if (w->Root()) w->Root()->removeEventFilter(this);
    windows_.clear();
    if (g_instance == this) g_instance = nullptr;
}

tk_WindowManager* tk_WindowManager::Instance() {
    return g_instance;
}

void tk_WindowManager::Add(tk_Window* w) {
    if (!w) return;
    if (!Contains(w)) {
        // A new window goes to the front; one already present keeps its slot until BringToFront
        // moves it.
        windows_.insert(windows_.begin(), w);
        if (w->Root()) {
            w->Root()->installEventFilter(this);
            // Clearing the mark means a window that was open during ForgetPlaces is remembered
            // again from now on.
            w->Root()->setProperty(kPlaceForgotten, QVariant()); // shown since: remembered again
        }
    }
    // Placement runs before tk_EV_CREATE, so the handler sees the window in its first place.
    PlaceFirstTime(w);
    if (!w->created_) {
        w->created_ = true;
        tk_Event ev;
        ev.code = tk_EV_CREATE;
        ev.target = w;
        ev.targeted = true;
        w->Event(ev);
        // A window that sizes itself when created still opens at its remembered size.
        if (w->Root() && w->Root()->property("tkRestored").toBool()) RestorePlace(w);
    }
    BringToFront(w);
}

void tk_WindowManager::PlaceFirstTime(tk_Window* w) {
    QWidget* r = w->Root();
    if (!r || r->property("tkPlaced").toBool()) return;
    // A remembered place wins, and the main window itself is never cascaded.
    if (RestorePlace(w) || w == main_) return;
    QWidget* m = main_ ? main_->Root() : nullptr;
    if (!m || !m->isVisible()) return; // before the main window (the splash): as given
    // The mark is set only past this point, so a window added while the main window is hidden is
    // placed on a later Add.
    r->setProperty("tkPlaced", true);
    // The band to keep clear: from the main window's top to where its work area begins.
    const QRect mg = m->frameGeometry();
    int bandBottom = m->geometry().top();
    if (auto* mw = qobject_cast<QMainWindow*>(m); mw && mw->centralWidget())
        bandBottom = mw->centralWidget()->mapToGlobal(QPoint(0, 0)).y();
    QPoint at = r->pos();
    if (!r->property("tkPositioned").toBool()) {
        // Cascade from the main window, below its bars.
        const int step = 28 * (cascade_++ % 8);
        at = QPoint(mg.left() + 40 + step, bandBottom + 12 + step);
    }
    const QRect target(at, r->frameGeometry().size());
    // A window with its own position that still reaches into the band above the main window's work
    // area is pushed down to 12 pixels below the band.
    if (target.top() < bandBottom + 4 && target.bottom() > mg.top() && target.right() > mg.left() &&
        target.left() < mg.right())
        at.setY(bandBottom + 12);
    // On the screen, if it fits.
    if (QScreen* sc = m->screen()) {
        const QRect avail = sc->availableGeometry();
        // The window is kept within the main window's screen at the right and bottom, but never
        // left of the screen or up into the band. For example, a 500-wide window at x 1700 on a
        // screen whose right edge is 1919 moves to x 1419.
        if (at.x() + target.width() > avail.right())
            at.setX(std::max(avail.left(), avail.right() - target.width()));
        if (at.y() + target.height() > avail.bottom())
            at.setY(std::max(bandBottom + 12, avail.bottom() - target.height()));
    }
    r->move(at);
}

void tk_WindowManager::Remove(tk_Window* w) {
    auto it = std::find(windows_.begin(), windows_.end(), w);
    if (it == windows_.end()) return;
    windows_.erase(it);
    // The place is remembered before hiding because RememberIfShown stores only a visible window.
    RememberIfShown(w);
    if (QWidget* r = w->Root()) {
        r->removeEventFilter(this);
        r->hide();
    }
}

// Called while the window is destroyed. Unlike Remove, it leaves the root alone and clears main_
// so no dangling pointer stays.
void tk_WindowManager::Forget(tk_Window* w) {
    auto it = std::find(windows_.begin(), windows_.end(), w);
    if (it != windows_.end()) {
        RememberIfShown(w);
        windows_.erase(it);
    }
    if (main_ == w) main_ = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Remembered places

QString tk_WindowManager::DefaultPlacesFile() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/zrconsole/windows.json");
}

void tk_WindowManager::SetPlacesFile(const QString& path) {
    placesFile_ = path;
    places_.clear();
    if (path.isEmpty()) return;
    QFile f(path);
    // A file that cannot be opened or is too large leaves places_ empty, and malformed JSON yields
    // an empty object and so no places.
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxPlacesFile) return; // none yet, or not ours
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
    const QJsonObject windows = doc.object().value(QStringLiteral("windows")).toObject();
    for (auto it = windows.begin(); it != windows.end(); ++it) {
        const QJsonObject p = it.value().toObject();
        int x = 0, y = 0, width = 0, height = 0;
        if (it.key().isEmpty() || !Coordinate(p.value(QStringLiteral("x")), &x) ||
            !Coordinate(p.value(QStringLiteral("y")), &y) ||
            !Coordinate(p.value(QStringLiteral("width")), &width) ||
            !Coordinate(p.value(QStringLiteral("height")), &height) || width <= 0 || height <= 0)
            continue; // a damaged entry is left out, the others hold
        places_[it.key()] = QRect(x, y, width, height);
    }
}

void tk_WindowManager::SavePlaces() const {
    if (placesFile_.isEmpty()) return;
    QJsonObject windows;
    for (const auto& [name, r] : places_)
        windows.insert(name, QJsonObject{{QStringLiteral("x"), r.x()},
                                         {QStringLiteral("y"), r.y()},
                                         {QStringLiteral("width"), r.width()},
                                         {QStringLiteral("height"), r.height()}});
    // QSaveFile writes to a temporary file and replaces the target only on commit, so an
    // interrupted write leaves the previous file in place.
    QDir().mkpath(QFileInfo(placesFile_).absolutePath());
    QSaveFile f(placesFile_);
    if (!f.open(QIODevice::WriteOnly)) return; // the places are a convenience: never an error
    f.write(QJsonDocument(QJsonObject{{QStringLiteral("version"), 1}, {QStringLiteral("windows"), windows}})
                .toJson());
    f.commit();
}

void tk_WindowManager::RememberPlace(const tk_Window* w) {
    QWidget* r = w ? w->Root() : nullptr;
    // Skips unnamed windows and windows marked by ForgetPlaces.
    if (!r || w->ResourceName().isEmpty() || r->property(kPlaceForgotten).toBool()) return;
    // Pairs the frame position (pos) with the inner size, the same way RestorePlace applies them
    // through move and resize.
    const QRect place(r->pos(), r->size());
    auto it = places_.find(w->ResourceName());
    // An unchanged place skips the file write.
    if (it != places_.end() && it->second == place) return;
    places_[w->ResourceName()] = place;
    SavePlaces();
}

void tk_WindowManager::RememberIfShown(const tk_Window* w) {
    if (w && w->Root() && w->Root()->isVisible()) RememberPlace(w);
}

bool tk_WindowManager::RestorePlace(tk_Window* w) {
    QWidget* r = w ? w->Root() : nullptr;
    if (!r) return false;
    auto it = places_.find(w->ResourceName());
    if (it == places_.end()) return false;
    // Never smaller than the window can be (its layout's least size holds once it is shown), so
    // that it is that size which is kept on the screen.
    const QSize size = it->second.size().expandedTo(r->minimumSizeHint()).expandedTo(r->minimumSize());
    const QRect place = OnScreen(QRect(it->second.topLeft(), size));
    r->resize(place.size());
    r->move(place.topLeft());
    // These marks keep PlaceFirstTime from moving the window again and let Add re-apply the place
    // after tk_EV_CREATE.
    r->setProperty("tkPositioned", true);
    r->setProperty("tkPlaced", true);
    r->setProperty("tkRestored", true);
    return true;
}

void tk_WindowManager::ForgetPlaces() {
    places_.clear();
    for (tk_Window* w : windows_)
        if (w->Root()) w->Root()->setProperty(kPlaceForgotten, true);
    if (!placesFile_.isEmpty()) QFile::remove(placesFile_);
}

// Picks the screen sharing the largest area with the place; when none overlaps, it picks the
// screen nearest the place's top-left corner.
QRect tk_WindowManager::OnScreen(const QRect& place) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    QRect best;
    qint64 bestArea = 0;
    qint64 bestDistance = LLONG_MAX;
    for (QScreen* sc : screens) {
        const QRect a = sc->availableGeometry();
        const QRect common = a & place;
        const qint64 area = common.isEmpty() ? 0 : qint64(common.width()) * common.height();
        // How far the place's top left corner is from the screen (0 when on it).
        const qint64 dx =
            std::max({qint64(a.left()) - place.left(), qint64(0), qint64(place.left()) - a.right()});
        const qint64 dy =
            std::max({qint64(a.top()) - place.top(), qint64(0), qint64(place.top()) - a.bottom()});
        const qint64 distance = dx * dx + dy * dy;
        // On equal area, the screen found first is kept.
        if (area > bestArea || (bestArea == 0 && area == 0 && distance < bestDistance)) {
            best = a;
            bestArea = area;
            bestDistance = distance;
        }
    }
    // With no screens, or only empty ones, the place is returned unchanged.
    if (best.isEmpty()) return place;
    // The size is cut to the screen, then shifted left and up to end at the right and bottom
    // edges, and finally kept from going left of or above the screen. For example, 800x600 at
    // (1500, 900) on a 1920x1080 screen at the origin becomes (1119, 479).
    const QSize size = place.size().boundedTo(best.size());
    int x = place.x(), y = place.y();
    if (x + size.width() > best.right()) x = best.right() - size.width();
    if (y + size.height() > best.bottom()) y = best.bottom() - size.height();
    return QRect(QPoint(std::max(x, best.left()), std::max(y, best.top())), size);
}

bool tk_WindowManager::Contains(const tk_Window* w) const {
    return std::find(windows_.begin(), windows_.end(), w) != windows_.end();
}

void tk_WindowManager::BringToFront(tk_Window* w) {
    auto it = std::find(windows_.begin(), windows_.end(), w);
    if (it == windows_.end()) return;
    // The window moves to the front while the others keep their relative order.
    std::rotate(windows_.begin(), it, it + 1);
    if (QWidget* r = w->Root()) {
        r->show();
        r->raise();
        r->activateWindow();
    }
}

tk_Window* tk_WindowManager::Front() const {
    return windows_.empty() ? nullptr : windows_.front();
}

tk_Window* tk_WindowManager::FindByName(const QString& resourceName) const {
    for (tk_Window* w : windows_)
        if (w->ResourceName() == resourceName) return w;
    return nullptr;
}

void tk_WindowManager::SetCellSize(int width, int height) {
    // A non-positive value leaves that dimension as it was.
    if (width > 0) cellW_ = width;
    if (height > 0) cellH_ = height;
}

void tk_WindowManager::SetPosition(tk_Window* w, int x, int y) {
    if (!w || !w->Root()) return;
    // The mark makes PlaceFirstTime keep this position instead of cascading.
    w->Root()->setProperty("tkPositioned", true);
    w->Root()->move(x, y);
}

void tk_WindowManager::SetSize(tk_Window* w, int width, int height) {
    if (w && w->Root() && width > 0 && height > 0) w->Root()->resize(width, height);
}

void tk_WindowManager::SetPositionCells(tk_Window* w, int x, int y) {
    // With the default 10 x 33 cells, position (3, 2) becomes (30, 66) pixels.
    SetPosition(w, x * cellW_, y * cellH_);
}

void tk_WindowManager::SetSizeCells(tk_Window* w, int width, int height) {
    SetSize(w, width * cellW_, height * cellH_);
}

void tk_WindowManager::StartTimer(int periodMs) {
    if (periodMs <= 0) {
        timer_.stop();
        return;
    }
    timer_.start(periodMs);
}

int tk_WindowManager::AddInput(int fd, std::function<void(int)> callback) {
    // Returns 0 on failure, since ids start at 1.
    if (fd < 0 || !callback) return 0;
    const int id = nextInput_++;
    auto* n = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    // The notifier is parented to the manager and also deleted in the destructor.
    connect(n, &QSocketNotifier::activated, this, [cb = std::move(callback), fd] { cb(fd); });
    inputs_[id] = n;
    return id;
}

bool tk_WindowManager::RemoveInput(int id) {
    auto it = inputs_.find(id);
    if (it == inputs_.end()) return false;
    // The callback may be removing its own notifier: disable now, delete from the event loop.
    it->second->setEnabled(false);
    it->second->deleteLater();
    inputs_.erase(it);
    return true;
}

int tk_WindowManager::Dispatch(const tk_Event& ev) {
    if (ev.code == tk_EV_EXIT) {
        if (exitFn_)
            exitFn_();
        else
            QCoreApplication::exit(0);
        return 0;
    }
    // An untargeted event goes to the front window. A targeted one whose window was destroyed
    // finds a null QPointer and is dropped.
    tk_Window* target = ev.targeted ? ev.target.data() : Front();
    if (!target) return -1; // the window is gone (or there is none): nothing to deliver to
    // A close request reaches the window as tk_EV_CLOSED, which the base Event answers by closing.
    if (ev.code == tk_EV_WINDOW_CLOSE) {
        tk_Event closed = ev;
        closed.code = tk_EV_CLOSED;
        return target->Event(closed);
    }
    return target->Event(ev);
}

void tk_WindowManager::Flush() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void tk_WindowManager::Wait(int ms) {
    if (ms <= 0) {
        Flush();
        return;
    }
    // The nested loop keeps painting and dispatching until the single-shot timer quits it. The
    // loop is the timer's context, so the quit cannot reach a finished loop.
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

bool tk_WindowManager::event(QEvent* e) {
    if (e->type() == tk_QueuedEvent::TypeId()) {
        Dispatch(static_cast<tk_QueuedEvent*>(e)->Ev());
        return true;
    }
    return QObject::event(e);
}

bool tk_WindowManager::eventFilter(QObject* watched, QEvent* e) {
    // Activation moves the window to the front, so Front and untargeted events follow the active
    // window.
    if (e->type() == QEvent::WindowActivate) {
        for (tk_Window* w : windows_) {
            if (w->Root() == watched) {
                auto it = std::find(windows_.begin(), windows_.end(), w);
                std::rotate(windows_.begin(), it, it + 1);
                break;
            }
        }
    }
    return QObject::eventFilter(watched, e);
}
