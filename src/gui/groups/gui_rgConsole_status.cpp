/*
 * Keeps counts of groups by state class and a name-sorted map of node states, updated one notice
 * at a time, and draws them into labels on the window's status bar. A rebuild brackets its reports
 * with StartRecount and EndRecount: each reported group is stamped with the current recount
 * number, and EndRecount drops every group left with an older one. Every change goes through
 * Changed, which starts a 250 ms single-shot timer only when none is pending. With a null window
 * there are no labels, and Refresh returns at once.
 */
#include "gui_rgConsole_status.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

#include "gui_connect.h"
#include "gui_startup.h"
#include "gui_zem_mappings.h"
#include "tk_resources.h"
#include "tk_widgets.h"
#include "upm_transport.h"

namespace {

// The table is indexed by Count, so its order must follow Online, Pending, Offline, Failed, Other.
struct CountLook {
    const char* word;
    const char* bitmap;
};
// The words and the state lights of the group counts (as the rows show them).
const CountLook kLooks[gui_rgStatusBar_c::Counts] = {{"on-line", "ROUND_DULL_GREEN_LIGHT"},
                                                     {"pending", "ROUND_YELLOW_LIGHT"},
                                                     {"off-line", "ROUND_OFF_LIGHT"},
                                                     {"failed", "ROUND_DULL_RED_LIGHT"},
                                                     {"unknown", "ROUND_YELLOW_QUESTION"}};

// Permanent widgets sit at the right of the bar and stay visible over temporary messages; the
// others go on the left.
QLabel* addLabel(QStatusBar* bar, const QString& tip, bool permanent = true) {
    auto* l = new QLabel(bar);
    l->setToolTip(tip);
    l->setContentsMargins(6, 0, 6, 0);
    if (permanent)
        bar->addPermanentWidget(l);
    else
        bar->addWidget(l);
    return l;
}

} // namespace

gui_rgStatusBar_c::gui_rgStatusBar_c(QMainWindow* window) {
    redraw_.setSingleShot(true);
    redraw_.setInterval(250); // at most four redraws a second, however many notices arrive
    QObject::connect(&redraw_, &QTimer::timeout, [this] { Refresh(); });
    // Without a window bar_ stays null, so Changed never starts the redraw timer and the
    // connection timer is never started.
    if (!window) return;
    bar_ = window->statusBar();
    bar_->setSizeGripEnabled(true);
    domain_ = addLabel(bar_, QStringLiteral("The domain this console manages"), false);
    agent_ = addLabel(bar_, QStringLiteral("The node whose agent the console is connected to"), false);
    find_ = addLabel(
        bar_, QStringLiteral("Groups the find shows, of the groups the filters above the list let through"),
        false);
    // Hidden until SetFindCount gives it a text.
    find_->hide();
    auto* groups = new QWidget(bar_);
    auto* row = new QHBoxLayout(groups);
    row->setContentsMargins(6, 0, 6, 0);
    row->setSpacing(10);
    const int h = bar_->fontMetrics().height();
    for (int c = 0; c < Counts; c++) {
        auto* l = new QLabel(groups);
        l->setToolTip(QStringLiteral("Resource groups %1").arg(QLatin1String(kLooks[c].word)));
        // The light as a picture beside the number, so the count does not rest on colour alone.
        l->setTextFormat(Qt::PlainText);
        auto* light = new QLabel(groups);
        light->setPixmap(tk_BitmapPixmap(QLatin1String(kLooks[c].bitmap), QSize(h - 2, h - 2)));
        auto* pair = new QHBoxLayout;
        pair->setSpacing(3);
        pair->addWidget(light);
        pair->addWidget(l);
        row->addLayout(pair);
        groupLabels_[c] = l;
        // The light is stored on its count label as a property, so Refresh can show and hide both
        // together.
        l->setProperty("light", QVariant::fromValue(static_cast<QObject*>(light)));
    }
    bar_->addPermanentWidget(groups);
    nodesDown_ = addLabel(bar_, QStringLiteral("Nodes whose agent is not running"));
    connection_.setInterval(1000);
    QObject::connect(&connection_, &QTimer::timeout, [this] {
        // Connection changes arrive without a notice. This poll catches them and redraws only when
        // the shown text would change.
        if (agent_ && agent_->text() != ConnectionText()) Refresh();
    });
    connection_.start();
    // The connection and node texts' colours follow the palette (light or dark desktop).
    paletteWatch_ = tk_OnPaletteChange(bar_, [this] { Refresh(); });
    Refresh();
}

gui_rgStatusBar_c::~gui_rgStatusBar_c() {
    // paletteWatch_ is a QPointer, so if the watcher is already destroyed it is null and the
    // delete does nothing.
    delete paletteWatch_; // the status bar may outlive this
}

gui_rgStatusBar_c::Count gui_rgStatusBar_c::CountOf(int32_t state) {
    switch (state) {
    case 2:
        return Online;
    case 1:
    case 3:
        return Pending;
    case 4:
        return Offline;
    case 5:
        return Failed;
    default:
        return Other;
    }
}

