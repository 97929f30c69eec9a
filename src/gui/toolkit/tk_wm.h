// The window manager: the set of open windows in front-to-back order, the dispatcher of every
// logical event, the periodic timer, socket input callbacks, cell-based geometry and the exit
// function. One instance at a time; the console derives its own to add timer and close handling.
#pragma once

#include "tk_event.h"

#include <QObject>
#include <QRect>
#include <QString>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QSocketNotifier;

class tk_WindowManager : public QObject {
public:
    tk_WindowManager();
    ~tk_WindowManager() override;
    tk_WindowManager(const tk_WindowManager&) = delete;
    tk_WindowManager& operator=(const tk_WindowManager&) = delete;

    static tk_WindowManager* Instance();

    // Adds the window (or brings it forward when present), shows it. The first add delivers
    // tk_EV_CREATE to the window.
    void Add(tk_Window* w);
    // Takes the window out of the manager and hides it; the object stays.
    void Remove(tk_Window* w);
    bool Contains(const tk_Window* w) const;
    void BringToFront(tk_Window* w);
    tk_Window* Front() const;
    const std::vector<tk_Window*>& Windows() const { return windows_; }
    tk_Window* FindByName(const QString& resourceName) const;
    template <class T> T* FindByType() const {
        for (tk_Window* w : windows_)
            if (auto* t = dynamic_cast<T*>(w)) return t;
        return nullptr;
    }

    // The main window: windows shown for the first time are placed clear of its menu bar and
    // tool bar (cascading from it unless they were given a position), so that without a desktop
    // window manager a new window never covers them.
    void SetMainWindow(tk_Window* w) { main_ = w; }
    tk_Window* MainWindow() const { return main_; }

    // Geometry in character cells (defaults 10 x 33 pixels) or in pixels.
    void SetCellSize(int width, int height);
    int CellWidth() const { return cellW_; }
    int CellHeight() const { return cellH_; }
    void SetPosition(tk_Window* w, int xPixels, int yPixels);
    void SetSize(tk_Window* w, int widthPixels, int heightPixels);
    void SetPositionCells(tk_Window* w, int xCells, int yCells);
    void SetSizeCells(tk_Window* w, int widthCells, int heightCells);

    // Where windows stood and their size, by resource name. A shown window taken off the screen
    // (closed, hidden or deleted) is remembered; the next window of that name takes that place
    // and size when it is first shown, moved onto the nearest screen there is now when it would
    // be off every screen and shrunk to the screen when larger. A window that was never
    // remembered is placed as before (where it was put, or cascading from the main window).
    // With a places file, the places are read from it now and written back (atomically) on every
    // change, so that they last between sessions; a missing or unreadable file means none.
    void SetPlacesFile(const QString& path);
    const QString& PlacesFile() const { return placesFile_; }
    // $XDG_CONFIG_HOME/zrconsole/windows.json (~/.config when the variable is unset or relative).
    static QString DefaultPlacesFile();
    void RememberPlace(const tk_Window* w);
    // Gives the window its remembered place now; false (nothing moves) when there is none.
    bool RestorePlace(tk_Window* w);
    bool HasPlace(const QString& resourceName) const { return places_.count(resourceName) != 0; }
    // Forgets every place and the file; the windows open now are not remembered when they close.
    void ForgetPlaces();
    // The place clamped to the screens there are now (exposed for tests).
    static QRect OnScreen(const QRect& place);

    // Runs Timer() every periodMs milliseconds; 0 stops it.
    void StartTimer(int periodMs);
    bool TimerRunning() const { return timer_.isActive(); }

    // Calls back whenever the descriptor becomes readable; returns an id (> 0) for RemoveInput.
    int AddInput(int fd, std::function<void(int fd)> callback);
    bool RemoveInput(int id);

    // Run for tk_EV_EXIT; without one the application quits with status 0.
    void SetExitFunction(std::function<void()> fn) { exitFn_ = std::move(fn); }

    // Delivers one event: exit, close requests, then the target (or the front window).
    virtual int Dispatch(const tk_Event& ev);

    // Delivers every queued event now, without waiting (paint while the caller blocks).
    static void Flush();
    // Waits that long while windows keep painting and queued events keep being delivered.
    static void Wait(int ms);

protected:
    virtual void Timer() {}
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    friend class tk_Window;
    void Forget(tk_Window* w); // the window is being destroyed
    void PlaceFirstTime(tk_Window* w);
    void RememberIfShown(const tk_Window* w);
    void SavePlaces() const;

    std::vector<tk_Window*> windows_; // front first
    QTimer timer_;
    int cellW_ = 10, cellH_ = 33;
    int nextInput_ = 1;
    std::map<int, QSocketNotifier*> inputs_;
    std::function<void()> exitFn_;
    tk_Window* main_ = nullptr;
    int cascade_ = 0;
    std::map<QString, QRect> places_; // position and inner size, in pixels
    QString placesFile_;
};
