#include "tk_wm.h"

#include "tk_window.h"

#include <QApplication>
#include <QEventLoop>
#include <QMainWindow>
#include <QScreen>
#include <QSocketNotifier>

#include <algorithm>

namespace {
tk_WindowManager* g_instance = nullptr;
}

tk_WindowManager::tk_WindowManager() {
    if (!g_instance)
        g_instance = this;
    else
        qWarning("tk_WindowManager: a second window manager was created; events go to the first");
    connect(&timer_, &QTimer::timeout, this, [this] { Timer(); });
}

tk_WindowManager::~tk_WindowManager() {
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
        windows_.insert(windows_.begin(), w);
        if (w->Root()) w->Root()->installEventFilter(this);
    }
    PlaceFirstTime(w);
    if (!w->created_) {
        w->created_ = true;
        tk_Event ev;
        ev.code = tk_EV_CREATE;
        ev.target = w;
        ev.targeted = true;
        w->Event(ev);
    }
    BringToFront(w);
}

void tk_WindowManager::PlaceFirstTime(tk_Window* w) {
    QWidget* r = w->Root();
    if (!r || w == main_ || r->property("tkPlaced").toBool()) return;
    QWidget* m = main_ ? main_->Root() : nullptr;
    if (!m || !m->isVisible()) return; // before the main window (the splash): as given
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
    if (target.top() < bandBottom + 4 && target.bottom() > mg.top() && target.right() > mg.left() &&
        target.left() < mg.right())
        at.setY(bandBottom + 12);
    // On the screen, if it fits.
    if (QScreen* sc = m->screen()) {
        const QRect avail = sc->availableGeometry();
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
    if (QWidget* r = w->Root()) {
        r->removeEventFilter(this);
        r->hide();
    }
}

void tk_WindowManager::Forget(tk_Window* w) {
    if (main_ == w) main_ = nullptr;
    auto it = std::find(windows_.begin(), windows_.end(), w);
    if (it != windows_.end()) windows_.erase(it);
}

bool tk_WindowManager::Contains(const tk_Window* w) const {
    return std::find(windows_.begin(), windows_.end(), w) != windows_.end();
}

void tk_WindowManager::BringToFront(tk_Window* w) {
    auto it = std::find(windows_.begin(), windows_.end(), w);
    if (it == windows_.end()) return;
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
    if (width > 0) cellW_ = width;
    if (height > 0) cellH_ = height;
}

void tk_WindowManager::SetPosition(tk_Window* w, int x, int y) {
    if (!w || !w->Root()) return;
    w->Root()->setProperty("tkPositioned", true);
    w->Root()->move(x, y);
}

void tk_WindowManager::SetSize(tk_Window* w, int width, int height) {
    if (w && w->Root() && width > 0 && height > 0) w->Root()->resize(width, height);
}

void tk_WindowManager::SetPositionCells(tk_Window* w, int x, int y) {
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
    if (fd < 0 || !callback) return 0;
    const int id = nextInput_++;
    auto* n = new QSocketNotifier(fd, QSocketNotifier::Read, this);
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
    tk_Window* target = ev.targeted ? ev.target.data() : Front();
    if (!target) return -1; // the window is gone (or there is none): nothing to deliver to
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