void gui_rgStatusBar_c::Changed() {
    // While the timer runs, a new change waits for the pending redraw, so a burst of notices
    // inside one 250 ms window gives a single Refresh.
    if (bar_ && !redraw_.isActive()) redraw_.start();
}

void gui_rgStatusBar_c::StartRecount() {
    ++recount_;
}

void gui_rgStatusBar_c::Group(const QString& name, int32_t state) {
    const Count now = CountOf(state);
    auto it = groups_.find(name);
    if (it == groups_.end()) {
        groups_.insert(name, GroupEntry{int8_t(now), recount_});
    } else {
        it->recount = recount_;
        // An unchanged group is still stamped above, so EndRecount keeps it. A change moves one
        // count: for example, state 1 to 2 takes one from Pending and adds one to Online.
        if (it->count == now) return;
        counts_[it->count]--;
        it->count = int8_t(now);
    }
    counts_[now]++;
    Changed();
}

void gui_rgStatusBar_c::EndRecount() {
    // erase returns the next entry, so the loop advances by hand only when it keeps an entry.
    for (auto it = groups_.begin(); it != groups_.end();) {
        if (it->recount == recount_) {
            ++it;
            continue;
        }
        counts_[it->count]--;
        it = groups_.erase(it);
        Changed();
    }
}

void gui_rgStatusBar_c::ClearNodes() {
    nodes_.clear();
    Changed();
}

void gui_rgStatusBar_c::Node(const QString& name, int32_t state) {
    auto it = nodes_.find(name);
    // Reporting a node's unchanged state causes no redraw.
    if (it != nodes_.end() && it->second == state) return;
    nodes_[name] = state;
    Changed();
}

QString gui_rgStatusBar_c::NodesDown() const {
    QStringList down;
    for (const auto& [name, state] : nodes_)
        if (!GUI_NodeStateIsActive(state))
            down << QStringLiteral("%1 (%2)").arg(name,
                                                  QString::fromUtf8(GUI_MapNodeStateToDisplayString(state)));
    return down.join(QStringLiteral(", "));
}

QString gui_rgStatusBar_c::ConnectionText() const {
    if (!UPM_isProxyConnected()) return QStringLiteral("Agent: reconnecting…");
    // The entry may be NODE:ADDRESS; the node is what the operator knows.
    const QString entry = QString::fromUtf8(connect_currentConnectedNodeName);
    // Keeps the text before the first colon: "alpha:x" gives "alpha", and an entry without a colon
    // is kept whole.
    return QStringLiteral("Agent: %1").arg(entry.section(QLatin1Char(':'), 0, 0));
}

QString gui_rgStatusBar_c::GroupsText() const {
    QStringList parts;
    for (int c = 0; c < Counts; c++)
        if (c != Other || counts_[c] > 0)
            parts << QStringLiteral("%1 %2").arg(counts_[c]).arg(QLatin1String(kLooks[c].word));
    return parts.join(QStringLiteral(", "));
}

void gui_rgStatusBar_c::SetFindCount(const QString& text) {
    findCount_ = text;
    if (!find_) return;
    find_->setText(text);
    find_->setVisible(!text.isEmpty());
}

void gui_rgStatusBar_c::Refresh() {
    // Stopping the timer makes a direct call cancel the pending redraw.
    redraw_.stop();
    if (!bar_) return;
    domain_->setText(QStringLiteral("Domain: %1").arg(QString::fromUtf8(DomainName)));
    const QString conn = ConnectionText();
    agent_->setText(conn);
    QPalette pal = agent_->palette();
    // The colour is set back to the bar's own on reconnection, so the error colour does not stay.
    pal.setColor(QPalette::WindowText,
                 UPM_isProxyConnected() ? bar_->palette().color(QPalette::WindowText) : tk_ErrorColor(bar_));
    agent_->setPalette(pal);
    for (int c = 0; c < Counts; c++) {
        groupLabels_[c]->setText(QStringLiteral("%1 %2").arg(counts_[c]).arg(QLatin1String(kLooks[c].word)));
        const bool show = c != Other || counts_[c] > 0;
        groupLabels_[c]->setVisible(show);
        if (auto* light = qobject_cast<QLabel*>(groupLabels_[c]->property("light").value<QObject*>()))
            light->setVisible(show);
    }
    const QString down = NodesDown();
    QPalette np = nodesDown_->palette();
    if (down.isEmpty()) {
        // The text is empty while no node is known; the all-running text appears only once nodes
        // have been reported.
        nodesDown_->setText(nodes_.empty() ? QString() : QStringLiteral("Every node's agent is running"));
        np.setColor(QPalette::WindowText, bar_->palette().color(QPalette::WindowText));
    } else {
        nodesDown_->setText(QStringLiteral("Agent not running: %1").arg(down));
        np.setColor(QPalette::WindowText, tk_ErrorColor(bar_));
    }
    nodesDown_->setPalette(np);
}
