// Waiting in the console for a rule it has just disabled to stop running (an on-line group first
// runs its shutdown sequence). The event loop stays alive meanwhile: windows repaint, the agent's
// messages are pumped and their notices reach every window; the operator's input is held until the
// wait ends (the busy pointer shows). A pushed state notice of the rule ends the wait at once; a
// poll of the agent covers a notice that never comes. zrctl keeps the core's blocking wait.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "gui_datachange.h"

class QEventLoop;

class gui_ruleDisabledWait_c : public gui_dataDisplayCallbacksBase_c {
public:
    // stillEnabled asks the agent whether the rule is still enabled (true while it is).
    gui_ruleDisabledWait_c(std::string rule, std::function<bool()> stillEnabled);
    ~gui_ruleDisabledWait_c() override;

    // True once the rule is seen disabled (at once when it already is); false after timeout.
    bool Run(std::chrono::milliseconds timeout, std::chrono::milliseconds pollEvery);
    int Polls() const { return polls_; }

    void RuleRTStatus_Changed_CB(rum_ruleSummary* s) override;

private:
    void Poll();
    void Done();

    std::string rule_;
    std::function<bool()> stillEnabled_;
    QEventLoop* loop_ = nullptr;
    bool disabled_ = false;
    bool polling_ = false;
    int polls_ = 0;
};
