// What the toolkit tells assistive technology and the keyboard: controls named after the labels
// that stand for them, the Tab key in reading order, list rows that say their text and state.
#include "toolkit_fixture.h"

#include "tk_access.h"
#include "tk_list.h"
#include "tk_listview.h"

#include <QAccessible>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// The widgets the Tab key visits from the first one, by object name, once round.
QStringList TabRound(QWidget* window) {
    QStringList out;
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() &&
            !qobject_cast<QTabBar*>(w->parentWidget()) && !w->objectName().isEmpty() &&
            !out.contains(w->objectName()))
            out << w->objectName();
    return out;
}

template <class W> W* Named(const char* name, QWidget* parent = nullptr) {
    auto* w = new W(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

TEST_F(ToolkitTest, ControlsAreNamedAfterTheLabelsThatStandForThem) {
    QWidget window;
    auto* top = new QVBoxLayout(&window);
    // A grid of label and field, a field with a placeholder and an option before it, a form row.
    auto* grid = new QGridLayout;
    top->addLayout(grid);
    grid->addWidget(new QLabel(QStringLiteral("&Node name:")), 0, 0);
    auto* name = Named<QLineEdit>("name");
    grid->addWidget(name, 0, 1);
    auto* option = new QRadioButton(QStringLiteral("Threshold"));
    grid->addWidget(option, 1, 0);
    auto* cmp = Named<QComboBox>("cmp");
    cmp->addItem(QStringLiteral("greater than"));
    grid->addWidget(cmp, 1, 1);
    auto* delta = Named<QLineEdit>("delta");
    delta->setPlaceholderText(QStringLiteral("value"));
    grid->addWidget(delta, 1, 2);
    auto* form = new QFormLayout;
    top->addLayout(form);
    auto* timeout = Named<QLineEdit>("timeout");
    form->addRow(QStringLiteral("Timeout (s):"), timeout);
    // A title above a list, a title row (title and a field) above another, a group box around a
    // text and its buttons.
    top->addWidget(new QLabel(QStringLiteral("Valid Nodes")));
    auto* list = Named<tk_ListView>("list");
    top->addWidget(list);
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(new QLabel(QStringLiteral("All Rules:")));
    titleRow->addStretch(1);
    auto* find = Named<QLineEdit>("find");
    find->setAccessibleName(QStringLiteral("Find"));
    titleRow->addWidget(find);
    top->addLayout(titleRow);
    auto* rules = Named<tk_ListView>("rules");
    top->addWidget(rules);
    auto* box = new QGroupBox(QStringLiteral("Isolation Script"));
    auto* boxLayout = new QVBoxLayout(box);
    auto* script = Named<QPlainTextEdit>("script");
    boxLayout->addWidget(script);
    boxLayout->addWidget(new QPushButton(QStringLiteral("&Check")));
    top->addWidget(box);
    // A tool button of an icon alone, a field already named, a field nothing stands for.
    auto* tool = Named<QToolButton>("tool");
    tool->setToolTip(QStringLiteral("Refresh the list"));
    top->addWidget(tool);
    auto* given = Named<QLineEdit>("given");
    given->setAccessibleName(QStringLiteral("Given"));
    top->addWidget(given);
    auto* bare = Named<QLineEdit>("bare");
    auto* row = new QHBoxLayout;
    row->addWidget(new QPushButton(QStringLiteral("Go")));
    row->addWidget(bare);
    top->addLayout(row);

    tk_NameControls(&window);
    EXPECT_EQ(name->accessibleName(), "Node name");
    EXPECT_EQ(cmp->accessibleName(), "Threshold");
    EXPECT_EQ(delta->accessibleName(), "value");
    EXPECT_EQ(timeout->accessibleName(), "Timeout (s)");
    EXPECT_EQ(list->accessibleName(), "Valid Nodes");
    EXPECT_EQ(rules->accessibleName(), "All Rules");
    EXPECT_EQ(find->accessibleName(), "Find");
    EXPECT_EQ(script->accessibleName(), "Isolation Script");
    EXPECT_EQ(tool->accessibleName(), "Refresh the list");
    EXPECT_EQ(given->accessibleName(), "Given");
    EXPECT_EQ(bare->accessibleName(), "") << "a button before a field does not name it";
    // Through the accessibility interface: the label beside the field is related to it as its
    // label (a label with a mnemonic of its own is left as it is).
    auto* title = qobject_cast<QLabel*>(top->itemAt(2)->widget());
    ASSERT_TRUE(title);
    EXPECT_EQ(title->buddy(), list);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(name);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->text(QAccessible::Name), "Node name");
    EXPECT_EQ(qobject_cast<QLabel*>(grid->itemAtPosition(0, 0)->widget())->buddy(), nullptr);
}

TEST_F(ToolkitTest, TabFollowsTheReadingOrderWhateverTheOrderOfCreation) {
    // Created bottom up: the buttons first, then the list, then the fields, then a tab page.
    QMainWindow window;
    auto* central = new QWidget;
    auto* ok = Named<QPushButton>("ok", central);
    auto* cancel = Named<QPushButton>("cancel", central);
    auto* list = Named<tk_ListView>("list", central);
    auto* second = Named<QLineEdit>("second", central);
    auto* first = Named<QLineEdit>("first", central);
    auto* tabs = Named<QTabWidget>("tabs", central);
    tabs->tabBar()->setObjectName(QStringLiteral("tabbar"));
    auto* page = new QWidget;
    auto* inPage = Named<QLineEdit>("inPage", page);
    (new QVBoxLayout(page))->addWidget(inPage);
    tabs->addTab(page, QStringLiteral("General"));

    auto* top = new QVBoxLayout(central);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("First")), 0, 0);
    grid->addWidget(first, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Second")), 1, 0);
    grid->addWidget(second, 1, 1);
    top->addLayout(grid);
    top->addWidget(tabs);
    top->addWidget(list);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    top->addLayout(buttons);
    window.setCentralWidget(central);
    // A tool bar added last, above everything.
    auto* bar = new QToolBar(&window);
    auto* tool = Named<QToolButton>("tool");
    tool->setFocusPolicy(Qt::TabFocus);
    bar->addWidget(tool);
    window.addToolBar(bar);

    ASSERT_NE(TabRound(&window).first(), "tool");
    tk_OrderTabs(&window);
    EXPECT_EQ(TabRound(&window).join(' ').toStdString(), "tool first second tabbar inPage list ok cancel");
}

