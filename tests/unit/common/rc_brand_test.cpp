/*
 * Tests product branding. The brand strings, IsKorvel and rc_GetProduct follow the brand chosen by
 * rc_SetProduct, either by number or by marker files in a config directory next to the program's
 * bin directory. rc_GuiSetEnvFromRegistry checks the domain and sets the domain variable. The
 * fixture saves and clears six environment variables before each test, then restores them and
 * resets to brand 0 afterwards.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <utility>
#include <vector>
#include <string>

#include "rc_brand.h"
#include "test_tmpdir.h"

namespace {

// One brand's expected texts, environment variable names and IsKorvel value.
struct BrandRow {
    const char *full, *company, *backbone, *installEnv, *consoleEnv, *domainEnv;
    int korvel;
};
const BrandRow kBrand0 = {"Veltra Cluster Enterprise",
                          "Veltra Systems, Inc",
                          "Veltra Cluster Backbone",
                          "ZR_DIR",
                          "ZR_CONSOLE_DIR",
                          "ZR_DOMAIN",
                          1};
const BrandRow kBrand1 = {
    "Tessaly Cluster Management", "Ostrand", "ZLM Backbone", "ZLM_DIR", "ZLM_CONSOLE_DIR", "ZLM_DOMAIN", 0};

// The notice text is checked only for being non-empty.
void expectBrand(const BrandRow& b, int brand) {
    EXPECT_STREQ(ZEM_PRODUCT_FULLNAME, b.full);
    EXPECT_STREQ(ZEM_COMPANY_NAME, b.company);
    EXPECT_STREQ(ZEM_BACKBONE_NAME, b.backbone);
    EXPECT_STREQ(ZR_INSTALL_DIR_ENV, b.installEnv);
    EXPECT_STREQ(ZR_CONSOLE_DIR_ENV, b.consoleEnv);
    EXPECT_STREQ(ZR_DOMAIN_ENV, b.domainEnv);
    EXPECT_EQ(IsKorvel, b.korvel);
    EXPECT_NE(ZEM_NOTICE_STRING[0], '\0');
    EXPECT_EQ(rc_GetProduct(), brand);
}

class Brand : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* v :
             {"ZR_DIR", "ZR_DOMAIN", "ZR_CONSOLE_DIR", "ZLM_DIR", "ZLM_DOMAIN", "ZLM_CONSOLE_DIR"}) {
            const char* old = getenv(v);
            saved_.emplace_back(v, old ? std::optional<std::string>(old) : std::nullopt);
            unsetenv(v);
        }
    }
    void TearDown() override {
        // Resetting to brand 0 matters because each test expects brand 0 at its start.
        rc_SetProduct(nullptr, 0);
        // Variables that were unset before the test are unset again, not left empty.
        for (auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(Brand, SelectedByArgument) {
    expectBrand(kBrand0, 0);
    setenv("ZLM_DIR", "/opt/zlm", 1);
    setenv("ZLM_DOMAIN", "zdom", 1);
    // After switching to brand 1, its set variables are copied into the ZR_ names. ZLM_CONSOLE_DIR
    // is unset, so ZR_CONSOLE_DIR stays unset.
    EXPECT_EQ(rc_SetProduct(nullptr, 1), 0);
    expectBrand(kBrand1, 1);
    EXPECT_STREQ(getenv("ZR_DIR"), "/opt/zlm");
    EXPECT_STREQ(getenv("ZR_DOMAIN"), "zdom");
    EXPECT_EQ(getenv("ZR_CONSOLE_DIR"), nullptr); // its brand variable is not set
    // Unknown brand number 7 falls back to brand 0 and still returns 0.
    EXPECT_EQ(rc_SetProduct(nullptr, 7), 0);
    expectBrand(kBrand0, 0);
}

TEST_F(Brand, SelectedByMarkerFile) {
    zr_test::TempDir tmp;
    std::string bin = tmp.path() + "/bin", config = tmp.path() + "/config";
    // Builds tmp/bin for the program path and tmp/config for the marker files.
    mkdir(bin.c_str(), 0755);
    mkdir(config.c_str(), 0755);
    std::string program = bin + "/zrconsole";

    // With no marker file the call returns 1, and brand 0 stays even though 1 was asked for.
    EXPECT_EQ(rc_SetProduct(program.c_str(), 1), 1); // no marker: nothing changes
    expectBrand(kBrand0, 0);
    // The temporary stream creates an empty marker file.
    std::ofstream(config + "/.VEZ.ZLM") << "";
    EXPECT_EQ(rc_SetProduct(program.c_str(), 0), 0);
    expectBrand(kBrand1, 1);
    // With both markers present brand 0 is chosen even when brand 1 is asked for.
    std::ofstream(config + "/.VEZ") << ""; // brand 0's marker wins
    EXPECT_EQ(rc_SetProduct(program.c_str(), 1), 0);
    expectBrand(kBrand0, 0);
}

TEST_F(Brand, DomainCheck) {
    char msg[RC_MSGBUF_LEN];
    struct {
        const char* domain;
        int rc;
    } cases[] = {{"d2345678901234", 0}, {"d23456789012345", 1}, {"", 1}, {nullptr, 1}};
    for (const auto& c : cases) {
        // Unset each time so the value is checked, not kept from the previous case.
        unsetenv("ZR_DOMAIN");
        EXPECT_EQ(rc_GuiSetEnvFromRegistry(c.domain, msg), c.rc) << (c.domain ? c.domain : "(null)");
        if (c.rc) {
            EXPECT_STREQ(msg, "Invalid Domain Name, missing or too long");
            EXPECT_EQ(getenv("ZR_DOMAIN"), nullptr);
        } else {
            EXPECT_STREQ(getenv("ZR_DOMAIN"), c.domain);
        }
    }
    // A domain already set is kept; with all three set nothing is checked.
    setenv("ZR_DOMAIN", "keep", 1);
    EXPECT_EQ(rc_GuiSetEnvFromRegistry("other", msg), 0);
    EXPECT_STREQ(getenv("ZR_DOMAIN"), "keep");
    setenv("ZR_DIR", "/d", 1);
    setenv("ZR_CONSOLE_DIR", "/c", 1);
    // With all three variables set, an overlong domain passes unchecked.
    EXPECT_EQ(rc_GuiSetEnvFromRegistry("far-too-long-domain-name", msg), 0);
    char small[8];
    unsetenv("ZR_DIR");
    // With ZR_DIR unset the check runs again. The three-argument form bounds the message by the
    // buffer size, so 8 bytes hold "Invalid" and its terminator.
    EXPECT_EQ(rc_GuiSetEnvFromRegistry("far-too-long-domain-name", small, sizeof small), 1);
    EXPECT_STREQ(small, "Invalid");
}

} // namespace
