// Named static bitmaps, loaded from the resource bundle once at start-up and shared by every list
// row and button. A bitmap that is missing from the bundle stays empty (and is traced).
#pragma once

#include "gui_zem_mappings.h"

#include <QIcon>
#include <QString>

class UIConv_StaticBitmap_c {
public:
    // word: the state the bitmap shows in a list row, for assistive technology ("Running").
    explicit UIConv_StaticBitmap_c(const char* resourceName = "", const char* word = "")
        : resourceName_(resourceName), word_(QString::fromUtf8(word)) {}

    // Loads the bitmap of that name; a missing one traces
    // "UIConv_StaticBitmap_c::InitFromDATFile: Could not find bitmap \"%s\" in DAT file\n".
    bool InitFromDATFile(const char* resourceName);
    bool InitDone() const { return initDone_; } // InitAll has reached this bitmap
    bool Loaded() const { return !icon_.isNull(); }
    const QString& ResourceName() const { return resourceName_; }
    const QIcon& Icon() const { return icon_; }
    const QString& Word() const { return word_; }

private:
    QString resourceName_;
    QString word_;
    QIcon icon_;
    bool initDone_ = false;
};

extern UIConv_StaticBitmap_c staticBitmap_RG_CONSOLE_BITMAP;
extern UIConv_StaticBitmap_c staticBitmap_SPLASH_BITMAP;
extern UIConv_StaticBitmap_c staticBitmap_BUTTON_ICON_DISABLED;
extern UIConv_StaticBitmap_c staticBitmap_BUTTON_ICON_DISABLED_GRAY;
extern UIConv_StaticBitmap_c staticBitmap_BUTTON_ICON_RG_OFFLINE;
extern UIConv_StaticBitmap_c staticBitmap_BUTTON_ICON_ENABLED;
extern UIConv_StaticBitmap_c staticBitmap_BUTTON_ICON_RG_ONLINE;
extern UIConv_StaticBitmap_c staticBitmap_BUTTON_ICON_RG_ONLINE_PENDING;
extern UIConv_StaticBitmap_c staticBitmap_BUTTON_ICON_RG_OFFLINE_PENDING;
extern UIConv_StaticBitmap_c staticBitmap_BUTTON_ICON_RG_TAKE_OFFLINE;
extern UIConv_StaticBitmap_c staticBitmap_BUTTON_ICON_RG_UNKNOWN;
extern UIConv_StaticBitmap_c staticBitmap_BUTTON_ICON_RG_ONLINE_NOMONITOR;
extern UIConv_StaticBitmap_c staticBitmap_BUTTON_ICON_RG_MON_UNKNOWN;
extern UIConv_StaticBitmap_c staticBitmap_BUTTON_ICON_RG_MON_ON;
extern UIConv_StaticBitmap_c staticBitmap_BUTTON_ICON_RG_MON_RED_LINE;
extern UIConv_StaticBitmap_c staticBitmap_BUTTON_ICON_RG_MON_OFF;
extern UIConv_StaticBitmap_c staticBitmap_LIST_BUTTON_RUNNING;
extern UIConv_StaticBitmap_c staticBitmap_LIST_BUTTON_STOPPED;
extern UIConv_StaticBitmap_c staticBitmap_LIST_BUTTON_FAILED;
extern UIConv_StaticBitmap_c staticBitmap_LIST_BUTTON_STOPPING;
extern UIConv_StaticBitmap_c staticBitmap_LIST_BUTTON_STARTING;
extern UIConv_StaticBitmap_c staticBitmap_LIST_BUTTON_UNKNOWN;
extern UIConv_StaticBitmap_c staticBitmap_LIST_BUTTON_NORESPONSE;
extern UIConv_StaticBitmap_c staticBitmap_LIST_BUTTON_AGENT_FAILED;
extern UIConv_StaticBitmap_c staticBitmap_LIST_BUTTON_NULL;
extern UIConv_StaticBitmap_c staticBitmap_LIST_BUTTON_AVAIL_NO_TEST;
extern UIConv_StaticBitmap_c staticBitmap_LIST_BUTTON_RULE_CUST;
extern UIConv_StaticBitmap_c staticBitmap_LIST_BUTTON_RULE_WIZ;
extern UIConv_StaticBitmap_c staticBitmap_LIST_BUTTON_NODE_FAILED;
extern UIConv_StaticBitmap_c staticBitmap_LIST_BUTTON_RESOURCE_FAILED;
extern UIConv_StaticBitmap_c staticBitmap_LIST_BUTTON_RESOURCE_RELOCATE;
extern UIConv_StaticBitmap_c staticBitmap_LIST_BUTTON_RESOURCE_SHUTDOWN;
extern UIConv_StaticBitmap_c staticBitmap_LIST_BUTTON_RESOURCE_SUMMARY;
extern UIConv_StaticBitmap_c staticBitmap_LIST_BUTTON_UNKNOWN_FAILURE;
extern UIConv_StaticBitmap_c staticBitmap_NIC_STANDBY;
extern UIConv_StaticBitmap_c staticBitmap_NIC_STANDBY_DISABLED;

// Loads every bitmap above; the console and splash bitmaps come from the branding.
void UIConv_StaticBitmap_InitAll(const char* consoleBitmapName, const char* splashBitmapName);
bool UIConv_StaticBitmap_InitAllDone();

// The list bitmap of a display mapping's choice (GUI_BITMAP_NULL gives staticBitmap_LIST_BUTTON_NULL).
UIConv_StaticBitmap_c* UIConv_ListBitmap(GUI_Bitmap bitmap);
