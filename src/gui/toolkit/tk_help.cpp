/*
 * Finds, indexes, searches and shows the HTML help pages in the directory set by tk_HelpSetRoot.
 * Index() keeps one shared cache of every page's title, links, anchors and lower-case plain text.
 * It checks the directory on each call and reads it again only when the file names, sizes or
 * modification times differ. tk_HelpResolve maps a topic to a file URL from that cache, and
 * tk_HelpSearch scores pages on it. tk_HelpShow opens the one HelpViewer, held in g_viewer. The
 * viewer deletes itself on close, so the next call builds a new one.
 */
#include "tk_help.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QRegularExpression>
#include <QShortcut>
#include <QSplitter>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// An empty root stands for no help installed: tk_HelpResolve then returns an empty URL and Index()
// lists no pages.
QString g_root;

// The pages as read: plain text for the search, anchors for window topics. Read again when the
// root or any page changes.
struct HelpIndex {
    QString root;
    QString signature; // names, sizes and modification times of the pages
    QList<tk_HelpPage> pages;
    QStringList text; // lower-case plain text of each page
};
HelpIndex g_index;

// One entry per file, in the order given, for example "index.html/2048/5000;". A page added,
// removed, resized or saved again gives a different string, so Index() rebuilds.
QString Signature(const QFileInfoList& files) {
    QString s;
    for (const QFileInfo& f : files)
        s += f.fileName() + '/' + QString::number(f.size()) + '/' +
             QString::number(f.lastModified().toMSecsSinceEpoch()) + ';';
    return s;
}

