// The security manager against zrsimd: the list without SYSTEM, add, modify and delete with the
// manager's refusals in the window's own words, and a read-only operator.
#include <QRadioButton>

#include "gui_secMgr.h"
#include "gui_secusers.h"
#include "gui_uiconv_rows.h"
#include "sec.h"
#include "tracking_fixture.h"

namespace {

using namespace trackingtest;

class SecMgr : public ConsoleTest {
protected:
    // Every helper goes through Instance, so they all need the window opened first.
    gui_secMgr_c* win() { return gui_secMgr_c::Instance(); }
    std::vector<std::string> rows() {
        std::vector<std::string> r;
        for (int i = 0; i < win()->UserList()->Count(); i++)
            r.push_back(win()->UserList()->At(i)->Text().toStdString());
        return r;
    }
    std::string message() { return win()->ErrorLine()->Text().toStdString(); }
    // Fills the three text fields and checks the full or read-only radio button. A missing button
    // fails the test, but ASSERT only returns from this helper.
    void fill(const char* domain, const char* user, const char* desc, bool full) {
        win()->SetFieldText(QStringLiteral("FID_DOMAIN_TEXTLINE_SECMGR"), QString::fromLatin1(domain));
        win()->SetFieldText(QStringLiteral("FID_USERNAME_TEXTLINE_SECMGR"), QString::fromLatin1(user));
        win()->SetFieldText(QStringLiteral("FID_DESC_TEXTLINE_SECMGR"), QString::fromLatin1(desc));
        auto* b = qobject_cast<QRadioButton*>(win()->FindField(full ? QStringLiteral("RADIO_FULL_SECMGR")
                                                                    : QStringLiteral("RADIO_READ_SECMGR")));
        ASSERT_NE(b, nullptr);
        b->setChecked(true);
    }
    // Posting and then delivering lets the window handle the command and update its error line
    // before the caller reads message().
    void command(int code) {
        win()->Post(code);
        deliver();
    }
    // Row keys start with the user name and a slash. The slash stops "bob" from matching
    // "bob.smith"; the first row of that user is taken, whatever its node.
    void select(const char* user) {
        for (int i = 0; i < win()->UserList()->Count(); i++) {
            auto* r = win()->UserList()->FindButtonInListByPos(i);
            if (r->Key().startsWith(QString::fromLatin1(user) + QLatin1Char('/'))) {
                win()->UserList()->SetSelectedButton(r);
                return;
            }
        }
        FAIL() << user << " not listed";
    }
    // The name the console runs as, which the scenario makes a user with the fixture's rights.
    const std::string me = rc_GetUserName();
};

TEST_F(SecMgr, RowsLeaveOutSystemAndShowAccess) {
    sec_userSummary u{};
    strcpy(u.user.user, "averyveryverylongname");
    strcpy(u.user.node.name, "node-with-a-long-name");
    strcpy(u.description, "Description that is far longer than the thirty-nine columns it gets");
    u.value2 = 7; // anything but 1 is full access
    // The row has columns of 14, 11, 7 and 40 characters, each cut or padded with spaces:
    // 14+11+7+40 = 72.
    EXPECT_EQ(GUI_SecUserRowText(u),
              "node-with-a-l averyveryv Full   Description that is far longer than the ");
    EXPECT_EQ(GUI_SecUserRowText(u).size(), 72u);

    ASSERT_NO_FATAL_FAILURE(startConsole());
    // This main-window command is what opens the window here.
    mainCommand(20018);
    ASSERT_NE(win(), nullptr);
    EXPECT_TRUE(win()->IsShown());
    std::vector<std::string> r = rows();
    ASSERT_EQ(r.size(), 2u); // SYSTEM, which the agents list, is not shown
    for (const std::string& s : r)
        EXPECT_EQ(s.find("SYSTEM"), std::string::npos);
    EXPECT_EQ(r[0], "*             alice      Read   Read-only operator                      ");
}

TEST_F(SecMgr, AddModifyDeleteAndTheirRefusals) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    gui_secMgr_c::Open();

    fill("", "bob", "", true);
    command(GUI_SECMGR_CMD_ADD);
    EXPECT_EQ(message(), "ERROR: Domain/Node name must be specified. Use '*' to specify all nodes.");
    fill("*", "", "", true);
    command(GUI_SECMGR_CMD_ADD);
    EXPECT_EQ(message(), "ERROR: User name must be supplied.");
    fill("*", "bo b", "", true);
    command(GUI_SECMGR_CMD_ADD);
    EXPECT_EQ(message(), "ERROR: Name \"bo b\" contains illegal character \" \".");

    // Success leaves the error line empty and adds a third row.
    fill("*", "bob.smith", "Night shift", true);
    command(GUI_SECMGR_CMD_ADD);
    EXPECT_EQ(message(), "");
    ASSERT_EQ(rows().size(), 3u);
    // The same fields again are refused, and the list keeps three rows.
    command(GUI_SECMGR_CMD_ADD);
    EXPECT_EQ(message(), "ERROR: User \"bob.smith\" already defined.");

