// The resource bundle: every window of the console start-up with the fields and codes the
// windows look for, the named bitmaps, the string tables and the bundle checks.
#include "toolkit_fixture.h"

#include <QAction>
#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>

namespace {

// Returns the window ids mapped to the object names each window must contain. The map is a
// function-local static built on the first call, so the field test and the string-table test check
// against the same list.
const std::map<QString, QStringList>& WindowFields() {
    static const std::map<QString, QStringList> fields = {
        {"BID_RG_MAIN_CONSOLE",
         {"FID_ERRLINE_RGCONSOLE",
          "FID_RG_DYNVTLIST_CONSOLE",
          "FID_FILTER_RADIO_RG_CONSOLE",
          "FID_NODE_COMBO_RG_CONSOLE",
          "FID_NODE_GROUP_RG_CONSOLE",
          "FID_RG_TOOLBAR",
          "MENUHDR_DOMAIN_RG_MCONSOLE",
          "MENUHDR_RG_MCONSOLE",
          "MENUHDR_RESOURCES_RG_MCONSOLE",
          "MENUHDR_CHANGE_MCONSOLE",
          "CURRENT_DOMAIN",
          "FID_SHOW_RULES",
          "FID_LIVE_RULE_CONSOLE_PD",
          "FID_SHOW_ALIAS",
          "FID_ALIAS_CONSOLE_PD",
          "FID_SHOW_NIC",
          "FID_NIC_CONSOLE_PD",
          "FID_RG_AVAIL_TRACK_PD",
          "FIELD_42",
          "FIELD_141"}},
        {"BID_SPLASH",
         {"FID_VERSION_PROMPT_SPLASH", "FID_CONNECTING_PROMPT1_SPLASH", "FID_CONNECTING_PROMPT2_SPLASH",
          "FIELD_55", "FID_INNER_GROUP_SPLASH"}},
        {"BID_SETUP",
         {"FIELD_13", "FIELD_15", "FID_SETUP_DYNLABEL_CONSOLE_DIR", "FID_SETUP_DYNLABEL_AM_DIR",
          "FID_SETUP_DYNLABEL_DOMAIN", "FID_SETUP_DYNLABEL_AGENT", "FID_SETUP_DYNLABEL_PORT"}},
        {"BID_CONNECT_STATUS",
         {"FID_HEADER_PROMPT1_STATUS", "FID_CONNECTING_PROMPT1_STATUS", "FID_CONNECTING_PROMPT2_STATUS"}},
        {"BID_BCAST_ERROR", {"FID_MESSAGE_TEXT_BCAST_ERROR"}},
        {"BID_GUI_INTERNAL_ERROR_BOX", {"FID_LABEL1_GUI_INT_ERROR_BOX", "FID_TEXTWIN_GUI_INT_ERROR_BOX"}},
        {"BID_GUI_ZEM_ERROR_BOX", {"FID_VTLIST_GUI_ZEM_ERROR_BOX"}},
        {"BID_TIPS_BOX", {"FID_FRAME_TEXT_TIPS_BOX"}},
        {"BID_EVTLOG_TEXT",
         {"FID_EVENT_TEXT_EVTLOG", "FID_ERROR_CHECK_EVTLOG", "FID_UPDATE_CHECK_EVTLOG",
          "FID_TRACE_CHECK_EVTLOG"}},
    };
    return fields;
}

// ASSERT on loading ends the whole test at the first window that fails to load, since a missing
// window would make every field lookup fail. Missing fields use EXPECT so that all of them are
// reported in one run.
TEST_F(ToolkitTest, EveryWindowLoadsWithItsFields) {
    for (const auto& [bid, fields] : WindowFields()) {
        RecordingWindow w(bid);
        ASSERT_TRUE(w.IsLoaded()) << qPrintable(bid);
        for (const QString& f : fields)
            EXPECT_NE(w.FindField(f), nullptr) << qPrintable(bid) << " " << qPrintable(f);
    }
}

// A field never cuts what is typed or pasted: over-long input reaches the window's check, which
// names the limit, so nothing is saved under a text the operator did not type.
TEST_F(ToolkitTest, NoTextFieldCutsWhatIsTyped) {
    // A fresh QLineEdit has Qt's default maximum length (32767). Any other value on a field means
    // the layout set a limit that would cut typed or pasted text.
    const int unlimited = QLineEdit().maxLength();
    const QStringList names = tk_LayoutNames();
    // Guards against an empty or short list of layouts, which would let the loop below pass
    // without checking anything.
    ASSERT_GT(names.size(), 50);
    for (const QString& n : names) {
        // The unique_ptr deletes each loaded layout before the next one is loaded.
        std::unique_ptr<QWidget> root(tk_LoadLayout(n));
        ASSERT_TRUE(root) << qPrintable(n);
        for (const QLineEdit* e : root->findChildren<QLineEdit*>())
            EXPECT_EQ(e->maxLength(), unlimited) << qPrintable(n) << " " << qPrintable(e->objectName());
    }
}

// Reads the dynamic property "eventCode". A null object gives -1 so that a missing field fails
// against any expected code instead of crashing. An object without the property gives 0, because
// an invalid QVariant converts to 0.
int Code(QObject* o) {
    return o ? o->property("eventCode").toInt() : -1;
}

TEST_F(ToolkitTest, MainWindowCommandsCarryTheirCodes) {
    RecordingWindow w("BID_RG_MAIN_CONSOLE");
    // Every command of the main window is reachable from a menu item or a tool button.
    std::set<int> codes;
    // Collects the codes of every action in the window. Actions without a code add 0, and the set
    // absorbs codes shared by several actions.
    for (QAction* a : w.Root()->findChildren<QAction*>())
        codes.insert(Code(a));
    // Each listed code only has to appear on at least one action, in any order. Which menu item or
    // tool button carries it is not checked here.
    for (int c : {10000, 20004, 20006, 20007, 20016, 20008, 20009, 20020, 20021, 20022, 20023, 20018, 20026,
                  20027, 20028, 20029, 20032, 20033, 26001, 26002, 26003, 26004, 26005, 26006, 26008})
        EXPECT_TRUE(codes.count(c)) << c;
    // Pairs with the same code, such as FID_SHOW_RULES and FID_LIVE_RULE_CONSOLE_PD both set to
    // 20006, make two widgets issue one command.
    const std::pair<const char*, int> named[] = {
        {"FID_SHOW_RULES", 20006},        {"FID_LIVE_RULE_CONSOLE_PD", 20006},
        {"FID_SHOW_ALIAS", 20028},        {"FID_ALIAS_CONSOLE_PD", 20028},
        {"FID_SHOW_NIC", 20033},          {"FID_NIC_CONSOLE_PD", 20033},
        {"FID_RG_AVAIL_TRACK_PD", 20009}, {"RADIO_ALL_RG", 20012},
        {"RADIO_ONLINE_RG", 20013},       {"RADIO_NOTONLINE_RG", 20014},
    };
    for (const auto& [name, code] : named)
        EXPECT_EQ(Code(w.FindField(name)), code) << name;
    // Expecting 0 rather than -1 tells "field present without a code" apart from "field missing".
    EXPECT_EQ(Code(w.FindField("CURRENT_DOMAIN")), 0) << "the current domain is not selectable";

    // Buttons that live in other windows. Each row loads its window afresh, so BID_EVTLOG_TEXT is
    // loaded four times.
    const std::tuple<const char*, const char*, int> buttons[] = {
        {"BID_GUI_INTERNAL_ERROR_BOX", "BUTTON_OK_INT_ERROR", 10005},
        {"BID_GUI_ZEM_ERROR_BOX", "BUTTON_OK_ZEM_ERROR", 20500},
        {"BID_EVTLOG_TEXT", "BUTTON_CLEAR_EVTLOG", 20704},
        {"BID_EVTLOG_TEXT", "BUTTON_REFRESH_EVTLOG", 20705},
        {"BID_EVTLOG_TEXT", "FID_UPDATE_CHECK_EVTLOG", 20706},
        {"BID_EVTLOG_TEXT", "FID_TRACE_CHECK_EVTLOG", 20707},
    };
    for (const auto& [bid, name, code] : buttons) {
        RecordingWindow b(bid);
        EXPECT_EQ(Code(b.FindField(name)), code) << bid << " " << name;
    }
}

TEST_F(ToolkitTest, ResourceVersionIsTheInitialMessageLineText) {
    RecordingWindow w("BID_RG_MAIN_CONSOLE");
    // ASSERT stops the test before text() could be called on a null pointer.
    auto* line = w.Field<QLineEdit>("FID_ERRLINE_RGCONSOLE");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), "133");
}

