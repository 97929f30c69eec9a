/*
 * Defines the shared named bitmaps, each a resource name plus a state word, and loads them in one
 * pass at start-up. UIConv_StaticBitmap_InitAll walks kAll in order and calls InitFromDATFile on
 * each entry. For the console and splash entries it first substitutes the branding names.
 * InitFromDATFile stores the name, marks the bitmap initialised and fetches the icon only if the
 * resource bundle has it; a missing bitmap is traced and keeps a null icon, and start-up goes on.
 * UIConv_ListBitmap maps a display mapping's GUI_Bitmap choice to one of the list bitmaps. Before
 * InitAll every Icon() is a default, null QIcon.
 */
#include "gui_uiconv_bitmap.h"

#include "gui_uiconv_error.h"
#include "tk_resources.h"

// Resource names of the bitmaps; the first two are the branding's and are set by InitAll.
UIConv_StaticBitmap_c staticBitmap_RG_CONSOLE_BITMAP("");
UIConv_StaticBitmap_c staticBitmap_SPLASH_BITMAP("");
// Several entries share one resource name and differ only in their word; each entry runs its own
// lookup of that name in InitAll.
UIConv_StaticBitmap_c staticBitmap_BUTTON_ICON_DISABLED("ROUND_OFF_LIGHT", "Disabled");
UIConv_StaticBitmap_c staticBitmap_BUTTON_ICON_DISABLED_GRAY("ROUND_OFF_LIGHT", "Disabled");
UIConv_StaticBitmap_c staticBitmap_BUTTON_ICON_RG_OFFLINE("ROUND_OFF_LIGHT", "Offline");
UIConv_StaticBitmap_c staticBitmap_BUTTON_ICON_ENABLED("ROUND_DULL_GREEN_LIGHT", "Enabled");
UIConv_StaticBitmap_c staticBitmap_BUTTON_ICON_RG_ONLINE("ROUND_DULL_GREEN_LIGHT", "Online");
UIConv_StaticBitmap_c staticBitmap_BUTTON_ICON_RG_ONLINE_PENDING("ROUND_YELLOW_LIGHT", "Online Pending");
UIConv_StaticBitmap_c staticBitmap_BUTTON_ICON_RG_OFFLINE_PENDING("ROUND_YELLOW_LIGHT", "Offline Pending");
UIConv_StaticBitmap_c staticBitmap_BUTTON_ICON_RG_TAKE_OFFLINE("BUTTON_STOP_DISABLE", "Taking Offline");
UIConv_StaticBitmap_c staticBitmap_BUTTON_ICON_RG_UNKNOWN("YELLOW_QUESTIONMARK", "Unknown");
UIConv_StaticBitmap_c staticBitmap_BUTTON_ICON_RG_ONLINE_NOMONITOR("ROUND_DULL_GREEN_QUESTION",
                                                                   "Online, not monitored");
UIConv_StaticBitmap_c staticBitmap_BUTTON_ICON_RG_MON_UNKNOWN("BUTTON_QUERY", "Monitoring unknown");
UIConv_StaticBitmap_c staticBitmap_BUTTON_ICON_RG_MON_ON("BUTTON_ICON_MONITOR_RG", "Monitored");
UIConv_StaticBitmap_c staticBitmap_BUTTON_ICON_RG_MON_RED_LINE("BUTTON_ICON_RED_MONITOR",
                                                               "Monitoring failed");
UIConv_StaticBitmap_c staticBitmap_BUTTON_ICON_RG_MON_OFF("BUTTON_ICON_NO_MONITOR_RG", "Not monitored");
UIConv_StaticBitmap_c staticBitmap_LIST_BUTTON_RUNNING("ROUND_DULL_GREEN_LIGHT", "Running");
UIConv_StaticBitmap_c staticBitmap_LIST_BUTTON_STOPPED("ROUND_OFF_LIGHT", "Stopped");
UIConv_StaticBitmap_c staticBitmap_LIST_BUTTON_FAILED("ROUND_DULL_RED_LIGHT", "Failed");
UIConv_StaticBitmap_c staticBitmap_LIST_BUTTON_STOPPING("ROUND_YELLOW_LIGHT", "Stopping");
UIConv_StaticBitmap_c staticBitmap_LIST_BUTTON_STARTING("ROUND_STARTING_LIGHT", "Starting");
UIConv_StaticBitmap_c staticBitmap_LIST_BUTTON_UNKNOWN("ROUND_YELLOW_QUESTION", "Unknown");
UIConv_StaticBitmap_c staticBitmap_LIST_BUTTON_NORESPONSE("ROUND_RED_QUESTION", "No Response");
UIConv_StaticBitmap_c staticBitmap_LIST_BUTTON_AGENT_FAILED("STAT_LIST_BUTTON_AGENT_FAILED", "Agent Failed");
// No word is given, so Word() is empty for this bitmap (the constructor's default is "").
UIConv_StaticBitmap_c staticBitmap_LIST_BUTTON_NULL("ROUND_NULL");
UIConv_StaticBitmap_c staticBitmap_LIST_BUTTON_AVAIL_NO_TEST("ROUND_DULL_GREEN_QUESTION",
                                                             "Alive, not tested");
