// The sentences for a failed start, for each kind of code and both kinds of program.
#include <gtest/gtest.h>

#include "apm_records.h"
#include "gui_start_errors.h"

namespace {

// Each (kind, code) pair is pushed in list order with fixed other arguments. That order matters:
// the 2025 cases turn on whether the kind-2 entry comes before or after code 2025.
zemError errorOf(std::initializer_list<std::pair<int32_t, int32_t>> kindCode) {
    zemError e{};
    for (auto [kind, code] : kindCode) zem_pushError(&e, kind, "x", code, "test", 1);
    return e;
}

// The sentence depends on the code and the program type, with node "alpha" and program "httpd".
// For 2025, a kind-2 entry 13 after it gives "OS error [13]", but before it gives "Unable to
// Create Process". For 15019, a preceding 1058 is reported, and without one it is [0]. Unknown
// codes and an empty error give "".
TEST(StartErrors, SentenceForEachKindOfCode) {
    struct Case {
        zemError err;
        int32_t type;
        const char* expected;
    } cases[] = {
        {errorOf({{0, 2013}}), APM_TYPE_PROCESS, "Process \"httpd\" is already running, can not be started."},
        {errorOf({{0, 2022}}), APM_TYPE_SERVICE,
         "Can not start httpd, it has no Configuration defined for Node \"alpha\" ."},
        {errorOf({{0, 2022}}), APM_TYPE_UTILITY, "Can not start Utility_Process, \"alpha\" is not in Valid Node list."},
        {errorOf({{0, 2031}}), APM_TYPE_PROCESS, "Process's Configuration for Node \"alpha\" contains invalid User Name."},
        {errorOf({{0, 2031}}), APM_TYPE_UTILITY, "Utility_Process definition contains invalid User Name."},
        {errorOf({{2, 13}, {0, 2025}}), APM_TYPE_PROCESS, "Unable to Create Process on Node \"alpha\""},
        {errorOf({{0, 2025}, {2, 13}}), APM_TYPE_SERVICE, "OS error [13] encountered when starting Service \"httpd\"."},
        {errorOf({{0, 1058}, {0, 15019}}), APM_TYPE_SERVICE, "Can not start \"httpd\", StartService returned error [1058]."},
        {errorOf({{0, 15019}}), APM_TYPE_SERVICE, "Can not start \"httpd\", StartService returned error [0]."},
        {errorOf({{0, 10021}}), APM_TYPE_PROCESS, "Process \"httpd\" does not exist."},
        {errorOf({{0, 12345}}), APM_TYPE_PROCESS, ""},
        {zemError{}, APM_TYPE_PROCESS, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GUI_StartErrorSentence(&c.err, c.type, "alpha", "httpd"), c.expected) << c.expected;
}

// Stop sentences take the program "httpd" and configuration "main". 15013 and 15014 give the same
// sentence, 2025 with a later kind-2 entry 13 reports the OS error while stopping, and unknown or
// empty errors give "".
TEST(StopErrors, SentenceForEachCode) {
    struct Case {
        zemError err;
        int32_t type;
        const char* expected;
    } cases[] = {
        {errorOf({{0, 10016}}), APM_TYPE_PROCESS, "Configuration \"main\" does not exist."},
        {errorOf({{0, 10021}}), APM_TYPE_SERVICE, "Service \"httpd\" does not exist."},
        {errorOf({{0, 15013}}), APM_TYPE_PROCESS, "Agent on node where httpd is running is not responding."},
        {errorOf({{0, 15014}}), APM_TYPE_PROCESS, "Agent on node where httpd is running is not responding."},
        {errorOf({{0, 15025}}), APM_TYPE_SERVICE,
         "Can not stop \"httpd\", its NT Service is not responding."},
        {errorOf({{0, 2014}}), APM_TYPE_PROCESS, "Can not stop Process \"httpd\", it is already stopping."},
        {errorOf({{0, 2019}}), APM_TYPE_PROCESS,
         "Process \"httpd\" is not currently running, can not be stopped."},
        {errorOf({{0, 2029}}), APM_TYPE_SERVICE,
         "Service \"httpd\" is in Unknown state, can not be stopped."},
        {errorOf({{0, 2043}}), APM_TYPE_SERVICE,
         "Can not stop \"httpd\", other running NT Services depend on it."},
        {errorOf({{0, 2044}}), APM_TYPE_SERVICE,
         "Can not stop \"httpd\", illegal action for its NT Service."},
        {errorOf({{0, 2045}}), APM_TYPE_SERVICE, "Can not stop \"httpd\", its NT Service is not started."},
        {errorOf({{0, 2046}}), APM_TYPE_SERVICE,
         "Can not stop \"httpd\", illegal action for its NT Service state."},
        {errorOf({{0, 2047}}), APM_TYPE_PROCESS,
         "Can not stop httpd, its \"main\" Configuration has a bad Stop Command Option."},
        {errorOf({{0, 2048}}), APM_TYPE_PROCESS,
         "Can not stop httpd, it was started by Agent running in SYSTEM account."},
        {errorOf({{0, 2025}, {2, 13}}), APM_TYPE_PROCESS,
         "OS error [13] encountered when stopping Process \"httpd\"."},
        {errorOf({{0, 12345}}), APM_TYPE_PROCESS, ""},
        {zemError{}, APM_TYPE_PROCESS, ""},
    };
    // The expected sentence is streamed so a failing case is easy to spot, even when it is empty.
    for (const Case& c : cases)
        EXPECT_EQ(GUI_StopErrorSentence(&c.err, c.type, "httpd", "main"), c.expected) << c.expected;
}

} // namespace