    fill("*", "bob.smith", "Night shift", false);
    command(GUI_SECMGR_CMD_MODIFY);
    EXPECT_EQ(message(), "");
    bool readNow = false;
    for (const std::string& s : rows())
        readNow |= s.rfind("*             bob.smith  Read   Night shift", 0) == 0;
    EXPECT_TRUE(readNow);
    fill("n9", "carol", "", false);
    command(GUI_SECMGR_CMD_MODIFY);
    EXPECT_EQ(message(), "ERROR: User \"carol\" does not exist.");

    // The console's user (root) and bob.smith have full access. root may not be deleted; once it
    // reads only, bob.smith is the last with full access and the manager keeps it so.
    win()->UserList()->ClearSelectedButton();
    command(GUI_SECMGR_CMD_DELETE);
    EXPECT_EQ(message(), "ERROR: User to delete must be selected.");
    select(me.c_str());
    // Deleting the console's own user is refused only when it is root. Otherwise it goes through
    // with no message.
    command(GUI_SECMGR_CMD_DELETE);
    EXPECT_EQ(message(), me == "root" ? "ERROR: Can not delete \"root\" user." : "");
    if (me != "root") return; // the rest needs the console's user to stay
    // bob.smith gets full access back first, so that root can be made read-only without leaving
    // nobody with full access.
    fill("*", "bob.smith", "Night shift", true);
    command(GUI_SECMGR_CMD_MODIFY);
    fill("*", "root", "Console tests", false);
    command(GUI_SECMGR_CMD_MODIFY);
    EXPECT_EQ(message(), "");
    fill("*", "bob.smith", "Night shift", false);
    command(GUI_SECMGR_CMD_MODIFY);
    EXPECT_EQ(message(), "ERROR: Modify failed. Must always be at least one user with full access.");
    select("bob.smith");
    command(GUI_SECMGR_CMD_DELETE);
    EXPECT_EQ(message(), "ERROR: Can not delete the last user with full access.");
    EXPECT_EQ(rows().size(), 3u);

    // alice, read-only and not root, is deleted, and the list drops to two rows.
    select("alice");
    command(GUI_SECMGR_CMD_DELETE);
    EXPECT_EQ(message(), "");
    EXPECT_EQ(rows().size(), 2u);
}

TEST_F(SecMgr, DeleteRefusalsNameTheUser) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    gui_secMgr_c::Open();
    // A "root" entry of one node, and a user another client deletes while the window lists it.
    fill("n9", "root", "Node admin", false);
    command(GUI_SECMGR_CMD_ADD);
    ASSERT_EQ(message(), "");
    fill("*", "erin", "", false);
    command(GUI_SECMGR_CMD_ADD);
    ASSERT_EQ(message(), "");
    auto idOf = [](const char* user, const char* node) {
        sec_userID id{};
        snprintf(id.user, sizeof id.user, "%s", user);
        snprintf(id.node.name, sizeof id.node.name, "%s", node);
        return id;
    };
    struct Case {
        const char* what;
        const char* user;
        const char* node;
        bool goneMeanwhile;
        const char* error;
    } cases[] = {
        {"root, whatever its node", "root", "n9", false, "ERROR: Can not delete \"root\" user."},
        {"deleted by another client", "erin", "*", true, "ERROR: User \"erin\" is not defined."},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        sec_userID id = idOf(k.user, k.node);
        // UIConv_RecordKey gives the key the list files each user row under, so a row is found by
        // user and node together.
        auto* row = win()->UserList()->FindButtonByKey(UIConv_RecordKey(id));
        ASSERT_NE(row, nullptr);
        win()->UserList()->SetSelectedButton(row);
        if (k.goneMeanwhile) {
            zemError err;
            // Deleting through sec_DeleteUser bypasses the window, as another client would.
            ASSERT_EQ(sec_DeleteUser(&id, &err), 0);
        }
        // At once, before the console hears of the other client's change.
        tk_Event ev;
        ev.code = GUI_SECMGR_CMD_DELETE;
        ev.target = win();
        // Event is called directly instead of Post plus deliver, so no notice of that deletion is
        // handled before the Delete command runs.
        win()->Event(ev);
        EXPECT_EQ(message(), k.error);
    }
    // The refused root entry stays; the user that is gone leaves the list.
    deliver();
    EXPECT_NE(win()->UserList()->FindButtonByKey(UIConv_RecordKey(idOf("root", "n9"))), nullptr);
    // The deleted user's row may take more than one delivery to leave the list, so waitFor polls
    // for it.
    EXPECT_TRUE(
        waitFor([&] { return !win()->UserList()->FindButtonByKey(UIConv_RecordKey(idOf("erin", "*"))); }));
}

TEST_F(SecMgr, ReadOnlyOperatorIsRefused) {
    // Rights of 1 make the console's own user read-only, like alice. Both add and delete are
    // refused, and the list keeps its two rows.
    ASSERT_NO_FATAL_FAILURE(startConsole(1));
    gui_secMgr_c::Open();
    fill("*", "dave", "", false);
    command(GUI_SECMGR_CMD_ADD);
    EXPECT_EQ(message(), "ERROR: You do not have proper access to perform this operation.");
    select("alice");
    command(GUI_SECMGR_CMD_DELETE);
    EXPECT_EQ(message(), "ERROR: You do not have proper access to perform this operation.");
    EXPECT_EQ(rows().size(), 2u);
}

} // namespace