UIConv_StaticBitmap_c staticBitmap_LIST_BUTTON_RULE_CUST("STAT_LIST_BUTTON_RULE_CUST", "Custom");
UIConv_StaticBitmap_c staticBitmap_LIST_BUTTON_RULE_WIZ("STAT_LIST_BUTTON_RULE_WIZ", "Availability");
UIConv_StaticBitmap_c staticBitmap_LIST_BUTTON_NODE_FAILED("NODE_FAILED", "Node Failure");
UIConv_StaticBitmap_c staticBitmap_LIST_BUTTON_RESOURCE_FAILED("RESOURCE_FAILED", "Resource Failure");
UIConv_StaticBitmap_c staticBitmap_LIST_BUTTON_RESOURCE_RELOCATE("RESOURCE_RELOCATE", "Relocated");
UIConv_StaticBitmap_c staticBitmap_LIST_BUTTON_RESOURCE_SHUTDOWN("RESOURCE_SHUTDOWN", "Shutdown");
UIConv_StaticBitmap_c staticBitmap_LIST_BUTTON_RESOURCE_SUMMARY("RESOURCE_SUMMARY", "Time Summary");
UIConv_StaticBitmap_c staticBitmap_LIST_BUTTON_UNKNOWN_FAILURE("UNKNOWN_FAILURE", "Unknown");
UIConv_StaticBitmap_c staticBitmap_NIC_STANDBY("NIC_STANDBY", "Standby");
UIConv_StaticBitmap_c staticBitmap_NIC_STANDBY_DISABLED("NIC_STANDBY_DISABLED", "Standby, disabled");

namespace {

// The load order of InitAll. It lists all 36 bitmaps above once each; a bitmap left out would
// never be loaded and would keep InitDone() false and a null icon.
UIConv_StaticBitmap_c* const kAll[] = {
    &staticBitmap_RG_CONSOLE_BITMAP,
    &staticBitmap_SPLASH_BITMAP,
    &staticBitmap_BUTTON_ICON_DISABLED,
    &staticBitmap_BUTTON_ICON_DISABLED_GRAY,
    &staticBitmap_BUTTON_ICON_RG_OFFLINE,
    &staticBitmap_BUTTON_ICON_ENABLED,
    &staticBitmap_BUTTON_ICON_RG_ONLINE,
    &staticBitmap_BUTTON_ICON_RG_ONLINE_PENDING,
    &staticBitmap_BUTTON_ICON_RG_OFFLINE_PENDING,
    &staticBitmap_BUTTON_ICON_RG_TAKE_OFFLINE,
    &staticBitmap_BUTTON_ICON_RG_UNKNOWN,
    &staticBitmap_BUTTON_ICON_RG_ONLINE_NOMONITOR,
    &staticBitmap_BUTTON_ICON_RG_MON_UNKNOWN,
    &staticBitmap_BUTTON_ICON_RG_MON_ON,
    &staticBitmap_BUTTON_ICON_RG_MON_RED_LINE,
    &staticBitmap_BUTTON_ICON_RG_MON_OFF,
    &staticBitmap_LIST_BUTTON_RUNNING,
    &staticBitmap_LIST_BUTTON_STOPPED,
    &staticBitmap_LIST_BUTTON_FAILED,
    &staticBitmap_LIST_BUTTON_STOPPING,
    &staticBitmap_LIST_BUTTON_STARTING,
    &staticBitmap_LIST_BUTTON_UNKNOWN,
    &staticBitmap_LIST_BUTTON_NORESPONSE,
    &staticBitmap_LIST_BUTTON_AGENT_FAILED,
    &staticBitmap_LIST_BUTTON_NULL,
    &staticBitmap_LIST_BUTTON_AVAIL_NO_TEST,
    &staticBitmap_LIST_BUTTON_RULE_CUST,
    &staticBitmap_LIST_BUTTON_RULE_WIZ,
    &staticBitmap_LIST_BUTTON_NODE_FAILED,
    &staticBitmap_LIST_BUTTON_RESOURCE_FAILED,
    &staticBitmap_LIST_BUTTON_RESOURCE_RELOCATE,
    &staticBitmap_LIST_BUTTON_RESOURCE_SHUTDOWN,
    &staticBitmap_LIST_BUTTON_RESOURCE_SUMMARY,
    &staticBitmap_LIST_BUTTON_UNKNOWN_FAILURE,
    &staticBitmap_NIC_STANDBY,
    &staticBitmap_NIC_STANDBY_DISABLED,
};

// Set only after the whole loop, so it is still false during loading and becomes true even when
// some bitmaps failed to load.
bool g_initAllDone = false;

} // namespace

