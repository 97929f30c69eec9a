/*
 * Waits until one named rule is seen disabled. It learns this either through the stillEnabled
 * callback, polled on a timer, or through a rule status notice from the central notifier, with
 * which it stays registered for its whole lifetime. Run spins a nested event loop until either
 * route calls Done or the timeout ends it.
 */
#include "gui_ruleDisabledWait.h"

#include <QEventLoop>
#include <QTimer>

#include <cstring>

#include "rm_records.h"

gui_ruleDisabledWait_c::gui_ruleDisabledWait_c(std::string rule, std::function<bool()> stillEnabled)
    : rule_(std::move(rule)), stillEnabled_(std::move(stillEnabled)) {
    gui_g_centralDataChangeNotifier.AddContainerDisplayCB_s(this);
}

gui_ruleDisabledWait_c::~gui_ruleDisabledWait_c() {
    gui_g_centralDataChangeNotifier.RemoveContainerDisplayCB_s(this);
}

bool gui_ruleDisabledWait_c::Run(std::chrono::milliseconds timeout, std::chrono::milliseconds pollEvery) {
    // A rule that is already disabled returns at once, without entering the loop.
    Poll();
    if (disabled_) return true;
    QEventLoop loop;
    QTimer poll, deadline;
    poll.setInterval(int(pollEvery.count()));
    deadline.setSingleShot(true);
    QObject::connect(&poll, &QTimer::timeout, [this] { Poll(); });
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start();
    deadline.start(int(timeout.count()));
    loop_ = &loop;
    // User input is held back during the wait, while timers and notices still run.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    loop_ = nullptr;
    return disabled_;
}

void gui_ruleDisabledWait_c::Poll() {
    // A failure shown in a modal window runs a loop of its own: no second poll meanwhile.
    if (disabled_ || polling_) return;
    polling_ = true;
    ++polls_;
    const bool enabled = stillEnabled_();
    polling_ = false;
    if (!enabled) Done();
}

void gui_ruleDisabledWait_c::RuleRTStatus_Changed_CB(rum_ruleSummary* s) {
    if (!s || disabled_) return;
    if (std::string(s->rule.name, strnlen(s->rule.name, sizeof s->rule.name)) != rule_) return;
    if (!rum_ruleIsEnabled(s->stateFlags)) Done();
}

void gui_ruleDisabledWait_c::Done() {
    disabled_ = true;
    // Outside Run loop_ is null, so a notice at that time only sets the flag.
    if (loop_) loop_->quit();
}
