// Event manager (requests under 62, events under 61): posted events and the downtime records of
// availability tracking; also the synthesised history of a scenario.
#include <QRandomGenerator>

#include "em_records.h"
#include "sim_util.h"

namespace sim {

// Kind name under which each group's downtime record is stored, keyed by the group name.
static const QString kDown = QStringLiteral("downtime");

// Stored event: [type, start, end, value, cause, value, unplanned s, planned s, node, group]
static em_downtimeEvent fromStored(const QJsonArray& a) {
    // Fields are read by position, so every writer of stored events (addDowntime, the purge and
    // collapse handlers below, synthesiseHistory) must keep the same ten-slot order; a slot
    // missing from a short array reads as 0 or an empty string.
    em_downtimeEvent e{};
    e.eventType = a.at(0).toInt();
    e.time = int32_t(a.at(1).toInteger());
    e.time2 = int32_t(a.at(2).toInteger());
    e.value1 = a.at(3).toInt();
    e.cause = a.at(4).toInt();
    e.value2 = a.at(5).toInt();
    // On the wire a time summary carries its planned seconds, then its unplanned seconds.
    e.duration1 = int32_t(a.at(7).toInteger());
    e.duration2 = int32_t(a.at(6).toInteger());
    setText(e.text1, a.at(8).toString());
    setText(e.text2, a.at(9).toString());
    return e;
}

// The rules object and the downtime record of a group are both looked up by the resource id's name
// alone.
static QString groupOf(const rc_resourceID& id) { return qs(id.name); }

void registerEmHandlers(Sim& s) {
    // Each change announced under the kind events becomes an asynchronous event message; the
    // lambda holds s by reference, so the Sim must outlive its notifiers. The source field goes to
    // text1 and the model's domain to text2.
    s.setNotifier(QStringLiteral("events"), [&s](const Obj& o) {
        em_event e{};
        e.severity = o.i("severity", EM_SEV_INFO);
        e.time = int32_t(o.f.value(QStringLiteral("time")).toInteger());
        setText(e.text1, o.str("source"));
        setText(e.text2, s.model.domain);
        // e.message points into msg, so msg must stay alive until encode has run, which happens
        // inside this lambda.
        QByteArray msg = o.str("text").toUtf8();
        e.message = msg.data();
        s.push(ASYNC_EVENTS, EM_ASYNC_COMPONENT, EM_MSG_EVENT, Sim::encode(e));
    });

    s.on(EM_COMPONENT, EM_REQ_CLIENT_POST_EVENT, [](Req& r) {
        // Fields are read in wire order: source, text, severity, then one more 32-bit value; a
        // short request sets bad() and nothing is posted.
        QString source = qs(r.str());
        QString text = qs(r.str());
        int32_t severity = r.i32();
        r.i32();
        if (r.bad()) return;
        // An out-of-range severity is posted as info instead of being refused; this relies on
        // EM_SEV_FATAL being the lowest severity value and EM_SEV_TRACE the highest.
        if (severity < EM_SEV_FATAL || severity > EM_SEV_TRACE) severity = EM_SEV_INFO;
        r.sim.postEvent(severity, text, source);
    });

    s.on(EM_COMPONENT, EM_REQ_GET_DOWNTIME_EVENTS, [](Req& r) {
        auto id = r.get<rc_resourceID>();
        // from and to bound the reply window; both zero returns every stored event, and to zero
        // alone leaves the window open at its end.
        int32_t from = r.i32(), to = r.i32();
        if (r.bad()) return;
        QString g = groupOf(id);
        // A group without a rule is refused, but one with a rule and no downtime record yet gets
        // an empty list with start state 1.
        if (!r.sim.model.has(QStringLiteral("rules"), g)) return dbFail(r, 10023);
        const Obj* d = r.sim.model.find(kDown, g);
        std::vector<em_downtimeEvent> v;
        int32_t startState = 1;
        if (d) {
            for (const QJsonValue& ev : d->f.value(QStringLiteral("events")).toArray()) {
                em_downtimeEvent e = fromStored(ev.toArray());
                // An event still open (end 0) is treated as ending now, so it overlaps any window
                // that reaches the present.
                int64_t end = e.time2 ? e.time2 : r.sim.now();
                bool all = from == 0 && to == 0;
                // Skips events that ended before the window or started after it; with from 1000
                // and to 2000, an event 1500..2500 is kept and one 500..900 is dropped.
                if (!all && (end < from || (to && e.time > to))) continue;
                // A time summary that spans the window's start means the period began in state 2
                // instead of 1.
                if (!all && e.eventType == EM_AT_EVENT_TIME_SUMMARY && e.time <= from && end > from) startState = 2;
                v.push_back(e);
            }
        }
        // Reply layout: start state, event count, then each kept event in stored order.
        r.putI32(startState);
        r.putI32(int32_t(v.size()));
        for (const auto& e : v) r.put(e);
    });

    // Events are identified by their start time.
    s.on(EM_COMPONENT, EM_REQ_SET_DOWNTIME_EVENT_CAUSE, [](Req& r) {
        auto id = r.get<rc_resourceID>();
        int32_t start = r.i32(), cause = r.i32();
        // Every event starting at start receives the cause, not only the first, so events sharing
        // a start time change together.
        if (r.bad() || !r.mayChange()) return;
        Obj* d = r.sim.model.find(kDown, groupOf(id));
        if (!d) return dbFail(r, 10023);
        if (cause < 0 || cause >= EM_AT_CAUSE_COUNT) return r.fail(10000 + 99, QStringLiteral("Invalid downtime cause %1.").arg(cause));
        // The array is a copy; edits reach the model only through set at the end, once all matches
        // are done.
        QJsonArray evs = d->f.value(QStringLiteral("events")).toArray();
        bool found = false;
        for (int i = 0; i < evs.size(); i++) {
            QJsonArray e = evs[i].toArray();
            if (e.at(1).toInteger() == start) {
                e[4] = cause;
                evs[i] = e;
                found = true;
            }
        }
        if (!found) return r.fail(10099, QStringLiteral("No downtime event starts at %1.").arg(start));
        d->set("events", evs);
        r.sim.changed(true);
    });

    // Purge: events before the new start become one time-summary event.
    s.on(EM_COMPONENT, EM_REQ_SET_AVAIL_TRACKING_START_TIME, [](Req& r) {
        auto id = r.get<rc_resourceID>();
        int32_t t = r.i32();
        if (r.bad() || !r.mayChange()) return;
        QString g = groupOf(id);
        if (!r.sim.model.has(QStringLiteral("rules"), g)) return dbFail(r, 10023);
        Obj* d = r.sim.model.find(kDown, g);
        // The record is created when absent, so the new start time is kept even for a group with
        // no events yet.
        if (!d) {
            Obj o;
            o.set("group", g);
            d = &r.sim.model.put(kDown, o);
        }
        QJsonArray kept;
        int64_t planned = 0, unplanned = 0, first = t;
        // Only events closed before t are folded in; open events (end 0) and those ending at or
        // after t stay. Example: t 1000 with [type 2, 100..400] and [type 3, 500..800] leaves one
        // summary 100..1000 holding 300 unplanned and 300 planned seconds.
        for (const QJsonValue& ev : d->f.value(QStringLiteral("events")).toArray()) {
            QJsonArray e = ev.toArray();
            int64_t end = e.at(2).toInteger();
            if (end != 0 && end < t) {
                int type = e.at(0).toInt();
                int64_t len = end - e.at(1).toInteger();
                first = std::min<int64_t>(first, e.at(1).toInteger());
                // An older summary passes on its own totals instead of its span, so repeated
                // purges keep earlier counts; types 2, 7 and 8 add to unplanned, 3 and 4 to
                // planned, and any other type is dropped without adding time.
                if (type == EM_AT_EVENT_TIME_SUMMARY) {
                    unplanned += e.at(6).toInteger();
                    planned += e.at(7).toInteger();
                } else if (type == 2 || type == 7 || type == 8) unplanned += len;
                else if (type == 3 || type == 4) planned += len;
            } else {
                kept.append(e);
            }
        }
        // first stays at t unless something was folded, so no summary appears when nothing was
        // purged; the summary runs from the earliest purged start to t and goes first.
        if (first < t)
            kept.prepend(QJsonArray{EM_AT_EVENT_TIME_SUMMARY, qint64(first), qint64(t), 0, 0, 0, qint64(unplanned), qint64(planned), QString(), g});
        d->set("events", kept);
        d->set("start", t);
        r.sim.changed(true);
    });

    // Collapse: the events from the one starting at `first` to the one starting at `last` become one.
    s.on(EM_COMPONENT, EM_REQ_COLLAPSE_DOWNTIME_EVENTS, [](Req& r) {
        auto id = r.get<rc_resourceID>();
        int32_t first = r.i32(), last = r.i32();
        if (r.bad() || !r.mayChange()) return;
        Obj* d = r.sim.model.find(kDown, groupOf(id));
        if (!d) return dbFail(r, 10023);
        QJsonArray evs = d->f.value(QStringLiteral("events")).toArray();
        // a is the first event starting at first and b the last starting at last; b must come
        // after a, so collapsing a single event or a reversed pair fails.
        int a = -1, b = -1;
        for (int i = 0; i < evs.size(); i++) {
            int64_t st = evs[i].toArray().at(1).toInteger();
            if (st == first && a < 0) a = i;
            if (st == last) b = i;
        }
        if (a < 0 || b <= a) return r.fail(10099, QStringLiteral("The events to collapse were not found."));
        // The merged event keeps the head's type, start and cause, takes the tail's end, and sums
        // both duration slots over a..b; unplanned seconds of 60, 0 and 30 merge into 90.
        QJsonArray head = evs[a].toArray(), tail = evs[b].toArray();
        head[2] = tail.at(2);
        int64_t d1 = 0, d2 = 0;
        for (int i = a; i <= b; i++) {
            d1 += evs[i].toArray().at(6).toInteger();
            d2 += evs[i].toArray().at(7).toInteger();
        }
        head[6] = qint64(d1);
        head[7] = qint64(d2);
        QJsonArray out;
        // Order is kept: the merged event takes a's place and the events after b follow unchanged.
        for (int i = 0; i < evs.size(); i++) {
            if (i == a) out.append(head);
            else if (i < a || i > b) out.append(evs[i]);
        }
        d->set("events", out);
        r.sim.changed(true);
    });
}

// A plausible history: a few failures, shutdowns and relocations a month, reproducible per group.
void synthesiseHistory(Model& m, int days, int64_t now) {
    for (auto& [k, g] : m.kind(QStringLiteral("rules"))) {
        // Only groups of type 2 with no downtime record get a history, so a second run leaves
        // existing records alone.
        if (g.i("type") != 2 || m.has(kDown, k)) continue;
        // Seeding from the key's hash gives each group its own sequence, repeated wherever qHash
        // returns the same value for that key.
        QRandomGenerator rng(uint32_t(qHash(k)));
        QJsonArray evs;
        int64_t t = now - int64_t(days) * 86400;
        QStringList nodes = m.nodeNames();
        while (true) {
            // Gaps run from 3 days to just under 12; the loop stops once an event would begin
            // within the last hour before now.
            t += 3 * 86400 + int64_t(rng.bounded(9 * 86400));
            if (t > now - 3600) break;
            // pick 0..9 yields a shutdown 4 times in 10 and each of the other three types 2 times
            // in 10.
            int pick = int(rng.bounded(10));
            int type = pick < 4 ? EM_AT_EVENT_GROUP_SHUTDOWN : pick < 6 ? EM_AT_EVENT_GROUP_RELOCATED
                     : pick < 8 ? EM_AT_EVENT_RESOURCE_FAILED : EM_AT_EVENT_NODE_FAILED;
            // Shutdowns last 600 to 7799 seconds, the other types 20 to 619.
            int64_t len = type == EM_AT_EVENT_GROUP_SHUTDOWN ? 600 + rng.bounded(7200) : 20 + rng.bounded(600);
            int cause = type == EM_AT_EVENT_GROUP_SHUTDOWN ? 6 : type == EM_AT_EVENT_NODE_FAILED ? 3 : int(rng.bounded(14));
            QString node = nodes.isEmpty() ? QString() : nodes[int(rng.bounded(quint32(nodes.size())))];
            // Types 3 and 4 count as planned, the same split that addDowntime and the purge use.
            bool planned = type == 3 || type == 4;
            evs.append(QJsonArray{type, qint64(t), qint64(t + len), 0, cause, 0, qint64(planned ? 0 : len), qint64(planned ? len : 0), node, k});
            // Each downtime is followed by a zero-length on-line event at its end time.
            evs.append(QJsonArray{EM_AT_EVENT_GROUP_ONLINE, qint64(t + len), qint64(t + len), 0, 0, 0, 0, 0, node, k});
        }
        Obj d;
        d.set("group", k);
        // The record's start is the beginning of the synthesised period, days before now.
        d.set("start", qint64(now - int64_t(days) * 86400));
        d.set("events", evs);
        m.put(kDown, d);
    }
}

} // namespace sim
