/*
 * Manages the open resource bundles and everything read from them: layouts, SVG bitmaps, string
 * tables and the font slots. Each bundle is registered under its own ":/zrN" root, and every
 * lookup goes through tk_ResourcePath, which searches the newest bundle first. Icons and string
 * tables are cached in one shared State. Opening or closing a bundle empties those caches so that
 * a newer bundle's files take effect. SvgEngine keeps one parsed renderer per file and a small
 * cache of drawn pixmaps.
 */
#include "tk_resources.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIconEngine>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QResource>
#include <QSvgRenderer>
#include <QUiLoader>

#include "tk_listview.h"
#include "tk_widgets.h"

#include <memory>
#include <vector>

namespace {

struct Bundle {
    QString path;
    QString root; // ":/zrN"
    QString mapRoot;
};

// Process-wide state, created on first use through S().
struct State {
    std::vector<Bundle> bundles; // oldest first
    // Counter for mapping roots. It goes up even when registration fails, so no two attempts ever
    // share a root.
    int next = 0;
    QHash<QString, QIcon> icons;
    QHash<QString, std::shared_ptr<tk_StringTable>> tables;
};

State& S() {
    static State s;
    return s;
}

// Draws an SVG at whatever size is asked for, so icons stay sharp on any screen. The file is parsed
// once and each size, scale and mode is rendered once: the rows of a list paint the cached pixmap.
class SvgEngine : public QIconEngine {
public:
    explicit SvgEngine(QString file) : file_(std::move(file)) {}
    // Draws into the painter's device at that device's pixel ratio, so the cached pixmap matches
    // real pixels.
    void paint(QPainter* p, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        if (rect.isEmpty()) return;
        // A painter that scales or turns would blur a pixmap: it gets the drawing itself.
        if (p->transform().type() > QTransform::TxTranslate) {
            p->save();
            render(p, rect, mode);
            p->restore();
            return;
        }
        const qreal dpr = p->device() ? p->device()->devicePixelRatio() : 1.0;
        const QPixmap pm = rendered(rect.size(), dpr, mode);
        if (!pm.isNull()) p->drawPixmap(rect.topLeft(), pm);
    }
    // Draws at a pixel ratio of 1, the caller's size taken as pixels.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        if (size.isEmpty()) return {};
        QPixmap pm = rendered(size, 1.0, mode);
        if (pm.isNull()) { // a file that does not draw: an empty picture of the size, as before
            pm = QPixmap(size);
            pm.fill(Qt::transparent);
        }
        return pm;
    }
    QIconEngine* clone() const override { return new SvgEngine(*this); }

private:
    // The copy shares the parsed renderer and starts with the same cached pixmaps, so a clone
    // parses nothing again.
    SvgEngine(const SvgEngine& other)
        : QIconEngine(other), file_(other.file_), renderer_(other.renderer_), cache_(other.cache_) {}

    // Parses at most once: an invalid file keeps its renderer object and returns null on every
    // later call.
    QSvgRenderer* renderer() {
        if (!renderer_) renderer_ = std::make_shared<QSvgRenderer>(file_);
        return renderer_->isValid() ? renderer_.get() : nullptr;
    }

    // The drawing centred in rect, keeping its proportions; disabled icons are faded.
    void render(QPainter* p, const QRect& rect, QIcon::Mode mode) {
        QSvgRenderer* r = renderer();
        if (!r) return;
        // Example: a drawing of 100x50 fitted into a 32x32 rect scales to 32x16 and is placed 8
        // pixels down.
        QSize s = r->defaultSize();
        s.scale(rect.size(), Qt::KeepAspectRatio);
        const QRect target(rect.x() + (rect.width() - s.width()) / 2,
                           rect.y() + (rect.height() - s.height()) / 2, s.width(), s.height());
        if (mode == QIcon::Disabled) p->setOpacity(0.4);
        r->render(p, target);
    }

