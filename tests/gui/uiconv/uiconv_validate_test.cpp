// Input validators: first violation on the message line with the offending text shortened.
#include "uiconv_fixture.h"

#include "gui_uiconv_field.h"
#include "gui_uiconv_validate.h"

#include <QLineEdit>

#include <functional>
#include <string>

namespace {

using Validator = std::function<bool(UIConv_ErrorLine_c*, const char*)>;

// One row of the table: a label printed on failure, the validator to call, the input text, and the
// expected message without its "ERROR: " prefix. A null message means the input must be accepted
// and the field left empty.
struct Case {
    const char* name;
    Validator check;
    std::string input;
    const char* message; // null: accepted
};

// Builds boundary-length inputs, for example Repeat('a', 32) for the first name that is one
// character over the 31-character limit.
std::string Repeat(char c, int n) {
    return std::string(size_t(n), c);
}

// Each test gets a new QLineEdit attached to a UIConv_ErrorLine_c, so whatever a validator reports
// can be read back from the widget's text. SetUp attaches the field after creating it, and
// TearDown deletes it before the base fixture tears down.
class ValidateTest : public UiconvTest {
protected:
    void SetUp() override {
        UiconvTest::SetUp();
        field = new QLineEdit();
        line.SetField(field);
    }
    void TearDown() override {
        delete field;
        UiconvTest::TearDown();
    }
    QLineEdit* field = nullptr;
    UIConv_ErrorLine_c line;
};

TEST_F(ValidateTest, EveryValidatorAcceptsItsLimitAndRejectsWithItsMessage) {
    // The validators that take an extra flag (dotted names, NT paths) are wrapped in two-argument
    // lambdas. That lets them sit in the same table as the plain functions, which convert to
    // Validator directly.
    const Validator objectName = [](UIConv_ErrorLine_c* l, const char* s) {
        return GUI_ValidateObjectName(l, s);
    };
    const Validator dotted = [](UIConv_ErrorLine_c* l, const char* s) {
        return GUI_ValidateObjectName(l, s, true);
    };
    const Validator path = [](UIConv_ErrorLine_c* l, const char* s) { return GUI_ValidatePath(l, s, false); };
    const Validator ntPath = [](UIConv_ErrorLine_c* l, const char* s) {
        return GUI_ValidatePath(l, s, true);
    };
    // These two strings sit on either side of the 31-character limit shared by object, node and
    // process names.
    const std::string n31 = Repeat('a', 31), n32 = Repeat('a', 32);

    // A text that is too long appears in its message as its first 12 characters plus "...". For
    // example, the 32 'a's become "aaaaaaaaaaaa...". Short offending texts such as "ab-c" appear
    // whole. "object length only" accepts a leading digit, a dash and a blank, so that validator
    // checks length alone. "no path ok" accepts "/tmp" after a blank, while "bin/run -x" is
    // refused, so only the filename before the first blank is checked for a path. The NT flag lets
    // a path contain spaces.
    const Case cases[] = {
        {"object ok", objectName, "web_server2", nullptr},
        {"object 31", objectName, n31, nullptr},
        {"object 32", objectName, n32, "Name \"aaaaaaaaaaaa...\" longer than 31 characters"},
        {"object digit", objectName, "1abc", "Name may not start with a numeric character."},
        {"object dash", objectName, "ab-c", "Name \"ab-c\" contains illegal character \"-\"."},
        {"object dot", objectName, "a.b", "Name \"a.b\" contains illegal character \".\"."},
        {"object dot allowed", dotted, "a.b", nullptr},
        {"object length only", GUI_ValidateObjectNameLength, "1-2 3", nullptr},
        {"node comma", GUI_ValidateNodeName, "n1,n2",
         "Node name \"n1,n2\" contains illegal character \",\"."},
        {"node slash", GUI_ValidateNodeName, "a/b", "Node name \"a/b\" contains illegal character \"/\"."},
        {"node space", GUI_ValidateNodeName, "my node", "Node name \"my node\" must not contain spaces"},
        {"node 32", GUI_ValidateNodeName, n32, "Node \"aaaaaaaaaaaa...\" longer than 31 characters"},
        {"node ok", GUI_ValidateNodeName, "node-1.example", nullptr},
        {"process ok", GUI_ValidateProcessName, "my-proc_1", nullptr},
        {"process bad", GUI_ValidateProcessName, "my proc",
         "Process name contains non alphanumeric characters. \" \"."},
        {"process 32", GUI_ValidateProcessName, n32, "Process \"aaaaaaaaaaaa...\" longer than 31 characters"},
        {"description 63", GUI_ValidateDescription, Repeat('d', 63), nullptr},
        {"description 64", GUI_ValidateDescription, Repeat('d', 64),
         "Description \"dddddddddddd...\" longer than 63 characters"},
        {"command 255", GUI_ValidateCmdLine, Repeat('c', 255), nullptr},
        {"command 256", GUI_ValidateCmdLine, Repeat('c', 256),
         "Command line \"cccccccccccc...\" longer than 255 characters"},
        {"no path ok", GUI_ValidateCmdLineWithNoPath, "run.sh -d /tmp", nullptr},
        {"no path slash", GUI_ValidateCmdLineWithNoPath, "bin/run -x",
         "Filename \"bin/run -x\" must not contain path"},
        {"no path backslash", GUI_ValidateCmdLineWithNoPath, "c:\\run",
         "Filename \"c:\\run\" must not contain path"},
        {"no path 256", GUI_ValidateCmdLineWithNoPath, Repeat('f', 256),
         "Filename \"ffffffffffff...\" longer than 255 characters"},
        {"path space unix", path, "/opt/my app", "Path \"/opt/my app\" must not contain spaces"},
        {"path space NT", ntPath, "C:\\Program Files", nullptr},
        {"path 256", ntPath, Repeat('p', 256), "Path \"pppppppppppp...\" longer than 255 characters"},
        {"env name 127", GUI_ValidateEnvVarName, Repeat('E', 127), nullptr},
        {"env name 128", GUI_ValidateEnvVarName, Repeat('E', 128),
         "Variable name \"EEEEEEEEEEEE...\" longer than 127 characters"},
        {"env name space", GUI_ValidateEnvVarName, "A B",
         "Environment variable \"A B\" must not contain spaces"},
        {"env value 256", GUI_ValidateEnvVarValue, Repeat('v', 256),
         "Variable value \"vvvvvvvvvvvv...\" longer than 255 characters"},
        {"attr 200", GUI_ValidateAttrValue, Repeat('a', 200), nullptr},
        {"attr 201", GUI_ValidateAttrValue, Repeat('a', 201),
         "Attribute value \"aaaaaaaaaaaa...\" longer than 200 characters"},
        {"service 256", GUI_ValidateServiceName, Repeat('s', 256), nullptr},
        {"service 257", GUI_ValidateServiceName, Repeat('s', 257),
         "Service name \"ssssssssssss...\" longer than 256 characters"},
        {"params 511", GUI_ValidateStartupParams, Repeat('p', 511), nullptr},
        {"params 512", GUI_ValidateStartupParams, Repeat('p', 512),
         "Parameters \"pppppppppppp...\" longer than 511 characters"},
        {"number ok", GUI_ValidateNumericString, "0123", nullptr},
        {"number bad", GUI_ValidateNumericString, "-12", "\"-12\" is illegal number."},
        {"real ok", GUI_ValidateRealNumericString, "12.50", nullptr},
        {"real two dots", GUI_ValidateRealNumericString, "1.2.3",
         "\"1.2.3\" is illegal syntax, must be \"nnn\" or \"nnn.nn\"."},
        {"real letter", GUI_ValidateRealNumericString, "1e5",
         "\"1e5\" is illegal syntax, must be \"nnn\" or \"nnn.nn\"."},
        {"quotes", GUI_ValidateNoQuotes, "say \"hi\"", "String \"say \"hi\"\" must not contain quotes"},
        {"no quotes", GUI_ValidateNoQuotes, "say hi", nullptr},
        // A 12-character text is shown as its 12 characters and "...".
        {"truncation at 12", GUI_ValidateNumericString, "abcdefghijkl",
         "\"abcdefghijkl...\" is illegal number."},
    };
    // The field is cleared before each case so a message left by an earlier rejected case cannot
    // pass for this one's. Each case is then checked three times: the verdict, the text shown
    // (prefixed, or empty when accepted), and the same verdict again with a null message line. The
    // null-line call shows every validator must work without a place to report.
    for (const Case& c : cases) {
        field->clear();
        const bool ok = c.check(&line, c.input.c_str());
        EXPECT_EQ(ok, c.message == nullptr) << c.name;
        EXPECT_EQ(field->text().toStdString(), c.message ? std::string("ERROR: ") + c.message : "") << c.name;
        EXPECT_EQ(c.check(nullptr, c.input.c_str()), ok) << c.name << " without a message line";
    }
}

} // namespace
