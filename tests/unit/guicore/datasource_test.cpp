// Data source commands by type, the management tool's exit codes and the shared disk listings.
#include <gtest/gtest.h>

#include "gui_datasource.h"

namespace {

// Each row gives, for one data source type name, the word expected for Refresh, Unlock, Backfresh
// and GetInfo. A nullptr means that type offers no such command. Query is checked apart from the
// table and must give "QUERYSTATE" for every row, including the rows that offer nothing else.
TEST(DataSourceCommands, EachTypeAcceptsItsOwnCommands) {
    struct Case {
        const char* type;
        const char* refresh;
        const char* unlock;
        const char* backfresh;
        const char* getInfo;
    } cases[] = {
        {"ZR_SwitchPrim", "REFRESH", "UNLOCK", nullptr, nullptr},
        {"ZR_PrimToSec", "BACKFRESH", "UNLOCK", nullptr, nullptr},
        {"ARRAY_RDF", nullptr, nullptr, "BACKFRESH", "GETINFO"},
        {"UX_File_System", nullptr, nullptr, nullptr, "GETINFO"},
        {"NT_Shared_Disk", nullptr, nullptr, nullptr, nullptr},
        {"", nullptr, nullptr, nullptr, nullptr},
    };
    // Two null pointers count as equal, and otherwise both must be non-null and hold the same
    // text. One check can then demand either an absent command or one exact word.
    auto same = [](const char* a, const char* b) { return (!a && !b) || (a && b && std::string(a) == b); };
    for (const Case& c : cases) {
        EXPECT_TRUE(same(GUI_DSCommandText(GUI_DSCommand::Refresh, c.type), c.refresh)) << c.type;
        EXPECT_TRUE(same(GUI_DSCommandText(GUI_DSCommand::Unlock, c.type), c.unlock)) << c.type;
        EXPECT_TRUE(same(GUI_DSCommandText(GUI_DSCommand::Backfresh, c.type), c.backfresh)) << c.type;
        EXPECT_TRUE(same(GUI_DSCommandText(GUI_DSCommand::GetInfo, c.type), c.getInfo)) << c.type;
        EXPECT_STREQ(GUI_DSCommandText(GUI_DSCommand::Query, c.type), "QUERYSTATE");
    }
}

// Known codes come back as "(code) sentence". Any other code, a negative one included, falls back
// to the generic "Operation failed with error (code)" form, as 28 and -1 show.
TEST(DataSourceCommands, ToolExitCodes) {
    EXPECT_EQ(GUI_DSToolExitText(111), "(111) Failed to start all volumes for Disk Group.");
    EXPECT_EQ(GUI_DSToolExitText(5), "(5) Access denied.");
    EXPECT_EQ(GUI_DSToolExitText(1326), "(1326) Invalid username or bad password for specified user.");
    EXPECT_EQ(GUI_DSToolExitText(28), "Operation failed with error (28)");
    EXPECT_EQ(GUI_DSToolExitText(-1), "Operation failed with error (-1)");
}

// One code, 14007, gives different sentences for Attach and for Query, so the text depends on the
// command as well as on the code. The last argument is the number of seconds quoted in the 2050
// sentence. When the first argument is 2, the code is reported as an OS error from starting the
// tool, and the sentence names the type argument instead of the data source.
TEST(DataSourceCommands, FailureSentencesDependOnTheCommand) {
    using C = GUI_DSCommand;
    EXPECT_EQ(GUI_DSCommandFailureText(0, 14007, C::Attach, "ds", "T", "n", 0),
              "\"ds\" is not in detached state.");
    EXPECT_EQ(GUI_DSCommandFailureText(0, 14007, C::Query, "ds", "T", "n", 0),
              "Unable to determine status for \"ds\" on \"n\".");
    EXPECT_EQ(GUI_DSCommandFailureText(0, 2050, C::Detach, "ds", "T", "n", 45),
              "Action did not complete before timeout at 45 seconds.");
    EXPECT_EQ(GUI_DSCommandFailureText(2, 13, C::Attach, "ds", "T", "n", 0),
              "OS error [13] seen when starting Management Tool for Data Source Type \"T\".");
    // Unknown codes: the refresh commands say so, the others leave it to the agent error box.
    EXPECT_EQ(GUI_DSCommandFailureText(0, 9999, C::Backfresh, "ds", "T", "n", 0),
              "Backfresh failed to start on \"ds\".");
    // Refresh with 2491 is expected to produce a sentence that names Backfresh, so both refresh
    // commands share this wording.
    EXPECT_EQ(GUI_DSCommandFailureText(0, 2491, C::Refresh, "ds", "T", "n", 0),
              "Backfresh failed on \"ds\" - timeout error.");
    // An unknown code with a non-refresh command yields an empty sentence rather than a generic
    // one.
    EXPECT_EQ(GUI_DSCommandFailureText(0, 9999, C::Attach, "ds", "T", "n", 0), "");
}

// Lines end at \n, and a trailing \r is dropped. Empty and whitespace-only lines are skipped, so
// the five lines of input give three entries. A tab splits the disk name from its description, and
// a line without a tab gets an empty description. Parsing an empty text succeeds and leaves the
// vector empty even though it held three entries before.
TEST(SharedDisks, ListingIsReadLineByLine) {
    std::vector<GUI_DiskEntry> d;
    ASSERT_TRUE(GUI_ParseDiskList("Disk0\tSystem disk\r\n\nDisk1\n  \nHarddisk2:P1\tLUN 7, 500 GB\n", &d));
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0].disk, "Disk0");
    EXPECT_EQ(d[0].description, "System disk");
    EXPECT_EQ(d[1].description, "");
    EXPECT_EQ(d[2].disk, "Harddisk2:P1");
    EXPECT_TRUE(GUI_ParseDiskList("", &d));
    EXPECT_TRUE(d.empty());
}

TEST(SharedDisks, ANameThatCouldChangeTheCommandIsRefused) {
    std::vector<GUI_DiskEntry> d;
    int bad = 0;
    // A name containing a space and "&" fails the whole parse. The optional third argument
    // receives the 1-based line number, here 2, and no entries are kept, not even the valid first
    // line.
    EXPECT_FALSE(GUI_ParseDiskList("Disk0\tok\nDisk1 & del x\tbad\n", &d, &bad));
    EXPECT_EQ(bad, 2);
    EXPECT_TRUE(d.empty());
    for (const char* name : {"a;b", "a b", "a\"b", "a|b", "$(x)", "", "0123456789012345678901234567890123"})
        EXPECT_EQ(GUI_SharedDiskCommand(true, name), "") << name;
    // Names holding shell characters, spaces, quotes, nothing at all, or 34 characters all give an
    // empty command in the loop above. A plain name is appended to a fixed tool command, with
    // MAKESHAREABLE for true and REMOVESHARE for false.
    EXPECT_EQ(GUI_SharedDiskCommand(true, "Disk2"), "shared_disk.exe MAKESHAREABLE Disk2");
    EXPECT_EQ(GUI_SharedDiskCommand(false, "Disk2"), "shared_disk.exe REMOVESHARE Disk2");
}

} // namespace