    // The icon at size (device-independent pixels) and scale, drawn once.
    QPixmap rendered(const QSize& size, qreal dpr, QIcon::Mode mode) {
        // Active and Selected share the Normal entry, which saves one cached pixmap per mode.
        if (mode != QIcon::Disabled) mode = QIcon::Normal; // only disabled icons look different
        const Key key{size.width(), size.height(), dpr, mode};
        // A linear scan; the cache holds at most kCacheLimit entries.
        for (const auto& [k, pm] : cache_)
            if (k == key) return pm;
        if (!renderer()) return {};
        // The pixmap has size times dpr real pixels but reports the asked size, so it paints at
        // the right place on high-density screens.
        QPixmap pm(size * dpr);
        pm.setDevicePixelRatio(dpr);
        pm.fill(Qt::transparent);
        {
            QPainter painter(&pm);
            render(&painter, QRect(QPoint(0, 0), size), mode);
        }
        // An icon is shown at a few sizes; a view that keeps changing size starts the cache again.
        if (cache_.size() >= kCacheLimit) cache_.clear();
        cache_.emplace_back(key, pm);
        return pm;
    }

    struct Key {
        int width, height;
        qreal dpr;
        QIcon::Mode mode;
        bool operator==(const Key&) const = default;
    };
    static constexpr size_t kCacheLimit = 16;

    QString file_;
    std::shared_ptr<QSvgRenderer> renderer_; // parsed on first use, shared with clones
    std::vector<std::pair<Key, QPixmap>> cache_;
};

// Builds the layouts' lists as the toolkit's list view (still a QListView to the code).
class Loader : public QUiLoader {
public:
    // Only QListView is replaced; every other class goes to the stock loader.
    QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override {
        if (className == QLatin1String("QListView")) {
            auto* v = new tk_ListView(parent);
            v->setObjectName(name);
            return v;
        }
        return QUiLoader::createWidget(className, parent, name);
    }
};

} // namespace

bool tk_OpenResourceFile(const QString& path, QString* error) {
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    QFileInfo fi(path);
    // A failed open leaves the existing bundles and caches as they were.
    if (!fi.isFile() || !fi.isReadable()) return fail(QString("cannot read \"%1\"").arg(path));
    State& s = S();
    const QString mapRoot = QString("/zr%1").arg(s.next++);
    if (!QResource::registerResource(fi.absoluteFilePath(), mapRoot))
        return fail(QString("\"%1\" is not a resource bundle").arg(path));
    // A bundle must hold a ui or a bitmaps folder. Otherwise it is unregistered again and not
    // kept.
    if (!QDir(":" + mapRoot).exists("ui") && !QDir(":" + mapRoot).exists("bitmaps")) {
        QResource::unregisterResource(fi.absoluteFilePath(), mapRoot);
        return fail(QString("\"%1\" holds no window layouts or bitmaps").arg(path));
    }
    // Example: the first bundle opened gets mapRoot "/zr0" and root ":/zr0".
    s.bundles.push_back({fi.absoluteFilePath(), ":" + mapRoot, mapRoot});
    // Cached icons and tables may come from an older bundle that the new one overrides, so both
    // caches are dropped.
    s.icons.clear();
    s.tables.clear();
    return true;
}

void tk_CloseResourceFiles() {
    State& s = S();
    for (const Bundle& b : s.bundles)
        QResource::unregisterResource(b.path, b.mapRoot);
    s.bundles.clear();
    s.icons.clear();
    s.tables.clear();
}

QString tk_ResourcePath(const QString& kind, const QString& name) {
    // A name with a slash could reach outside the kind's folder, so it finds nothing.
    if (name.isEmpty() || name.contains('/')) return {};
    const State& s = S();
    // The newest bundle first, so a later bundle overrides an earlier one file by file.
    for (auto it = s.bundles.rbegin(); it != s.bundles.rend(); ++it) {
        const QString p = it->root + "/" + kind + "/" + name;
        if (QFile::exists(p)) return p;
    }
    return {};
}

QStringList tk_LayoutNames() {
    QStringList names;
    for (const Bundle& b : S().bundles) {
        const QStringList files = QDir(b.root + "/ui").entryList({QStringLiteral("*.ui")}, QDir::Files);
        for (const QString& f : files)
            names << f.chopped(3);
    }
    names.sort();
    // Sorting first puts a name found in several bundles next to itself, where duplicates are
    // dropped.
    names.removeDuplicates();
    return names;
}

