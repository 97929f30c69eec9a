// The main window's status bar: what an operator wants at a glance. The domain, the agent node
// the console is connected to ("reconnecting…" while it is not), how many groups are on-line,
// pending, off-line and failed, and which nodes have no running agent, by name.
//
// The main window feeds it from the notices that update its rows: a notice costs a hash lookup
// and a counter; the labels are redrawn at most a few times a second.
#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <map>

class QLabel;
class QMainWindow;
class QStatusBar;

class gui_rgStatusBar_c {
public:
    explicit gui_rgStatusBar_c(QMainWindow* window); // null window: counts only
    ~gui_rgStatusBar_c();

    // Groups: a notice reports one. A rebuild starts a recount, reports every group, and ends
    // it: the groups not reported since it started are gone then (until then they still count).
    void StartRecount();
    void Group(const QString& name, int32_t resourceState);
    void EndRecount();
    // Nodes: the same for node states (2 running; anything else: no running agent).
    void ClearNodes();
    void Node(const QString& name, int32_t nodeState);

    enum Count { Online, Pending, Offline, Failed, Other, Counts };
    int GroupCount(Count c) const { return counts_[c]; }
    // Nodes without a running agent, by name with their state word ("charlie (Failed)").
    QString NodesDown() const;
    // The texts as shown (after Refresh).
    QString ConnectionText() const;
    QString GroupsText() const;
    // While the list's find is active: "N of M shown" (shown at once); "" hides it.
    void SetFindCount(const QString& text);
    QString FindCount() const { return findCount_; }
    // Redraws the labels now (otherwise a timer does it).
    void Refresh();

private:
    static Count CountOf(int32_t state);
    void Changed();

    int counts_[Counts] = {};
    struct GroupEntry {
        int8_t count;     // Count
        uint32_t recount; // the recount that last saw the group
    };
    QHash<QString, GroupEntry> groups_;
    uint32_t recount_ = 0;
    std::map<QString, int32_t> nodes_; // sorted by name
    QPointer<QStatusBar> bar_;
    QLabel* domain_ = nullptr;
    QLabel* agent_ = nullptr;
    QLabel* groupLabels_[Counts] = {};
    QLabel* nodesDown_ = nullptr;
    QLabel* find_ = nullptr;
    QString findCount_;
    QTimer redraw_;
    QTimer connection_;
    QPointer<QObject> paletteWatch_;
};
