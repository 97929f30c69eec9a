// Table and JSON rendering, and the error report shared by every command.
#include <algorithm>

#include "gui_connect_core.h"
#include "mm.h"
#include "zrctl.h"

namespace {
ZrCell cell(ZrCell::Kind kind, const std::string& text, int64_t num = 0, bool flag = false) {
    ZrCell c;
    c.kind = kind;
    c.text = text;
    c.num = num;
    c.flag = flag;
    return c;
}
} // namespace

// The table shows the string as given and JSON writes the same string, since hasValue stays false.
ZrCell zrText(const std::string& s) {
    return cell(ZrCell::Text, s);
}
// The shown text is the decimal form of n, so the table measures width on it: -42 becomes "-42",
// three characters. JSON writes the number itself from num.
ZrCell zrNum(int64_t n) {
    return cell(ZrCell::Number, std::to_string(n), n);
}
// The shown word is independent of b: the table prints shown, while JSON writes the flag as true
// or false.
ZrCell zrBool(bool b, const std::string& shown) {
    return cell(ZrCell::Bool, shown, 0, b);
}
// The table prints shown, while JSON writes null whatever shown holds.
ZrCell zrNull(const std::string& shown) {
    return cell(ZrCell::Null, shown);
}
// The table prints shown, but zrJsonValue writes value because hasValue is set. This lets JSON
// carry a raw value while the text table shows a friendlier one.
ZrCell zrShown(const std::string& value, const std::string& shown) {
    ZrCell c = cell(ZrCell::Text, shown);
    c.hasValue = true;
    c.value = value;
    return c;
}
// An empty name becomes a null cell, so JSON gets null rather than "".
ZrCell zrRef(const std::string& name) {
    return name.empty() ? zrNull() : zrText(name);
}

// Picks the JSON form by kind: Text cells write value when hasValue is set and text otherwise,
// Number writes num, Bool writes flag and Null writes null. The shown text of Number, Bool and
// Null cells never reaches JSON.
void zrJsonValue(ZrJson& j, const ZrCell& c) {
    switch (c.kind) {
    case ZrCell::Text:
        j.value(c.hasValue ? c.value : c.text);
        break;
    case ZrCell::Number:
        j.value(c.num);
        break;
    case ZrCell::Bool:
        j.value(c.flag);
        break;
    case ZrCell::Null:
        j.null();
        break;
    }
}

// Only columns with a non-empty header are printed. Columns with an empty header stay in
// ZrTable::json, so JSON can carry fields the text table hides. Each printed column is as wide as
// its longest cell text or its header, whichever is longer.
std::string ZrTable::render() const {
    std::vector<size_t> shown;
    for (size_t c = 0; c < columns.size(); c++)
        if (!columns[c].header.empty()) shown.push_back(c);
    std::vector<size_t> width(columns.size(), 0);
    for (size_t c : shown) {
        width[c] = columns[c].header.size();
        // A row shorter than the column list adds nothing to the width of the columns it lacks.
        for (const auto& r : rows)
            if (c < r.size()) width[c] = std::max(width[c], r[c].text.size());
    }
    std::string out;
    // Every printed cell except the last is padded to its column width plus two spaces. With width
    // 4 and cell "a", that is 4 - 1 + 2 = 5 spaces after "a".
    auto line = [&](auto cellText) {
        std::string l;
        for (size_t i = 0; i < shown.size(); i++) {
            size_t c = shown[i];
            std::string t = cellText(c);
            l += t;
            if (i + 1 < shown.size()) l += std::string(width[c] - t.size() + 2, ' ');
        }
        // When the last printed cells are empty, the padding of earlier cells would be left
        // trailing, so it is trimmed.
        while (!l.empty() && l.back() == ' ')
            l.pop_back();
        out += l;
        out += '\n';
    };
    line([&](size_t c) { return columns[c].header; });
    for (const auto& r : rows)
        line([&](size_t c) { return c < r.size() ? r[c].text : std::string(); });
    return out;
}

// Writes one object per row, keyed by each column's key, hidden columns included. The loop stops
// at the shorter of the column list and the row, so a short row leaves out its later keys instead
// of writing nulls.
void ZrTable::json(ZrJson& j) const {
    j.beginArray();
    for (const auto& r : rows) {
        j.beginObject();
        for (size_t c = 0; c < columns.size() && c < r.size(); c++) {
            j.key(columns[c].key);
            zrJsonValue(j, r[c]);
        }
        j.endObject();
    }
    j.endArray();
}

// Each JSON document is written as one line and flushed at once, so a reader of ctx.out sees it
// without waiting.
void zrctl_emitJson(ZrContext& ctx, const ZrJson& j) {
    fprintf(ctx.out, "%s\n", j.str().c_str());
    fflush(ctx.out);
}

ZrScopeFree::~ZrScopeFree() {
    if (p) rc_free(p);
}

// In JSON the table's row array sits under key, next to command and ok:true, with ownerKey:owner
// added only when ownerKey is non-null. Text mode prints only the rows, without the owner. The
// result is always ZRCTL_OK.
int zrctl_printTable(ZrContext& ctx, const char* key, const ZrTable& t, const char* ownerKey,
                     const std::string& owner) {
    if (ctx.json) {
        ZrJson j;
        j.beginObject().field("command", ctx.command).field("ok", true);
        if (ownerKey) j.field(ownerKey, owner);
        j.key(key);
        t.json(j);
        j.endObject();
        zrctl_emitJson(ctx, j);
    } else {
        fputs(t.render().c_str(), ctx.out);
    }
    return ZRCTL_OK;
}