QWidget* tk_LoadLayout(const QString& resourceName, QString* error) {
    const QString path = tk_ResourcePath("ui", resourceName + ".ui");
    if (path.isEmpty()) {
        if (error) *error = "no such layout in the resource bundle";
        return nullptr;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = f.errorString();
        return nullptr;
    }
    // Made on first use and kept for the whole process.
    static QUiLoader* loader = new Loader;
    QWidget* w = loader->load(&f);
    if (!w) {
        if (error) *error = loader->errorString();
        return nullptr;
    }
    // The widget is named after its layout, whatever name the layout file gives it.
    w->setObjectName(resourceName);
    return w;
}

bool tk_BitmapExists(const QString& name) {
    return !tk_ResourcePath("bitmaps", name + ".svg").isEmpty();
}

QIcon tk_Bitmap(const QString& name) {
    State& s = S();
    // A missing bitmap is cached too, as a null icon, until the next bundle change.
    if (auto it = s.icons.constFind(name); it != s.icons.constEnd()) return *it;
    const QString path = tk_ResourcePath("bitmaps", name + ".svg");
    QIcon icon;
    if (!path.isEmpty()) icon = QIcon(new SvgEngine(path));
    s.icons.insert(name, icon);
    return icon;
}

QPixmap tk_BitmapPixmap(const QString& name, QSize size) {
    return tk_BitmapPixmap(name, size, QColor());
}

QPixmap tk_BitmapPixmap(const QString& name, QSize size, const QColor& background) {
    const QString path = tk_ResourcePath("bitmaps", name + ".svg");
    if (path.isEmpty()) return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QByteArray svg = f.readAll();
    // Only drawings with text elements (logos) are recoloured, and only on a dark background;
    // plain icons keep their colours.
    if (background.isValid() && tk_IsDark(background) && svg.contains("<text")) {
        // A logo on a dark background: its ink colours that do not read there are lightened.
        static const QRegularExpression colour(
            QStringLiteral("(fill|stroke|stop-color)=\"(#[0-9a-fA-F]{6})\""));
        QString text = QString::fromUtf8(svg);
        QString out;
        qsizetype at = 0;
        // Rebuilds the text piece by piece, copying what lies between matches and writing each
        // colour either as it was or lightened. Only six-digit hex values in fill, stroke and
        // stop-color attributes are seen.
        for (auto it = colour.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            out += QStringView(text).mid(at, m.capturedStart(2) - at);
            const QColor c(m.captured(2));
            // Example: an ink with a contrast of 2 against the background is replaced by
            // tk_LegibleOn's colour; one at 3 or more stays.
            out += tk_Contrast(c, background) < 3 ? tk_LegibleOn(c, background).name() : m.captured(2);
            at = m.capturedEnd(2);
        }
        out += QStringView(text).mid(at);
        svg = out.toUtf8();
    }
    QSvgRenderer r(svg);
    if (!r.isValid()) return {};
    if (size.isEmpty()) size = r.defaultSize();
    // Uses the application's pixel ratio, not that of the screen the label is shown on.
    const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pm(size * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // The drawing keeps its proportions, centred in the asked size (a box of another shape does
    // not stretch a logo).
    QSizeF fit = QSizeF(r.defaultSize()).isEmpty() ? QSizeF(size) : QSizeF(r.defaultSize());
    fit.scale(QSizeF(size), Qt::KeepAspectRatio);
    r.render(&p, QRectF(QPointF((size.width() - fit.width()) / 2, (size.height() - fit.height()) / 2), fit));
    return pm;
}

bool tk_SetBitmap(QObject* field, const QString& name) {
    if (!field || !tk_BitmapExists(name)) return false;
    if (auto* l = qobject_cast<QLabel*>(field)) {
        // A label with a fixed size fits the picture into it; otherwise the drawing's own size.
        QSize size;
        // A label counts as fixed only when its minimum and maximum sizes are equal and not empty.
        if (l->minimumSize() == l->maximumSize() && !l->minimumSize().isEmpty()) size = l->minimumSize();
        // Drawn for the window's colour, and again when the palette changes (light or dark desktop).
        auto draw = [l, name, size] {
            // A label that paints no background of its own shows its parent's colour, so the
            // parent's palette decides the ink.
            const QWidget* under = l->autoFillBackground() || !l->parentWidget() ? l : l->parentWidget();
            l->setPixmap(tk_BitmapPixmap(name, size, under->palette().color(QPalette::Window)));
        };
        draw();
        // Removing the earlier watcher, looked up by name among the label's direct children, keeps
        // repeated calls from also redrawing a previous bitmap on palette changes.
        if (auto* old = l->findChild<QObject*>(QStringLiteral("tkBitmapPalette"), Qt::FindDirectChildrenOnly))
            delete old;
        if (QObject* watch = tk_OnPaletteChange(l, draw))
            watch->setObjectName(QStringLiteral("tkBitmapPalette"));
        return true;
    }
    if (auto* b = qobject_cast<QAbstractButton*>(field)) {
        b->setIcon(tk_Bitmap(name));
        return true;
    }
    if (auto* a = qobject_cast<QAction*>(field)) {
        a->setIcon(tk_Bitmap(name));
        return true;
    }
    return false;
}

// The returned table is owned by the cache. Opening or closing a bundle clears that cache and ends
// the table's life.
const tk_StringTable* tk_StringTable::Get(const QString& name) {
    State& s = S();
    if (auto it = s.tables.constFind(name); it != s.tables.constEnd()) return it->get();
    const QString path = tk_ResourcePath("strings", name + ".json");
    if (path.isEmpty()) return nullptr;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return nullptr;
    QJsonParseError perr;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &perr);
    // A malformed file gives null with a warning, and it is not cached, so each call reads it
    // again.
    if (perr.error != QJsonParseError::NoError || !doc.isObject()) {
        qWarning("string table %s: %s", qPrintable(name), qPrintable(perr.errorString()));
        return nullptr;
    }
    auto t = std::make_shared<tk_StringTable>();
    const QJsonObject o = doc.object();
    for (auto it = o.begin(); it != o.end(); ++it)
        if (it.value().isString()) t->map_.insert(it.key(), it.value().toString());
    s.tables.insert(name, t);
    return t.get();
}