// Each name must be known to the bundle and must render visibly at 24x24.
TEST_F(ToolkitTest, EveryNamedBitmapExistsAndDraws) {
    const char* const names[] = {
        // brandings
        "PENDROHA", "KORVEL", "SPLASH", "brand_symbol_red", "brand_logotype_blk", "brand_signature_horiz_blk",
        // the console's static bitmaps
        "ROUND_OFF_LIGHT", "ROUND_DULL_GREEN_LIGHT", "ROUND_YELLOW_LIGHT", "BUTTON_STOP_DISABLE",
        "YELLOW_QUESTIONMARK", "ROUND_DULL_GREEN_QUESTION", "BUTTON_QUERY", "BUTTON_ICON_MONITOR_RG",
        "BUTTON_ICON_RED_MONITOR", "BUTTON_ICON_NO_MONITOR_RG", "ROUND_DULL_RED_LIGHT",
        "ROUND_STARTING_LIGHT", "ROUND_YELLOW_QUESTION", "ROUND_RED_QUESTION",
        "STAT_LIST_BUTTON_AGENT_FAILED", "ROUND_NULL", "STAT_LIST_BUTTON_RULE_CUST",
        "STAT_LIST_BUTTON_RULE_WIZ", "NODE_FAILED", "RESOURCE_FAILED", "RESOURCE_RELOCATE",
        "RESOURCE_SHUTDOWN", "RESOURCE_SUMMARY", "UNKNOWN_FAILURE", "NIC_STANDBY", "NIC_STANDBY_DISABLED"};
    for (const char* n : names) {
        ASSERT_TRUE(tk_BitmapExists(n)) << n;
        const QImage img = tk_Bitmap(n).pixmap(QSize(24, 24)).toImage();
        ASSERT_FALSE(img.isNull()) << n;
        // Counts pixels with any opacity. More than 24 painted pixels out of 576 means the picture
        // is more than an empty or nearly empty frame.
        int painted = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                painted += qAlpha(img.pixel(x, y)) > 0;
        EXPECT_GT(painted, 24) << n << " draws nothing";
    }
    // An unknown name is reported as absent, and asking for it gives a null icon rather than a
    // placeholder.
    EXPECT_FALSE(tk_BitmapExists("NO_SUCH_BITMAP"));
    EXPECT_TRUE(tk_Bitmap("NO_SUCH_BITMAP").isNull());
    // A name that climbs out of the bitmaps folder with "../" does not resolve, so a bitmap name
    // cannot reach the bundle's other folders.
    EXPECT_FALSE(tk_BitmapExists("../ui/BID_SPLASH"));
}

