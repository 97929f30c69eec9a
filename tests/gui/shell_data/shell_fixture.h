// One QApplication with the built resource bundle, a window manager per test, the agent error box
// and internal error log as the tests see them, and hand-written wire forms of the records used.
#pragma once

#include "uiconv_test_app.h"
#include "gui_uiconv_error.h"
#include "gui_uiconv_zemerr.h"
#include "tk_resources.h"
#include "tk_window.h"
#include "tk_wm.h"
#include "zr_test_peer.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>


inline QStringList ReadLines(const char* path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList l = QString::fromUtf8(f.readAll()).split('\n');
    if (!l.isEmpty() && l.back().isEmpty()) l.removeLast();
    return l;
}

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        UiconvTestApp();
        std::remove("zr_error.log");
        std::remove("zr_agent_error.log");
        TraceText().clear();
        UIConv_SetTraceWriter([](const char* t) { TraceText() += t; });
    }
    void TearDown() override {
        for (tk_Window* w : std::vector<tk_Window*>(wm.Windows()))
            w->Close();
        Pump();
        UIConv_SetTraceWriter(nullptr);
    }
    // The newest agent error box, or null.
    UIConv_ZEM_ERROR_DISPLAY_c* AgentBox() const {
        for (tk_Window* w : wm.Windows())
            if (auto* b = dynamic_cast<UIConv_ZEM_ERROR_DISPLAY_c*>(w)) return b;
        return nullptr;
    }
    int AgentBoxes() const {
        int n = 0;
        for (tk_Window* w : wm.Windows())
            n += dynamic_cast<UIConv_ZEM_ERROR_DISPLAY_c*>(w) != nullptr;
        return n;
    }
    static std::string LoggedError() {
        const QStringList l = ReadLines("zr_error.log");
        return l.size() < 2 ? std::string() : l.mid(1).join('\n').toStdString();
    }
    tk_WindowManager wm;
};

namespace wire {
using zr::test::be32;
using zr::test::Bytes;
using zr::test::cat;
using zr::test::text;

// nm_nodeSummary: node text[32], text[64], state, type, three text[32], two values (208 bytes).
inline Bytes NodeSummary(const std::string& name, int32_t state, int32_t type) {
    return cat({text(name, 32), text("", 64), be32(uint32_t(state)), be32(uint32_t(type)), text("Linux", 32),
                text("6.1", 32), text("x86_64", 32), be32(0), be32(0)});
}
// A counted list: 32-bit count, then the records.
inline Bytes List(const std::vector<Bytes>& records) {
    Bytes b = be32(uint32_t(records.size()));
    for (const Bytes& r : records)
        b = cat({b, r});
    return b;
}
} // namespace wire
