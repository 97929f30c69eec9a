// The command log without an agent: request bodies written by hand from the record tables read
// back as words and zrctl lines, reads are not recorded, arguments are quoted for a shell, and the
// JSON line and the script say what happened.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gui_command_log.h"

namespace {

// A text field of n bytes: the characters, then NULs.
std::string field(const std::string& s, size_t n) {
    // Cutting to n first means a longer s is shortened and never widens the field; field("web", 5)
    // is "web" followed by two NULs, five bytes in all.
    std::string f = s.substr(0, n);
    f.resize(n, '\0');
    return f;
}
// Most significant byte first: be32(15) gives the bytes 0, 0, 0, 15, the order the bodies below
// use for every integer field.
std::string be32(uint32_t v) {
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// Each case builds a request body by hand from fixed-width fields, then checks three things:
// whether GUI_DescribeRequest records it, the words it gives, and the zrctl line built from its
// argument list.
TEST(CommandLog, RequestsInWordsAndAsZrctl) {
    struct Case {
        const char* what;
        int32_t component, request;
        std::string body;
        bool recorded;
        const char* words;
        const char* zrctl; // "" for none
    } cases[] = {
        {"on-line on a node", 3, 26, field("web", 32) + field("n1", 32), true,
         "Bring Resource Group \"web\" on-line on \"n1\"", "zrctl -d dom online web n1"},
        {"on-line where the agents choose", 3, 26, field("web", 32) + field("", 32), true,
         "Bring Resource Group \"web\" on-line", "zrctl -d dom online web"},
        {"off-line", 3, 27, field("web", 32), true, "Take Resource Group \"web\" off-line",
         "zrctl -d dom offline web"},
        {"relocation", 3, 28, field("web", 32) + field("n2", 32), true,
         "Move Resource Group \"web\" to \"n2\"", "zrctl -d dom move web n2"},
        {"monitoring off", 3, 25, field("db", 32), true, "Stop monitoring Resource Group \"db\"",
         "zrctl -d dom monitor db off"},
        {"rule enabled", 3, 10, field("r1", 32) + field("", 32), true, "Enable rule \"r1\"",
         "zrctl -d dom rule enable r1"},
        // Start: process id (class, name), node, value, mode 3, parameters (511), text (255), value.
        {"start with parameters", 20, 2037,
         field("web", 32) + field("httpd", 32) + field("n1", 32) + be32(1) + be32(3) +
             field("-p 'x' $HOME", 511) + field("", 255) + be32(0),
         true, "Start \"web/httpd\" on \"n1\" with parameters \"-p 'x' $HOME\"",
         "zrctl -d dom start web/httpd n1 --params '-p '\\''x'\\'' $HOME'"},
        {"stop", 20, 2038, field("web", 32) + field("httpd", 32) + be32(0) + be32(0), true,
         "Stop \"web/httpd\"", "zrctl -d dom stop web/httpd"},
        {"data source attach", 80, 140, std::string("ATTACH") + '\0' + field("dbdata", 32) + field("n2", 32),
         true, "Attach data source \"dbdata\" on \"n2\"", "zrctl -d dom ds attach dbdata n2"},
        {"user added: no password field exists, the description is a plain option", 65, 0,
         field("ops", 31) + field("*", 32) + field("Night shift", 63) + be32(0) + be32(15), true,
         "Add console user \"ops\" of \"*\" with full access",
         "zrctl -d dom user add ops --node '*' --access full --desc 'Night shift'"},
        {"the live page's move: the group's Rehost signal trigger with the node", 50, 2,
         field("web_Rehost", 32) + field("", 64) + be32(0) + be32(0) + be32(0) + be32(0) + field("n3", 120) +
             std::string(2, '\0'),
         true, "Move Resource Group \"web\" to \"n3\" (signal trigger \"web_Rehost\")",
         "zrctl -d dom move web n3"},
        {"a definition change has words only", 20, 2016, field("web", 32) + field("httpd", 32), true,
         "Delete Proc \"web\"", ""},
        {"node shut down with a mode zrctl has no option for", 90, 8, field("n1", 32) + be32(1), true,
         "Shut down the agent of node \"n1\"", ""},
        // Data source commands that only read: the state query, a type's information and the
        // shared disk listings (run for every node selected in the shared disk console).
        {"data source state query", 80, 140,
         std::string("QUERYSTATE") + '\0' + field("dbdata", 32) + field("n2", 32), false, "", ""},
        {"data source information", 80, 140,
         std::string("GETINFO") + '\0' + field("dg", 32) + field("n2", 32), false, "", ""},
        {"shareable disks listed", 80, 140,
         std::string("shared_disk.exe GETSHAREABLE") + '\0' + field("", 32) + field("n1", 32), false, "", ""},
        {"shared disks listed", 80, 140,
         std::string("shared_disk.exe SHOWSHARED") + '\0' + field("", 32) + field("n1", 32), false, "", ""},
        {"a disk made shareable", 80, 140,
         std::string("shared_disk.exe MAKESHAREABLE Disk2") + '\0' + field("", 32) + field("n1", 32), true,
         "Make disk \"Disk2\" shareable on \"n1\"", ""},
        {"a disk no longer shareable", 80, 140,
         std::string("shared_disk.exe REMOVESHARE Disk2") + '\0' + field("", 32) + field("n1", 32), true,
         "Remove disk \"Disk2\" as shareable on \"n1\"", ""},
        {"a list is a read", 3, 8, field("Availability Rules", 32), false, "", ""},
        {"a definition read", 20, 2027, field("web", 32) + field("httpd", 32) + field("default", 32), false,
         "", ""},
        {"the rule lock", 3, 15, be32(0), false, "", ""},
        {"an unknown request", 3, 999, "", false, "", ""},
    };
    // Each case is described on its own into a fresh GUI_RequestDescription, so one case's words
    // cannot leak into the next.
    for (const Case& c : cases) {
        GUI_RequestDescription d;
        // The body goes in as pointer and size, so the description reads no more than size bytes;
        // the return value says whether the request is one the log records.
        const bool recorded = GUI_DescribeRequest(c.component, c.request, c.body.data(), c.body.size(), &d);
        EXPECT_EQ(recorded, c.recorded) << c.what;
        // Reads and unknown requests stop here, so their words and zrctl strings are never
        // compared.
        if (!recorded) continue;
        EXPECT_EQ(d.words, c.words) << c.what;
        // An empty argument list means no zrctl equivalent and is compared as "". Otherwise
        // GUI_ZrctlLine puts "dom" after -d and quotes each argument, as in the start case where
        // the quotes inside the parameters become '\''.
        EXPECT_EQ(d.zrctlArgs.empty() ? std::string() : GUI_ZrctlLine("dom", d.zrctlArgs), c.zrctl) << c.what;
    }
}

// A body shorter than the 32-byte group field must fall back to generic words rather than read
// past its end.
TEST(CommandLog, ShortBodiesAreNotReadPastTheirEnd) {
    // An on-line request cut short still has words; it names no group it could not read.
    std::string body = field("web", 10);
    GUI_RequestDescription d;
    // Ten bytes cannot hold the group field, so the expected words name no group and no zrctl
    // arguments are produced.
    ASSERT_TRUE(GUI_DescribeRequest(3, 26, body.data(), body.size(), &d));
    EXPECT_EQ(d.words, "Bring Group Online");
    EXPECT_TRUE(d.zrctlArgs.empty());
    // A null body with size zero is still described, with the off-line request's generic words.
    ASSERT_TRUE(GUI_DescribeRequest(3, 27, nullptr, 0, &d));
    EXPECT_EQ(d.words, "Take Group Offline");
}

// Plain text such as letters, digits, dots and colons passes unchanged. Anything else, the empty
// string included, is wrapped in single quotes, and an embedded single quote is written as '\''
// (close, escaped quote, reopen).
TEST(CommandLog, ShellQuoting) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"web", "web"},
        {"10.0.0.1:eth0", "10.0.0.1:eth0"},
        {"", "''"},
        {"two words", "'two words'"},
        {"it's", "'it'\\''s'"},
        {"$(rm -rf /)", "'$(rm -rf /)'"},
        {"a;b|c&d`e`", "'a;b|c&d`e`'"},
        {"*", "'*'"},
        {"line\nbreak", "'line\nbreak'"},
    };
    // The input is streamed on failure, so a failing case shows which string was quoted wrongly.
    for (const Case& c : cases)
        EXPECT_EQ(GUI_ShellQuote(c.in), c.out) << c.in;
}

