/*
 * Builds, for one rule summary, the fixed-width row text, the state bitmap and the filter verdict
 * of the resource group console. The text and the bitmap share one test, so a disabled group that
 * is not XR+ reads "Error" and shows the agent-failed bitmap together. Start times go through a
 * small static cache of formatted texts, keyed by time.
 */
#include "gui_rgConsole_rows.h"

#include <cstring>

#include "gui_uiconv_bitmap.h"
#include "gui_zem_mappings.h"
#include "hc_string.h"

namespace {

// Up to width characters of a fixed-width text field.
std::string field(const char* text, size_t fieldSize, size_t width) {
    // strnlen stops at the field's end, so a name that fills its whole field without a terminating
    // null is read no further; the copy is then cut to width.
    size_t n = strnlen(text, fieldSize);
    return std::string(text, n > width ? width : n);
}

} // namespace

std::string GUI_RGRowText(const rum_ruleSummary& s) {
    char line[GUI_RG_ROW_WIDTH + 1];
    HC_String_InitAndFill(line, GUI_RG_ROW_WIDTH, ' ');

    // A name longer than 15 characters is cut to 14 characters plus '*': "ResourceGroupAlpha"
    // becomes "ResourceGroupA*". A name of exactly 15 characters stays whole.
    std::string name = field(s.rule.name, sizeof s.rule.name, 31);
    if (name.size() > 15) {
        name.resize(15);
        name[14] = '*';
    }
    HC_String_InsertInField(line, 0, 15, name.c_str(), HC_String_AlignLeft);

    const bool xr = GUI_RGIsXRPlus(s);
    // XR+ groups always show their mapped state word, whatever their state flags say.
    const char* state = !GUI_RuleStateIsEnabled(s.stateFlags) && !xr
                            ? "Error"
                            : GUI_MapRGStateToDisplayString(s.resourceState);
    HC_String_InsertInField(line, 16, 15, field(state, 64, 15).c_str(), HC_String_AlignLeft);
    // Any flag other than 1 shows "N".
    HC_String_InsertInField(line, 32, 5, xr ? "XR+" : (s.flag == 1 ? "Y" : "N"), HC_String_AlignCentred);
    HC_String_InsertInField(line, 38, 14, field(s.node, sizeof s.node, 14).c_str(), HC_String_AlignCentred);

    char started[16] = "<Never Started>";
    if (s.startTime != 0) {
        // ctime's "Mmm dd hh:mm:ss" (the 15 characters after the weekday), without printf. Status
        // notices repeat the same start times: the last texts are kept by time.
        struct Cached {
            int32_t t = 0;
            char text[16] = {};
        };
        static Cached cache[64];
        // The slot is the start time modulo 64, so times 1000 and 1064 both use slot 40. Rows that
        // alternate between them format the text again each time.
        Cached& c = cache[uint32_t(s.startTime) % 64];
        // An empty text forces a new conversion, so a slot whose earlier localtime_r failed is
        // tried again.
        if (c.t != s.startTime || !c.text[0]) {
            static const char months[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
            time_t t = time_t(s.startTime);
            struct tm tmv;
            c.t = s.startTime;
            c.text[0] = '\0';
            if (localtime_r(&t, &tmv)) {
                auto two = [](char* p, int v) {
                    p[0] = char('0' + v / 10 % 10);
                    p[1] = char('0' + v % 10);
                };
                char* o = c.text;
                memcpy(o, months + 3 * (tmv.tm_mon % 12), 3);
                o[3] = ' ';
                two(o + 4, tmv.tm_mday);
                // Days below 10 get a leading space, as in ctime: "Mar  5 09:07:03".
                if (o[4] == '0') o[4] = ' ';
                o[6] = ' ';
                two(o + 7, tmv.tm_hour);
                o[9] = ':';
                two(o + 10, tmv.tm_min);
                o[12] = ':';
                two(o + 13, tmv.tm_sec);
                o[15] = '\0';
            }
        }
        // If the conversion failed, the text stays empty and "<Never Started>" is shown.
        if (c.text[0]) memcpy(started, c.text, sizeof started);
    }
    HC_String_InsertInField(line, 55, 15, started, HC_String_AlignLeft);
    return std::string(line, GUI_RG_ROW_WIDTH);
}

const UIConv_StaticBitmap_c* GUI_RGRowBitmap(const rum_ruleSummary& s) {
    const bool xr = GUI_RGIsXRPlus(s);
    if (!GUI_RuleStateIsEnabled(s.stateFlags) && !xr) return &staticBitmap_LIST_BUTTON_AGENT_FAILED;
    switch (s.resourceState) {
    case 0:
        return &staticBitmap_LIST_BUTTON_UNKNOWN;
    case 1:
        return &staticBitmap_BUTTON_ICON_RG_ONLINE_PENDING;
    case 2:
        return xr || s.flag == 1 ? &staticBitmap_BUTTON_ICON_RG_ONLINE
                                 : &staticBitmap_BUTTON_ICON_RG_ONLINE_NOMONITOR;
    case 3:
        return &staticBitmap_BUTTON_ICON_RG_OFFLINE_PENDING;
    case 4:
        return &staticBitmap_BUTTON_ICON_RG_OFFLINE;
    case 5:
        return &staticBitmap_LIST_BUTTON_FAILED;
    default:
        return &staticBitmap_BUTTON_ICON_RG_UNKNOWN;
    }
}

GUI_RGFilterResult GUI_RGRuleOKForFilter(const rum_ruleSummary& s, int32_t radioValue,
                                         const char* nodeFilter) {
    bool statePasses = false;
    // Any radio value other than these four returns BadRadio before the node is checked.
    switch (radioValue) {
    case GUI_RG_FILTER_ALL:
    case GUI_RADIO_NONE_SELECTED:
        statePasses = true;
        break;
    case GUI_RG_FILTER_ONLINE:
        statePasses = GUI_GroupStateIsOnline(s.resourceState);
        break;
    case GUI_RG_FILTER_NOT_ONLINE:
        statePasses = !GUI_GroupStateIsOnline(s.resourceState);
        break;
    default:
        return GUI_RGFilterResult::BadRadio;
    }
    // A null or empty node filter lets every node through. The comparison stops at the size of the
    // node field.
    if (nodeFilter && nodeFilter[0] && strncmp(nodeFilter, s.node, sizeof s.node) != 0)
        return GUI_RGFilterResult::Fail;
    return statePasses ? GUI_RGFilterResult::Pass : GUI_RGFilterResult::Fail;
}