int zrctl_printDone(ZrContext& ctx, const std::string& what) {
    if (ctx.json) {
        ZrJson j;
        j.beginObject().field("command", ctx.command).field("ok", true).field("message", what).endObject();
        zrctl_emitJson(ctx, j);
    } else {
        fprintf(ctx.out, "%s\n", what.c_str());
    }
    return ZRCTL_OK;
}

// A lost connection maps to ZRCTL_UNREACHABLE. Every other case maps to ZRCTL_REFUSED, including
// an error that falls into no special class.
static int exitFor(const zemError* err) {
    GUI_SpecialError s = GUI_ClassifySpecialZEMError(err);
    return s == GUI_SPECIAL_LOST ? ZRCTL_UNREACHABLE : ZRCTL_REFUSED;
}

namespace {

// The failure document: {"command":...,"ok":false,"errors":[...],...,"exit":N}.
void failureJson(ZrContext& ctx, const zemError* err, const std::string& explanation,
                 const std::string& message, int status) {
    // The count can exceed what entries holds, so only the first ZEM_MAX_ERRORS entries are read.
    // A null err gives an empty errors array.
    int stored = err ? std::min<int>(err->count, ZEM_MAX_ERRORS) : 0;
    ZrJson j;
    j.beginObject().key("command");
    // An empty command is written as null rather than "".
    if (ctx.command.empty())
        j.null();
    else
        j.value(ctx.command);
    j.field("ok", false).key("errors").beginArray();
    for (int i = 0; i < stored; i++) {
        j.beginObject()
            .field("code", err->entries[i].code)
            .field("errorKind", err->entries[i].kind)
            .field("text", err->entries[i].text)
            .field("location", err->entries[i].location)
            .endObject();
    }
    j.endArray();
    // Explanation and message are left out when empty. exit is always written, so a JSON reader
    // gets the process status without the exit code.
    if (!explanation.empty()) j.field("explanation", explanation);
    if (!message.empty()) j.field("message", message);
    j.field("exit", int32_t(status)).endObject();
    zrctl_emitJson(ctx, j);
}

void printEntries(ZrContext& ctx, const zemError* err) {
    // The same clamp as failureJson applies. The entries go to ctx.err, while the JSON document
    // goes to ctx.out.
    int stored = err ? std::min<int>(err->count, ZEM_MAX_ERRORS) : 0;
    for (int i = 0; i < stored; i++)
        fprintf(ctx.err, "error %d: %s\n", int(err->entries[i].code), err->entries[i].text);
}

} // namespace

// Standard error gets, in order, the agent's entries, the explanation of a special error, then the
// command's sentence. Only after that is the JSON document written to ctx.out. The returned status
// follows exitFor.
int zrctl_reportFailure(ZrContext& ctx, const zemError* err, const std::string& sentence) {
    printEntries(ctx, err);
    GUI_SpecialError special = GUI_ClassifySpecialZEMError(err);
    // The explanation depends on the class of the error and on the domain. For a lost connection
    // it is replaced by a fixed sentence.
    std::string explanation = GUI_SpecialZEMErrorText(special, ctx.domain.c_str(), false);
    if (special == GUI_SPECIAL_LOST) explanation = "The connection to the Agent was lost.";
    // The console's own sentence applies only when the error is not one of the special ones.
    std::string said = special == GUI_SPECIAL_NONE ? sentence : std::string();
    // An error reply that carries no entry still says that the agent refused.
    if (explanation.empty() && said.empty() && !zem_newestError(err))
        said = "The Agent refused the request without giving a reason.";
    if (!explanation.empty()) fprintf(ctx.err, "%s\n", explanation.c_str());
    if (!said.empty()) fprintf(ctx.err, "%s\n", said.c_str());
    fflush(ctx.err);
    // The status is computed independently of what was printed, so even a failure that printed
    // nothing exits with ZRCTL_REFUSED or ZRCTL_UNREACHABLE.
    int status = exitFor(err);
    if (ctx.json) failureJson(ctx, err, explanation, said, status);
    return status;
}

// Used for refusals decided on this side without an agent error. The JSON errors array is empty,
// and the status is always ZRCTL_REFUSED.
int zrctl_reportRefusal(ZrContext& ctx, const std::string& sentence) {
    fprintf(ctx.err, "%s\n", sentence.c_str());
    fflush(ctx.err);
    if (ctx.json) failureJson(ctx, nullptr, "", sentence, ZRCTL_REFUSED);
    return ZRCTL_REFUSED;
}

// Prints no explanation and does no classification. The caller chooses the exit status, and that
// status is also written to JSON.
int zrctl_reportStartFailure(ZrContext& ctx, const zemError* err, const std::string& message, int status) {
    printEntries(ctx, err);
    if (!message.empty()) fprintf(ctx.err, "%s\n", message.c_str());
    fflush(ctx.err);
    if (ctx.json) failureJson(ctx, err, "", message, status);
    return status;
}