namespace {

// The largest difference of one channel between two pictures of the same size.
int MaxChannelDifference(const QImage& a, const QImage& b) {
    // Walks a's dimensions, so the caller passes pictures of equal size. It returns 0 only when
    // every channel of every pixel matches. For example, (255,0,0,255) against (252,1,0,255) gives
    // 3.
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                             std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return most;
}

} // namespace

// A state icon is drawn once per size, scale and mode, and rows paint that picture: it equals the
// drawing rendered directly into the row, at scale 1 and 2, normal and disabled.
TEST_F(ToolkitTest, IconsAreDrawnOncePerSizeAndScaleAndLookTheSame) {
    // The cell sits at (3,2) inside a 24x20 row, so both the offset and the centring inside the
    // cell are compared.
    const QRect cell(3, 2, 16, 16);
    for (const char* name : {"ROUND_DULL_GREEN_LIGHT", "ROUND_DULL_RED_LIGHT", "RESOURCE_FAILED", "KORVEL"}) {
        const QIcon icon = tk_Bitmap(name);
        QSvgRenderer svg(tk_ResourcePath("bitmaps", QString::fromLatin1(name) + ".svg"));
        ASSERT_TRUE(svg.isValid()) << name;
        for (const qreal dpr : {1.0, 2.0}) {
            for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
                // Builds an empty row. At scale 2 the image is 48x40 physical pixels but 24x20
                // logical ones, so both drawings use the same logical coordinates.
                auto row = [&](const QColor& background) {
                    QImage img(QSize(24, 20) * dpr, QImage::Format_ARGB32_Premultiplied);
                    img.setDevicePixelRatio(dpr);
                    img.fill(background);
                    return img;
                };
                // Draws the SVG by hand as the reference picture. The SVG's default size is scaled
                // to fit 16x16 keeping its aspect ratio, then centred. For example, a 32x24
                // drawing becomes 16x12 at x 3, y 2+(16-12)/2 = 4. Disabled mode is drawn at 0.4
                // opacity, and the icon's disabled picture must match that.
                auto direct = [&](const QColor& background) {
                    QImage img = row(background);
                    QPainter p(&img);
                    QSize s = svg.defaultSize();
                    s.scale(cell.size(), Qt::KeepAspectRatio);
                    if (mode == QIcon::Disabled) p.setOpacity(0.4);
                    svg.render(&p, QRect(cell.x() + (cell.width() - s.width()) / 2,
                                         cell.y() + (cell.height() - s.height()) / 2, s.width(), s.height()));
                    return img;
                };
                // Paints the icon the way a row does, through QIcon::paint into the same cell.
                auto painted = [&](const QColor& background) {
                    QImage img = row(background);
                    QPainter p(&img);
                    icon.paint(&p, cell, Qt::AlignCenter, mode);
                    return img;
                };
                const std::string what = std::string(name) + " at scale " + std::to_string(int(dpr)) +
                                         (mode == QIcon::Disabled ? " disabled" : "");
                // Over a transparent background the two pictures must be equal pixel for pixel.
                EXPECT_EQ(painted(Qt::transparent), direct(Qt::transparent)) << what;
                // The second call paints from the picture the first call left behind, and it must
                // still match the reference.
                EXPECT_EQ(painted(Qt::transparent), direct(Qt::transparent)) << what << ", painted again";
                // Over a row's background the layers are blended in another order: the 8-bit
                // rounding of a few overlapping, faded layers differs by a few units at most.
                EXPECT_LE(MaxChannelDifference(painted(Qt::white), direct(Qt::white)), 4) << what;
            }
        }
        // The pixmap a style asks for is the picture drawn before, not a new drawing.
        const QPixmap first = icon.pixmap(QSize(16, 16));
        // An equal cacheKey means the same pixmap is handed out again, not redrawn. A different
        // size (32x32) must give a different pixmap.
        EXPECT_EQ(icon.pixmap(QSize(16, 16)).cacheKey(), first.cacheKey()) << name;
        EXPECT_EQ(first.size(), QSize(16, 16));
        EXPECT_NE(icon.pixmap(QSize(32, 32)).cacheKey(), first.cacheKey()) << name;
    }
}

