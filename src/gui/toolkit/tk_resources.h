// The resource bundle (a binary Qt resource file): window layouts under ui/<BID_NAME>.ui, named
// bitmaps under bitmaps/<NAME>.svg and string tables under strings/<Table>.json (one JSON object
// of field name -> text). Several bundles may be open; lookups search the newest first, so a
// branding bundle opened after the main one overrides what it holds.
#pragma once

#include <QFont>
#include <QIcon>
#include <QMap>
#include <QColor>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>

class QWidget;

// Registers a bundle. False with a reason when the file cannot be read or is not a bundle of
// window layouts.
bool tk_OpenResourceFile(const QString& path, QString* error = nullptr);
// Unregisters every bundle and forgets cached bitmaps and tables.
void tk_CloseResourceFiles();
// Resource path of "<kind>/<name>" in the newest bundle that holds it, or empty.
QString tk_ResourcePath(const QString& kind, const QString& name);

// Names of every window layout of the open bundles (without ".ui"), sorted, each once.
QStringList tk_LayoutNames();

// Builds the top-level widget of a layout; null with a reason when missing or malformed.
QWidget* tk_LoadLayout(const QString& resourceName, QString* error = nullptr);

// Named bitmaps (SVG, sharp at every size). A missing name gives a null icon or pixmap.
bool tk_BitmapExists(const QString& name);
QIcon tk_Bitmap(const QString& name);
QPixmap tk_BitmapPixmap(const QString& name, QSize size = {}); // empty size: the drawing's own
// The same drawn on that background: a drawing with words (a logo) whose dark ink would not read on
// a dark background has that ink lightened until it does. Icons (no words) are drawn as they are.
QPixmap tk_BitmapPixmap(const QString& name, QSize size, const QColor& background);
// Shows a bitmap on a label (as its picture), a button or an action (as its icon).
bool tk_SetBitmap(QObject* field, const QString& name);

// A string table of the bundle ("LanguageStrings", "QuickTipStrings"), loaded on first use.
class tk_StringTable {
public:
    static const tk_StringTable* Get(const QString& name); // null when the bundle has none
    bool Contains(const QString& key) const { return map_.contains(key); }
    QString Text(const QString& key) const { return map_.value(key); }
    const QMap<QString, QString>& Entries() const { return map_; }

private:
    QMap<QString, QString> map_;
};

// The font slots (0..9) used by list rows and by fields whose layout sets a "fontSlot"
// property. Defaults: 3 courier 16 bold, 4 courier 14, 5 courier 16, 7 helvetica 24; the others
// are the application font.
namespace tk_Fonts {
inline constexpr int kSlots = 10;
bool Set(int slot, const QString& family, int pointSize, bool bold, bool italic);
QFont Get(int slot);
bool Valid(int slot);
void Reset();
} // namespace tk_Fonts
