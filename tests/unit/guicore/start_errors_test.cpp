// The sentences for a failed start, for each kind of code and both kinds of program.
#include <gtest/gtest.h>

#include "apm_records.h"
#include "gui_start_errors.h"

namespace {

zemError errorOf(std::initializer_list<std::pair<int32_t, int32_t>> kindCode) {
    zemError e{};
    for (auto [kind, code] : kindCode) zem_pushError(&e, kind, "x", code, "test", 1);
    return e;
}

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

} // namespace