TEST_F(ToolkitTest, StringTablesNameRealFields) {
    // All windows stay loaded while the tables are scanned, so each key is looked up in every
    // window of WindowFields.
    std::vector<std::unique_ptr<RecordingWindow>> windows;
    for (const auto& [bid, fields] : WindowFields())
        windows.push_back(std::make_unique<RecordingWindow>(bid));
    for (const char* table : {"LanguageStrings", "QuickTipStrings"}) {
        const tk_StringTable* t = tk_StringTable::Get(table);
        ASSERT_NE(t, nullptr) << table;
        EXPECT_FALSE(t->Entries().isEmpty()) << table;
        // Each key must name a field of at least one window, and its text must not be empty.
        for (auto it = t->Entries().begin(); it != t->Entries().end(); ++it) {
            bool found = false;
            for (const auto& w : windows)
                found = found || w->FindField(it.key()) != nullptr;
            EXPECT_TRUE(found) << table << ": " << qPrintable(it.key()) << " is no field of any window";
            EXPECT_FALSE(it.value().isEmpty());
        }
    }
    // An unknown table gives null rather than an empty table.
    EXPECT_EQ(tk_StringTable::Get("NoSuchTable"), nullptr);
}

TEST_F(ToolkitTest, BundleChecks) {
    // The temporary directory is removed at the end of the test. missing.znc is never created in
    // it.
    QTemporaryDir dir;
    QString error;
    EXPECT_FALSE(tk_OpenResourceFile(dir.filePath("missing.znc"), &error));
    // The error text must name the file that could not be opened.
    EXPECT_TRUE(error.contains("missing.znc"));
    QFile junk(dir.filePath("junk.znc"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("this is not a resource bundle");
    junk.close();
    error.clear();
    // A file that exists but is not a bundle is refused with some error text.
    EXPECT_FALSE(tk_OpenResourceFile(junk.fileName(), &error));
    EXPECT_FALSE(error.isEmpty());
    // The bundle opened by the fixture is still the one searched.
    EXPECT_TRUE(tk_BitmapExists("SPLASH"));
}

TEST_F(ToolkitTest, BrandBundleIsSearchedFirst) {
    // The path of the bitmap before the brand bundle is opened, to compare with the path
    // afterwards.
    const QString before = tk_ResourcePath("bitmaps", "brand_symbol_red.svg");
    ASSERT_FALSE(before.isEmpty());
    QString error;
    // Opening a second bundle adds it to the search ahead of the bundle the fixture opened.
    ASSERT_TRUE(tk_OpenResourceFile(ZR_TEST_BRAND_BUNDLE, &error)) << qPrintable(error);
    const QString after = tk_ResourcePath("bitmaps", "brand_symbol_red.svg");
    EXPECT_NE(after, before) << "the bundle opened last wins";
    EXPECT_FALSE(tk_Bitmap("brand_symbol_red").isNull());
    // What the brand bundle does not hold still comes from the main bundle.
    EXPECT_EQ(tk_ResourcePath("bitmaps", "SPLASH.svg").section('/', 0, 1), before.section('/', 0, 1));
    // Layouts still resolve after the brand bundle is added.
    EXPECT_FALSE(tk_ResourcePath("ui", "BID_SPLASH.ui").isEmpty());
}

// Slot 3 is bold at 16 points, slot 4 is 14 points and slot 7 is 24 points. Set refuses slot -1,
// slot kSlots (one past the last) and a size of 0. A slot out of range falls back to the
// application font. Set changes shared state, so Reset runs last and brings slot 4 back to 14
// points.
TEST_F(ToolkitTest, FontSlots) {
    EXPECT_TRUE(tk_Fonts::Get(3).bold());
    EXPECT_EQ(tk_Fonts::Get(3).pointSize(), 16);
    EXPECT_EQ(tk_Fonts::Get(4).pointSize(), 14);
    EXPECT_EQ(tk_Fonts::Get(7).pointSize(), 24);
    EXPECT_TRUE(tk_Fonts::Set(4, "courier", 12, false, true));
    EXPECT_EQ(tk_Fonts::Get(4).pointSize(), 12);
    EXPECT_TRUE(tk_Fonts::Get(4).italic());
    for (int bad : {-1, tk_Fonts::kSlots})
        EXPECT_FALSE(tk_Fonts::Set(bad, "courier", 12, false, false)) << bad;
    EXPECT_FALSE(tk_Fonts::Set(2, "courier", 0, false, false));
    EXPECT_EQ(tk_Fonts::Get(99), QApplication::font());
    tk_Fonts::Reset();
    EXPECT_EQ(tk_Fonts::Get(4).pointSize(), 14);
}

} // namespace