// An agent's text need not be UTF-8 (a Latin-1 message table): the line stays valid JSON, a
// stray byte written as its code point, valid sequences and printable ASCII as they are.
TEST(CommandLog, JsonLineOfAnAgentTextThatIsNotUtf8) {
    GUI_CommandRecord r;
    r.time = 0;
    r.user = "ann";
    r.agent = "n1";
    r.operation = "Delete IP address";
    r.code = 16009;
    r.agentText = "Adresse \xe9tendue\t\x01 caf\xc3\xa9 \x7f";
    const std::string j = GUI_CommandRecordJson(r);
    EXPECT_NE(j.find("\"text\":\"Adresse \\u00e9tendue\\t\\u0001 caf\xc3\xa9 \x7f\""), std::string::npos)
        << j;
}

// One record that succeeded and one that failed are checked both as JSON lines and together as a
// shell script.
TEST(CommandLog, JsonLineAndScript) {
    GUI_CommandRecord ok;
    // 86400 seconds is exactly one day, so the line must carry both the raw epoch and its UTC ISO
    // form.
    ok.time = 86400;
    ok.user = "ann";
    ok.agent = "n1";
    ok.operation = "Take Resource Group \"we\\b\" off-line";
    ok.ok = true;
    ok.zrctl = "zrctl -d dom offline 'we\\b'";
    // Field order is fixed. Quotes and backslashes in operation and zrctl are escaped for JSON,
    // and the agent text is empty because none was set.
    EXPECT_EQ(
        GUI_CommandRecordJson(ok),
        "{\"time\":\"1970-01-02T00:00:00Z\",\"epoch\":86400,\"user\":\"ann\",\"agent\":\"n1\","
        "\"operation\":\"Take Resource Group \\\"we\\\\b\\\" off-line\",\"ok\":true,\"code\":0,\"text\":\"\","
        "\"zrctl\":\"zrctl -d dom offline 'we\\\\b'\"}");
    // A copy of the successful record, turned into a refusal whose words carry a line break
    // followed by a shell command.
    GUI_CommandRecord refused = ok;
    refused.ok = false;
    refused.code = 6015;
    refused.agentText = "Resource Group is already Offline";
    refused.operation = "Delete Rule \"x\"\nrm -rf /";
    refused.zrctl.clear();
    // A cleared zrctl is written as JSON null, not as an empty string.
    EXPECT_NE(GUI_CommandRecordJson(refused).find("\"zrctl\":null"), std::string::npos);
    // Outcome joins "Failed:", the code and the agent's text with single spaces.
    EXPECT_EQ(refused.Outcome(), "Failed: 6015 Resource Group is already Offline");
    const std::string script = GUI_CommandScript({ok, refused});
    // rfind with position 0 only matches at the start, so this checks that the script begins with
    // the shebang line.
    EXPECT_EQ(script.rfind("#!/bin/sh\n", 0), 0u);
    // In the script the zrctl line appears raw on its own line, without the JSON escaping of the
    // backslash.
    EXPECT_NE(script.find("\nzrctl -d dom offline 'we\\b'\n"), std::string::npos) << script;
    // A line break in the words stays inside the comment: nothing of it runs.
    EXPECT_EQ(script.find("\nrm -rf /"), std::string::npos) << script;
    // A record with no zrctl equivalent leaves only a comment line in the script.
    EXPECT_NE(script.find("# no zrctl equivalent\n"), std::string::npos) << script;
}