namespace tk_Fonts {
namespace {
struct Slot {
    bool set = false;
    QFont font;
};
// Slots are filled with defaults only by Init, never at static initialisation.
Slot g_slots[kSlots];

QFont Make(const QString& family, int pt, bool bold, bool italic) {
    QFont f(family);
    const QString lower = family.toLower();
    // The style hint lets Qt pick a similar font when the named family is not installed.
    if (lower.contains("courier") || lower.contains("mono") || lower.contains("fixed"))
        f.setStyleHint(QFont::TypeWriter);
    else if (lower.contains("helvetica") || lower.contains("sans"))
        f.setStyleHint(QFont::SansSerif);
    // A size of 0 or less keeps QFont's default size.
    if (pt > 0) f.setPointSize(pt);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

void Defaults() {
    g_slots[3] = {true, Make("courier", 16, true, false)};
    g_slots[4] = {true, Make("courier", 14, false, false)};
    g_slots[5] = {true, Make("courier", 16, false, false)};
    g_slots[7] = {true, Make("helvetica", 24, false, false)};
}

bool g_init = false;
void Init() {
    if (!g_init) {
        g_init = true;
        Defaults();
    }
}
} // namespace

bool Valid(int slot) {
    return slot >= 0 && slot < kSlots;
}

bool Set(int slot, const QString& family, int pointSize, bool bold, bool italic) {
    // Init runs before storing, otherwise a later Get's Init would overwrite this slot with its
    // default.
    Init();
    if (!Valid(slot) || family.isEmpty() || pointSize <= 0) return false;
    g_slots[slot] = {true, Make(family, pointSize, bold, italic)};
    return true;
}

QFont Get(int slot) {
    Init();
    // An unset or out-of-range slot gives the application font.
    if (!Valid(slot) || !g_slots[slot].set) return QApplication::font();
    return g_slots[slot].font;
}

void Reset() {
    for (Slot& s : g_slots)
        s = Slot{};
    // The next Set or Get applies the defaults again.
    g_init = false;
}
} // namespace tk_Fonts
