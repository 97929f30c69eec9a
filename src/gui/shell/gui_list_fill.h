// The rebuild of a live list that can be long (a domain's processes or addresses) without holding
// the event loop: the summary list is read with its reply awaited (UPM_sendAwaited), the rows are
// made of its records in slices of a few milliseconds with the event loop running in between and
// the busy pointer on, and they replace the rows on show all at once at the end, keeping the
// selection. Run-time notices that come after the reply are applied after its rows, in their order
// (those before it are in it). Deleting the fill (its window closing) drops a reply on its way.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

#include "gui_datachange_shapes.h"
#include "gui_uiconv_field.h"
#include "mm.h"
#include "upm_transport.h"

// Tests: while held, no rows are made (reads and notices go on).
inline bool& GUI_ListRowsHeldForTests() {
    static bool held = false;
    return held;
}

// R: the record; L: its summary list class, built from an awaited read's result as
// L(rc, count, records, err), which takes the records and reports a failure as a read does.
template <class R, class L> class gui_listFill_c {
public:
    using Done = std::function<void(int rc, int32_t count, R* records, const zemError& err)>;
    // Sends the awaited read: 0 with *ticket naming it, or 1 with the reasons in err.
    using Read = std::function<int(Done done, uint64_t* ticket, zemError* err)>;

    // owner: the window whose event loop runs the slices; shape: its rows (the filter is asked
    // while the rows are made).
    gui_listFill_c(QObject* owner, const gui_RowShape<R>* shape, Read read)
        : owner_(owner), shape_(shape), read_(std::move(read)) {}
    ~gui_listFill_c() { run_.reset(); }
    gui_listFill_c(const gui_listFill_c&) = delete;
    gui_listFill_c& operator=(const gui_listFill_c&) = delete;

    // recordsChanged: the records may differ from a reply already in (read again); otherwise only
    // the filter changed (the rows are made again of the records in). A reply still on its way
    // comes after whatever asked for this in the agent's stream, so it is waited for.
    void Rebuild(UIConv_dynVtList_c* list, bool recordsChanged) {
        list_ = list;
        if (run_ && !run_->replied && UPM_awaiting(run_->ticket)) return;
        if (run_ && run_->records && !recordsChanged) {
            run_->next = 0;
            run_->rows.clear();
            return;
        }
        run_.reset();
        run_ = std::make_unique<Run>();
        const uint64_t generation = ++generation_;
        Done done = [this, generation](int rc, int32_t count, R* records, const zemError& e) {
            if (generation == generation_ && run_)
                replied(rc, count, records, e);
            else if (records)
                rc_free(records);
        };
        zemError err;
        uint64_t ticket = 0;
        const int rc = read_(std::move(done), &ticket, &err);
        if (generation != generation_ || !run_) { // a lost connection rebuilt the windows meanwhile
            if (rc == 0) UPM_cancelAwaited(ticket);
            return;
        }
        if (rc != 0) {
            replied(1, 0, nullptr, err);
            return;
        }
        run_->ticket = ticket;
    }

    // A run-time notice: the row on show follows at once; rows being made of an older reply
    // follow when they are in.
    void Notice(UIConv_dynVtList_c* list, const R& record) {
        if (run_ && run_->replied) run_->notices.push_back(record);
        GUI_UpdateRowForRecord(list, record, *shape_);
    }

    bool Filling() const { return run_ != nullptr; }
    bool Replied() const { return run_ && run_->records; }

private:
    struct Run {
        uint64_t ticket = 0;
        bool replied = false;
        std::unique_ptr<L> records;
        int32_t next = 0;
        std::vector<std::unique_ptr<UIConv_dynVtList_Button_c>> rows;
        std::vector<R> notices;

        Run() { UIConv_WaitCursor_Set(nullptr); }
        ~Run() {
            if (ticket && !replied) UPM_cancelAwaited(ticket);
            UIConv_WaitCursor_Clear(nullptr);
        }
        Run(const Run&) = delete;
        Run& operator=(const Run&) = delete;
    };

    void replied(int rc, int32_t count, R* records, const zemError& err) {
        const uint64_t generation = generation_;
        run_->replied = true;
        // A failure is reported as a read's: the operator may answer a question meanwhile.
        auto taken = std::make_unique<L>(rc, count, records, err);
        if (generation != generation_ || !run_) return;
        run_->records = std::move(taken);
        run_->rows.reserve(size_t(run_->records->Count()));
        slice();
    }

    // Rows for the next records for a few milliseconds; then the event loop runs and the next
    // slice follows, until the last one puts them in the list.
    void slice() {
        constexpr qint64 kSliceNs = 8 * 1000 * 1000;
        QElapsedTimer t;
        t.start();
        Run& r = *run_;
        const int32_t count = r.records->Count();
        const bool held = GUI_ListRowsHeldForTests();
        while (r.next < count && !held) {
            const R& record = *r.records->At(r.next++);
            if (!shape_->passes || shape_->passes(record)) r.rows.push_back(GUI_NewRow(*shape_, record));
            if (r.next % 256 == 0 && t.nsecsElapsed() > kSliceNs) break;
        }
        if (r.next < count) {
            const uint64_t generation = generation_;
            QTimer::singleShot(held ? 10 : 0, owner_, [this, generation] {
                if (generation == generation_ && run_) slice();
            });
            return;
        }
        finish();
    }

    void finish() {
        std::unique_ptr<Run> r = std::move(run_);
        if (!list_) return;
        GUI_RebuildKeepingSelection(list_, [&] {
            for (auto& row : r->rows)
                list_->AddDynButton(std::move(row));
        });
        // Then what changed after the list was read, in the order it happened.
        for (const R& record : r->notices)
            GUI_UpdateRowForRecord(list_, record, *shape_);
    }

    QObject* owner_;
    const gui_RowShape<R>* shape_;
    Read read_;
    UIConv_dynVtList_c* list_ = nullptr;
    std::unique_ptr<Run> run_;
    uint64_t generation_ = 0;
};