// Returns false, with a trace, for an empty or null name as well as for a name the bundle lacks.
bool UIConv_StaticBitmap_c::InitFromDATFile(const char* resourceName) {
    // A null name becomes empty, so the isEmpty test below covers both cases.
    resourceName_ = resourceName ? resourceName : "";
    // Set before the lookup, so InitDone() is true even after a failed load; Loaded() is what
    // tells success apart.
    initDone_ = true;
    // An empty name, or one tk_BitmapExists rejects, yields a null QIcon without calling
    // tk_Bitmap.
    icon_ = resourceName_.isEmpty() || !tk_BitmapExists(resourceName_) ? QIcon() : tk_Bitmap(resourceName_);
    // Also catches a name that exists but whose tk_Bitmap result is null.
    if (icon_.isNull()) {
        UIConv_Trace("UIConv_StaticBitmap_c::InitFromDATFile: Could not find bitmap \"%s\" in DAT file\n",
                     resourceName_.toUtf8().constData());
        return false;
    }
    return true;
}

void UIConv_StaticBitmap_InitAll(const char* consoleBitmapName, const char* splashBitmapName) {
    for (UIConv_StaticBitmap_c* b : kAll) {
        // The QByteArray keeps the UTF-8 bytes alive while InitFromDATFile reassigns resourceName_
        // from the pointer it is given.
        QByteArray name = b->ResourceName().toUtf8();
        // The branding names replace the empty names from the constructors. A null argument gives
        // an empty name, so that bitmap stays unloaded and traced. A second InitAll reloads every
        // entry, and the branding names it is given this time decide the console and splash names.
        if (b == &staticBitmap_RG_CONSOLE_BITMAP) name = consoleBitmapName ? consoleBitmapName : "";
        if (b == &staticBitmap_SPLASH_BITMAP) name = splashBitmapName ? splashBitmapName : "";
        b->InitFromDATFile(name.constData());
    }
    g_initAllDone = true;
}

bool UIConv_StaticBitmap_InitAllDone() {
    return g_initAllDone;
}

// Only the twelve listed GUI_Bitmap values select a bitmap here. The node, resource and NIC
// bitmaps are reached only through their globals.
UIConv_StaticBitmap_c* UIConv_ListBitmap(GUI_Bitmap bitmap) {
    switch (bitmap) {
    case GUI_BITMAP_NULL:
        return &staticBitmap_LIST_BUTTON_NULL;
    case GUI_BITMAP_UNKNOWN:
        return &staticBitmap_LIST_BUTTON_UNKNOWN;
    case GUI_BITMAP_STOPPED:
        return &staticBitmap_LIST_BUTTON_STOPPED;
    case GUI_BITMAP_RUNNING:
        return &staticBitmap_LIST_BUTTON_RUNNING;
    case GUI_BITMAP_FAILED:
        return &staticBitmap_LIST_BUTTON_FAILED;
    case GUI_BITMAP_STOPPING:
        return &staticBitmap_LIST_BUTTON_STOPPING;
    case GUI_BITMAP_NORESPONSE:
        return &staticBitmap_LIST_BUTTON_NORESPONSE;
    case GUI_BITMAP_STARTING:
        return &staticBitmap_LIST_BUTTON_STARTING;
    case GUI_BITMAP_AGENT_FAILED:
        return &staticBitmap_LIST_BUTTON_AGENT_FAILED;
    case GUI_BITMAP_AVAIL_NO_TEST:
        return &staticBitmap_LIST_BUTTON_AVAIL_NO_TEST;
    case GUI_BITMAP_RULE_WIZ:
        return &staticBitmap_LIST_BUTTON_RULE_WIZ;
    case GUI_BITMAP_RULE_CUST:
        return &staticBitmap_LIST_BUTTON_RULE_CUST;
    }
    // Any value the switch does not list falls back to the unknown bitmap, so the result is never
    // null.
    return &staticBitmap_LIST_BUTTON_UNKNOWN;
}
