// Linked into every test program: the console's per-user state (its command log) goes to the
// test's build directory, never to the home directory of whoever runs the tests.
#include <cstdlib>

namespace {
struct TestStateHome {
    TestStateHome() { setenv("XDG_STATE_HOME", ZR_TEST_STATE_HOME, 1); }
} testStateHome;
} // namespace
