// The main window driven by the keyboard alone against zrsimd: Tab reaches the list of groups,
// typing selects a group, the menu's mnemonics bring it on-line, and take it off-line again with
// the confirmation answered from the keyboard in the real question box.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QJsonArray>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <string>

#include "gui_rgConsole.h"
#include "nodes_fixture.h"
#include "tk_list.h"
#include "tk_services.h"

namespace {

using consoletest::waitFor;
using nodestest::node;
using nodestest::obj;

// Two nodes and the group "shop" (with one process), off-line.
QJsonObject scenario() {
    QJsonObject s;
    s.insert("domain", "ktest");
    s.insert("nodes", QJsonArray{node("n1", 1, 0, 2), node("n2", 2, 0, 2)});
    s.insert(
        "users",
        QJsonArray{obj({{"name", QString::fromLocal8Bit(rc_GetUserName())}, {"node", "*"}, {"rights", 15}})});
    s.insert("classes", QJsonArray{obj({{"name", "shop"}, {"folder", "main"}})});
    s.insert("procs", QJsonArray{obj({{"class", "shop"}, {"name", "web"}, {"type", 0}, {"state", 1}})});
    s.insert("rules", QJsonArray{obj(
                          {{"name", "shop"},
                           {"type", 2},
                           {"folder", "Availability Rules"},
                           {"flags", 1},
                           {"state", 4},
                           {"monitoring", 1},
                           {"plan", obj({{"nodes", QJsonArray{"n1", "n2"}},
                                         {"startup", consoletest::lists({{"PROCESS", "shop", "web"}})}})}})});
    return s;
}

class Keyboard : public nodestest::Console {
protected:
    void TearDown() override {
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        nodestest::Console::TearDown();
    }

    // The state word the list gives assistive technology for the group's row ("" when not listed).
    static QString stateOf(const char* group) {
        UIConv_dynVtList_c* list = mainConsoleP->GroupList();
        for (int i = 0; list && i < list->rowCount(); ++i) {
            const QModelIndex row = list->index(i);
            if (row.data(Qt::DisplayRole).toString().startsWith(QLatin1String(group)))
                return row.data(Qt::AccessibleDescriptionRole).toString();
        }
        return {};
    }

    // Presses a key in whatever has the keyboard now: the open menu, a modal box or the window.
    static void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* target = QApplication::activePopupWidget();
        if (!target) target = QApplication::activeModalWidget();
        if (!target) target = QApplication::focusWidget();
        if (!target) target = mainConsoleP->Root();
        QTest::keyClick(target, key, mods);
    }
};

TEST_F(Keyboard, AGroupIsBroughtOnLineAndTakenOffLineWithTheKeyboardAlone) {
    ASSERT_NO_FATAL_FAILURE(startConsole(scenario()));
    QWidget* window = mainConsoleP->Root();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == window; }))
        << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString() : "none");
    ASSERT_TRUE(waitFor([] { return stateOf("shop") == QLatin1String("Offline"); }))
        << stateOf("shop").toStdString();
    tk_SetResponder(nullptr); // the real question boxes, answered from the keyboard

    // Tab reaches the list of groups (in reading order, after the filters above it).
    UIConv_dynVtList_c* groups = mainConsoleP->GroupList();
    QAbstractItemView* view = groups->View();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->accessibleName(), "Resource groups");
    for (int i = 0; i < 12 && QApplication::focusWidget() != view; ++i)
        press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), view);
    // Typing the name selects the group.
    QTest::keyClicks(view, QStringLiteral("shop"));
    ASSERT_TRUE(waitFor([&] { return groups->Selected() && groups->Selected()->Text().startsWith("shop"); }));

    // Resource Group > Bring On-line: Alt+G, then O.
    press(Qt::Key_G, Qt::AltModifier);
    ASSERT_TRUE(waitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }));
    EXPECT_EQ(qobject_cast<QMenu*>(QApplication::activePopupWidget())->title(), "Resource &Group");
    press(Qt::Key_O);
    ASSERT_TRUE(waitFor([] { return stateOf("shop") == QLatin1String("Online"); }, 15000))
        << stateOf("shop").toStdString();
    EXPECT_EQ(QApplication::focusWidget(), view) << "the focus stays on the list";

    // Resource Group > Take Off-line: Alt+G, then F; the question box is answered with Y (its
    // Return answers No: taking a group off-line is not confirmed by a stray Return).
    QString asked;
    int answered = 0, waited = 0;
    QPointer<QMessageBox> last;
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        if (box != last) { // a new question
            last = box;
            ++answered;
            asked = box->text();
            QTest::keyClick(box, Qt::Key_Y); // the mnemonic of "&Yes"
        } else if (++waited > 250) {
            box->reject(); // the key did not answer it: give up rather than hang
        }
    });
    answer.start();
    press(Qt::Key_G, Qt::AltModifier);
    ASSERT_TRUE(waitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }));
    press(Qt::Key_F);
    ASSERT_TRUE(waitFor([] { return stateOf("shop") == QLatin1String("Offline"); }, 15000))
        << stateOf("shop").toStdString();
    answer.stop();
    EXPECT_EQ(answered, 1);
    EXPECT_TRUE(asked.contains("take the group off-line")) << asked.toStdString();
}

} // namespace