TEST_F(ToolkitTest, AWindowNamesAndOrdersItsControlsWhenShown) {
    RecordingWindow w(QStringLiteral("BID_NODE_PROPS"));
    ASSERT_TRUE(w.IsLoaded());
    auto* list = w.Field<QWidget>("FID_IPADDRS_VTLIST_NODE_PROPS");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->accessibleName(), "");
    w.Show();
    EXPECT_EQ(list->accessibleName(), "IP addresses");
    w.Close();
}

TEST_F(ToolkitTest, ListRowsSayTheirCellsAndTheStateTheirBitmapShows) {
    tk_ListView view;
    tk_VtList list(&view, nullptr);
    list.SetColumns(tk_ParseListColumns(QStringLiteral("Node:0:8|State:8:10|Type:18:9")));
    const QIcon light = tk_Bitmap(QStringLiteral("ROUND_DULL_GREEN_LIGHT"));
    ASSERT_FALSE(light.isNull());
    auto* up = list.Add(std::make_unique<tk_ListRow>(QStringLiteral("alpha   Running   Primary"), "alpha"));
    up->SetBitmap(QStringLiteral("ROUND_DULL_GREEN_LIGHT"), light);
    auto* plain =
        list.Add(std::make_unique<tk_ListRow>(QStringLiteral("bravo             Secondary"), "bravo"));
    list.SyncView(); // the view follows the rows with the next repaint
    const QModelIndex a = list.index(0), b = list.index(1);
    EXPECT_EQ(a.data(Qt::AccessibleTextRole).toString(), "Node: alpha, State: Running, Type: Primary");
    EXPECT_EQ(a.data(Qt::AccessibleDescriptionRole).toString(), "Running");
    EXPECT_EQ(b.data(Qt::AccessibleTextRole).toString(), "Node: bravo, Type: Secondary");
    EXPECT_FALSE(b.data(Qt::AccessibleDescriptionRole).isValid())
        << "no bitmap, nothing shown only as a picture";

    // Without a state column the row's own word; without columns the text's words.
    plain->SetBitmap(QStringLiteral("ROUND_DULL_GREEN_LIGHT"), light);
    EXPECT_EQ(b.data(Qt::AccessibleDescriptionRole).toString(), "");
    plain->SetStateWord(QStringLiteral("Standby"));
    EXPECT_EQ(b.data(Qt::AccessibleDescriptionRole).toString(), "Standby");
    list.SetColumns({});
    EXPECT_EQ(a.data(Qt::AccessibleTextRole).toString(), "alpha Running Primary");
    EXPECT_EQ(a.data(Qt::AccessibleDescriptionRole).toString(), "");
    up->SetStateWord(QStringLiteral("Up"));
    EXPECT_EQ(a.data(Qt::AccessibleDescriptionRole).toString(), "Up");

    // Assistive technology reads them through the view's cells.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&view);
    ASSERT_TRUE(iface && iface->tableInterface());
    QAccessibleInterface* cell = iface->tableInterface()->cellAt(1, 0);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->text(QAccessible::Name), "bravo Secondary");
    EXPECT_EQ(cell->text(QAccessible::Description), "Standby");
}

} // namespace