// Lists the directory on every call and returns the cache while the root and signature match.
// Pages are read in name order. A file that cannot be opened is skipped in both pages and text, so
// the two lists stay parallel by index, as tk_HelpSearch needs.
const HelpIndex& Index() {
    const QFileInfoList infos =
        g_root.isEmpty() ? QFileInfoList() : QDir(g_root).entryInfoList({"*.html"}, QDir::Files, QDir::Name);
    const QString signature = Signature(infos);
    if (g_index.root == g_root && g_index.signature == signature) return g_index;
    g_index = HelpIndex{};
    g_index.root = g_root;
    g_index.signature = signature;
    // Compiled once. The lazy match takes the first title even across line breaks. A page without
    // one is titled by its file name.
    static const QRegularExpression title("<title>(.*?)</title>", QRegularExpression::CaseInsensitiveOption |
                                                                      QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression href("href\\s*=\\s*\"([^\"]*)\"", QRegularExpression::CaseInsensitiveOption);
    // The attributes are matched in the raw HTML, so an id or name written anywhere in the file
    // counts as an anchor.
    static const QRegularExpression anchor("\\b(?:id|name)\\s*=\\s*\"([^\"]*)\"",
                                           QRegularExpression::CaseInsensitiveOption);
    for (const QFileInfo& info : infos) {
        const QString f = info.fileName();
        QFile file(info.absoluteFilePath());
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QString html = QString::fromUtf8(file.readAll());
        tk_HelpPage page;
        page.file = f;
        const auto t = title.match(html);
        page.title = t.hasMatch() ? t.captured(1).simplified() : f;
        for (auto it = href.globalMatch(html); it.hasNext();) page.links << it.next().captured(1);
        for (auto it = anchor.globalMatch(html); it.hasNext();) page.anchors << it.next().captured(1);
        // Turning the HTML into a document and back to plain text keeps tags and attribute values
        // out of the search. It is lower-cased once here, and the query is lower-cased to match.
        QTextDocument doc;
        doc.setHtml(html);
        g_index.pages << page;
        g_index.text << doc.toPlainText().toLower();
    }
    return g_index;
}

// The help window: a toolbar with history, contents and search, above a splitter with the search
// results on the left and the page on the right.
class HelpViewer : public QWidget {
public:
    HelpViewer() {
        // Closing destroys the window, which nulls g_viewer, so tk_HelpShow creates a fresh viewer
        // afterwards.
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowTitle(QStringLiteral("Management Console Help"));
        auto* bar = new QToolBar(this);
        back_ = bar->addAction(QStringLiteral("Back"));
        forward_ = bar->addAction(QStringLiteral("Forward"));
        QAction* contents = bar->addAction(QStringLiteral("Contents"));
        back_->setShortcut(QKeySequence::Back);
        forward_->setShortcut(QKeySequence::Forward);
        contents->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Home));
        bar->addSeparator();
        bar->addWidget(new QLabel(QStringLiteral("Search: "), bar));
        search_ = new QLineEdit(bar);
        search_->setObjectName(QStringLiteral("helpSearch"));
        search_->setPlaceholderText(QStringLiteral("words on any page"));
        search_->setClearButtonEnabled(true);
        search_->setAccessibleName(QStringLiteral("Search"));
        bar->addWidget(search_);

        browser_ = new QTextBrowser(this);
        browser_->setObjectName(QStringLiteral("helpBrowser"));
        browser_->setAccessibleName(QStringLiteral("Help page"));
        // The browser follows links within the help itself. A web address is handed to the desktop
        // in the anchorClicked handler below.
        browser_->setOpenLinks(true);
        browser_->setOpenExternalLinks(false);
        // Terms stand out from their explanations; the text keeps off the frame.
        browser_->document()->setDefaultStyleSheet(
            QStringLiteral("dt { font-weight: 600; margin-top: 4px; } code { font-family: monospace; }"));
        browser_->document()->setDocumentMargin(12);
        results_ = new QListWidget(this);
        results_->setObjectName(QStringLiteral("helpResults"));
        results_->setAccessibleName(QStringLiteral("Pages found"));
        // Hidden until a non-blank query is typed (see Search).
        results_->hide();
        auto* split = new QSplitter(this);
        split->addWidget(results_);
        split->addWidget(browser_);
        split->setStretchFactor(1, 1);

        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(bar);
        layout->addWidget(split);
        resize(760, 620);

        back_->setShortcut(QKeySequence::Back);
        forward_->setShortcut(QKeySequence::Forward);
        back_->setEnabled(false);
        forward_->setEnabled(false);
        connect(back_, &QAction::triggered, browser_, &QTextBrowser::backward);
        connect(forward_, &QAction::triggered, browser_, &QTextBrowser::forward);
        // Back and Forward are enabled only while the browser's history has somewhere to go.
        connect(browser_, &QTextBrowser::backwardAvailable, back_, &QAction::setEnabled);
        connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QAction::setEnabled);
        // With no index.html and no anchor named "index" the URL is empty, and Open ignores it.
        connect(contents, &QAction::triggered, this, [this] { Open(tk_HelpResolve(QStringLiteral("index"))); });
        // Runs after every navigation, so the window title follows the page's own title and falls
        // back to the bare name.
        connect(browser_, &QTextBrowser::sourceChanged, this, [this] {
            const QString t = browser_->documentTitle();
            setWindowTitle(t.isEmpty() ? QStringLiteral("Management Console Help")
                                       : t + QStringLiteral(" - Management Console Help"));
        });
        // Links that leave the help (a web address) go to the desktop; pages stay here.
        connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
            if (!url.isLocalFile() && !url.isRelative()) {
                QDesktopServices::openUrl(url);
                // The browser tries to follow the link itself because opening links is on. Setting
                // the source back to the current page undoes that.
                browser_->setSource(browser_->source()); // stay on the page
            }
        });
        connect(search_, &QLineEdit::textChanged, this, [this](const QString& q) { Search(q); });
        // Enter opens the best hit. When nothing was found, item 0 is the "No page" line, which
        // holds no page, so OpenHit does nothing.
        connect(search_, &QLineEdit::returnPressed, this, [this] {
            if (results_->count() > 0) OpenHit(results_->item(0));
        });
        connect(results_, &QListWidget::itemActivated, this, [this](QListWidgetItem* i) { OpenHit(i); });
        connect(results_, &QListWidget::itemClicked, this, [this](QListWidgetItem* i) { OpenHit(i); });
        auto* find = new QShortcut(QKeySequence::Find, this);
        connect(find, &QShortcut::activated, this, [this] {
            search_->setFocus();
            search_->selectAll();
        });
    }

    void Open(const QUrl& url) {
        if (url.isEmpty()) return;
        browser_->setSource(url);
    }

    QTextBrowser* Browser() const { return browser_; }