// The log path comes from XDG_STATE_HOME when it is absolute, otherwise from HOME plus
// .local/state, with zrconsole/commands.log appended either way.
TEST(CommandLog, FileLocation) {
    const char* savedState = getenv("XDG_STATE_HOME");
    // getenv's pointer may not survive the setenv calls below, so the saved values are copied into
    // strings first.
    const std::string keep = savedState ? savedState : "";
    const char* savedHome = getenv("HOME");
    const std::string home = savedHome ? savedHome : "";
    // The trailing slash is not doubled in the result.
    setenv("XDG_STATE_HOME", "/var/tmp/st/", 1);
    EXPECT_EQ(GUI_CommandLogPath(), "/var/tmp/st/zrconsole/commands.log");
    setenv("XDG_STATE_HOME", "relative", 1); // not absolute: ignored
    setenv("HOME", "/home/ann", 1);
    EXPECT_EQ(GUI_CommandLogPath(), "/home/ann/.local/state/zrconsole/commands.log");
    // Both variables are put back, or removed if they were unset, so later tests see the original
    // environment.
    if (savedState)
        setenv("XDG_STATE_HOME", keep.c_str(), 1);
    else
        unsetenv("XDG_STATE_HOME");
    if (savedHome)
        setenv("HOME", home.c_str(), 1);
    else
        unsetenv("HOME");
}

} // namespace
