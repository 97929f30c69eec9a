// ParseARD on arbitrary text. Every callback touches what it is given, so a record or list that
// is not properly terminated, or an out-of-range section or kind, shows up under the sanitizers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gui_ard.h"
#include "gui_ard_read.h"
#include "gui_ard_write.h"

namespace {

// Any broken rule aborts, which libFuzzer records as a crash for the current input.
void check(bool ok) {
    if (!ok) std::abort();
}

// Adding up string lengths makes strlen walk each text a callback receives, so a missing
// terminator is read past; a null pointer is skipped.
size_t sink = 0;
void use(const char* s) {
    if (s) sink += std::strlen(s);
}

struct FuzzReader : gui_AvailRuleDescriptor_Read {
    int errors = 0;
    void ReadARD_BEGIN_HEADER() override {}
    // Only version 1 gets a zero return; every other version gets 1.
    int ReadARD_VERSION(int v) override { return v != 1; }
    void ReadARD_VALID_NODES(ARD_HEADER_ValidNodesType t, const char* l) override {
        // ValidNodes_All must arrive without a list and ValidNodes_List with one; any other type
        // aborts.
        check(t == ARD_HEADER_ValidNodes_All ? l == nullptr : (t == ARD_HEADER_ValidNodes_List && l));
        use(l);
    }
    void ReadARD_OPTIONS(int f) override { check(f == 0 || f == 1); }
    void ReadARD_OPTIONS2(int f) override { check(f == 0 || f == 1); }
    void ReadARD_NOTIFICATION(int f, const char* r) override {
        check(f == 0 || f == 1);
        use(r);
    }
    void ReadARD_NOTIFICATION2(int f) override { check(f == 0 || f == 1); }
    void ReadARD_END_HEADER() override {}
    void ReadARD_BEGIN_STARTUP() override {}
    // The sequence and object type are range-checked first, then the text field of the object's
    // kind is measured against its length limit. The same object is then written out again through
    // a fresh writer, opening the startup or shutdown section first when it came from one.
    void ReadARD_OBJECT(gui_ARDSequenceType s, const gui_ARDObject& o) override {
        check(s >= gui_ARDSeq_Header && s <= gui_ARDSeq_Shutdown);
        check(o.objectType >= ARD_OBJECT_IP && o.objectType <= ARD_OBJECT_TARGETED_SCRIPT);
        switch (o.objectType) {
        case ARD_OBJECT_IP: check(std::strlen(o.u.ip.address) <= ARD_IPADDR_LEN); break;
        case ARD_OBJECT_PROCESS:
        case ARD_OBJECT_SERVICE: check(std::strlen(o.u.proc.params) <= ARD_PARAMS_LEN); break;
        case ARD_OBJECT_POST: check(std::strlen(o.u.post.message) <= ARD_MESSAGE_LEN); break;
        case ARD_OBJECT_SCRIPT:
        case ARD_OBJECT_TARGETED_SCRIPT: check(std::strlen(o.u.script.text) <= ARD_SCRIPT_TEXT_LEN); break;
        default: break;
        }
        // Writing what was read must never fail either.
        gui_AvailRuleDescriptor_Write w;
        if (s == gui_ARDSeq_Startup) w.WriteARD_BEGIN_STARTUP();
        if (s == gui_ARDSeq_Shutdown) w.WriteARD_BEGIN_SHUTDOWN();
        w.WriteARD_OBJECT(o);
        use(w.DoneWriting());
    }
    void ReadARD_END_STARTUP() override {}
    void ReadARD_BEGIN_SHUTDOWN() override {}
    void ReadARD_END_SHUTDOWN() override {}
    // Reported line numbers start at 1; errors are counted per input.
    void ReadARD_Error(int line) override {
        check(line >= 1);
        errors++;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The reader takes a C string: the input up to its first NUL.
    std::string text(reinterpret_cast<const char*>(data), size);
    // Cut the text at the first NUL byte, as strlen would.
    text.resize(std::strlen(text.c_str()));
    // The reader is static and reused across inputs, so its error count is reset before each
    // parse.
    static FuzzReader reader;
    reader.errors = 0;
    int result = reader.ParseARD(text.c_str());
    // ParseARD must return 0 or 1 and report at most one error. A result of 0 without a reported
    // error is accepted only when the text contains "NUMBER=".
    check(result == 0 || result == 1);
    check(reader.errors <= 1);
    check(result == 1 || reader.errors == 1 || text.find("NUMBER=") != std::string::npos);
    return 0;
}
