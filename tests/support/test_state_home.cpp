// Linked into every test program: the console's per-user state (its command log) goes to the
// test's build directory and its per-user configuration (where windows stood) to a directory of
// this process's own, never to the home directory of whoever runs the tests.
#include <cstdlib>
#include <filesystem>

namespace {
struct TestStateHome {
    char config[64] = "/tmp/zrtest-config-XXXXXX";
    bool made = false;
    TestStateHome() {
        setenv("XDG_STATE_HOME", ZR_TEST_STATE_HOME, 1);
        made = mkdtemp(config) != nullptr;
        // Without a directory of its own, one that cannot be created: nothing is kept.
        setenv("XDG_CONFIG_HOME", made ? config : "/nonexistent/zrtest-config", 1);
    }
    ~TestStateHome() {
        std::error_code ignored;
        if (made) std::filesystem::remove_all(config, ignored);
    }
} testStateHome;
} // namespace
