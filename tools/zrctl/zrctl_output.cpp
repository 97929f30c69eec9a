// Table and JSON rendering, and the error report shared by every command.
#include <algorithm>

#include "gui_connect_core.h"
#include "zrctl.h"

ZrCell zrText(const std::string& s) { return ZrCell{s, false, 0}; }
ZrCell zrNum(int64_t n) { return ZrCell{std::to_string(n), true, n}; }

std::string ZrTable::render() const {
    std::vector<size_t> shown;
    for (size_t c = 0; c < columns.size(); c++)
        if (!columns[c].header.empty()) shown.push_back(c);
    std::vector<size_t> width(columns.size(), 0);
    for (size_t c : shown) {
        width[c] = columns[c].header.size();
        for (const auto& r : rows)
            if (c < r.size()) width[c] = std::max(width[c], r[c].text.size());
    }
    std::string out;
    auto line = [&](auto cellText) {
        std::string l;
        for (size_t i = 0; i < shown.size(); i++) {
            size_t c = shown[i];
            std::string t = cellText(c);
            l += t;
            if (i + 1 < shown.size()) l += std::string(width[c] - t.size() + 2, ' ');
        }
        while (!l.empty() && l.back() == ' ') l.pop_back();
        out += l;
        out += '\n';
    };
    line([&](size_t c) { return columns[c].header; });
    for (const auto& r : rows) line([&](size_t c) { return c < r.size() ? r[c].text : std::string(); });
    return out;
}

void ZrTable::json(ZrJson& j) const {
    j.beginArray();
    for (const auto& r : rows) {
        j.beginObject();
        for (size_t c = 0; c < columns.size() && c < r.size(); c++) {
            j.key(columns[c].key);
            if (r[c].number) j.value(r[c].num);
            else j.value(r[c].text);
        }
        j.endObject();
    }
    j.endArray();
}

void zrctl_emitJson(ZrContext& ctx, const ZrJson& j) {
    fprintf(ctx.out, "%s\n", j.str().c_str());
    fflush(ctx.out);
}

static int exitFor(const zemError* err) {
    GUI_SpecialError s = GUI_ClassifySpecialZEMError(err);
    return s == GUI_SPECIAL_LOST ? ZRCTL_UNREACHABLE : ZRCTL_REFUSED;
}

int zrctl_reportFailure(ZrContext& ctx, const zemError* err, const std::string& sentence) {
    int stored = err ? std::min<int>(err->count, ZEM_MAX_ERRORS) : 0;
    for (int i = 0; i < stored; i++) fprintf(ctx.err, "error %d: %s\n", int(err->entries[i].code), err->entries[i].text);
    GUI_SpecialError special = GUI_ClassifySpecialZEMError(err);
    std::string explanation = GUI_SpecialZEMErrorText(special, ctx.domain.c_str(), false);
    if (special == GUI_SPECIAL_LOST) explanation = "The connection to the Agent was lost.";
    if (!explanation.empty()) fprintf(ctx.err, "%s\n", explanation.c_str());
    // The console's own sentence applies only when the error is not one of the special ones.
    std::string said = special == GUI_SPECIAL_NONE ? sentence : std::string();
    if (!said.empty()) fprintf(ctx.err, "%s\n", said.c_str());
    fflush(ctx.err);
    int status = exitFor(err);
    if (ctx.json) {
        ZrJson j;
        j.beginObject().field("command", ctx.command).field("ok", false).key("errors").beginArray();
        for (int i = 0; i < stored; i++) {
            j.beginObject()
                .field("code", err->entries[i].code)
                .field("kind", err->entries[i].kind)
                .field("text", err->entries[i].text)
                .field("location", err->entries[i].location)
                .endObject();
        }
        j.endArray();
        if (!explanation.empty()) j.field("explanation", explanation);
        if (!said.empty()) j.field("message", said);
        j.field("exit", status).endObject();
        zrctl_emitJson(ctx, j);
    }
    return status;
}

int zrctl_reportRefusal(ZrContext& ctx, const std::string& sentence) {
    fprintf(ctx.err, "%s\n", sentence.c_str());
    fflush(ctx.err);
    if (ctx.json) {
        ZrJson j;
        j.beginObject().field("command", ctx.command).field("ok", false).key("errors").beginArray().endArray();
        j.field("message", sentence).field("exit", int32_t(ZRCTL_REFUSED)).endObject();
        zrctl_emitJson(ctx, j);
    }
    return ZRCTL_REFUSED;
}