private:
    // A blank or whitespace-only query hides the list. A query that matches nothing shows one
    // disabled line instead of hits. Each hit keeps its file name in UserRole for OpenHit.
    void Search(const QString& query) {
        results_->clear();
        const QList<tk_HelpHit> hits = tk_HelpSearch(query);
        results_->setVisible(!query.trimmed().isEmpty());
        if (query.trimmed().isEmpty()) return;
        if (hits.isEmpty()) {
            auto* none = new QListWidgetItem(QStringLiteral("No page has all of these words."), results_);
            none->setFlags(Qt::NoItemFlags);
            return;
        }
        for (const tk_HelpHit& h : hits) {
            auto* item = new QListWidgetItem(h.title, results_);
            item->setData(Qt::UserRole, h.page);
            item->setToolTip(h.page);
        }
    }

    // Items without a page name, such as the "No page" line, are ignored. The page is opened by
    // its path under the root.
    void OpenHit(QListWidgetItem* item) {
        const QString page = item ? item->data(Qt::UserRole).toString() : QString();
        if (page.isEmpty()) return;
        Open(QUrl::fromLocalFile(QDir(g_root).absoluteFilePath(page)));
        // Show the first place the first word occurs.
        const QStringList words = search_->text().split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
        if (!words.isEmpty()) browser_->find(words.first());
    }

    QAction* back_ = nullptr;
    QAction* forward_ = nullptr;
    QLineEdit* search_ = nullptr;
    QListWidget* results_ = nullptr;
    QTextBrowser* browser_ = nullptr;
};

// Becomes null by itself when the viewer is closed and deleted.
QPointer<HelpViewer> g_viewer;

} // namespace

void tk_HelpSetRoot(const QString& directory) {
    g_root = directory;
}

QString tk_HelpRoot() {
    return g_root;
}

// For example, with no BID_Users.html but a page users.html holding id="BID_Users", the result is
// users.html with the fragment BID_Users. Pages are checked in name order, so the first one
// holding the anchor wins.
QUrl tk_HelpResolve(const QString& topic) {
    if (g_root.isEmpty()) return {};
    const QDir root(g_root);
    // Topics are plain names; anything that could leave the help directory is ignored.
    const bool plain = !topic.isEmpty() && !topic.contains('/') && !topic.contains('\\') && !topic.contains("..");
    if (plain) {
        const QString page = root.absoluteFilePath(topic + ".html");
        if (QFileInfo(page).isFile()) return QUrl::fromLocalFile(page);
        for (const tk_HelpPage& p : Index().pages) {
            if (p.anchors.contains(topic)) {
                QUrl url = QUrl::fromLocalFile(root.absoluteFilePath(p.file));
                url.setFragment(topic);
                return url;
            }
        }
    }
    // The fallback for unknown topics. Without index.html the result is empty, which means no help
    // is installed.
    const QString index = root.absoluteFilePath(QStringLiteral("index.html"));
    if (!QFileInfo(index).isFile()) return {};
    return QUrl::fromLocalFile(index);
}

// Builds the viewer only when none is open, then brings it to the front at the resolved page.
bool tk_HelpShow(const QString& topic) {
    const QUrl url = tk_HelpResolve(topic);
    if (url.isEmpty()) return false;
    if (!g_viewer) g_viewer = new HelpViewer;
    g_viewer->Open(url);
    g_viewer->show();
    g_viewer->raise();
    g_viewer->activateWindow();
    return true;
}

// For example, "Disk  quota" gives the words disk and quota. A page with three "disk" and two
// "quota" scores 5, and a page without "quota" is left out. Words are counted as substrings, so
// "disk" also counts in "disks".
QList<tk_HelpHit> tk_HelpSearch(const QString& query) {
    QList<tk_HelpHit> hits;
    const QStringList words = query.toLower().split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
    if (words.isEmpty()) return hits;
    const HelpIndex& index = Index();
    for (qsizetype i = 0; i < index.pages.size(); ++i) {
        int score = 0;
        bool all = true;
        for (const QString& w : words) {
            const int n = static_cast<int>(index.text[i].count(w));
            if (n == 0) {
                all = false;
                break;
            }
            score += n;
        }
        if (all) hits.append({index.pages[i].file, index.pages[i].title, score});
    }
    // The stable sort keeps pages of equal score in file-name order, as Index() read them.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const tk_HelpHit& a, const tk_HelpHit& b) { return a.score > b.score; });
    return hits;
}

// Returns a copy of the cached pages, reading the directory again if it changed.
QList<tk_HelpPage> tk_HelpPages() {
    return Index().pages;
}

QWidget* tk_HelpViewerWindow() {
    return g_viewer;
}

QTextBrowser* tk_HelpViewerBrowser() {
    return g_viewer ? g_viewer->Browser() : nullptr;
}
