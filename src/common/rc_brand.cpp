/*
 * Holds the brand settings that other code reads as fixed-size global character arrays plus the
 * IsKorvel flag, and fills them from one of two built-in brand records. rc_SetProduct picks the
 * record, either from the caller's number or from marker files in the config directory beside the
 * program. Brand 1 also copies its own environment variables into the ZR_ names that the rest of
 * the library reads. rc_GuiSetEnvFromRegistry later fills in ZR_DOMAIN when the environment is
 * incomplete.
 */
#include "rc_brand.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// The initial values match record 0, so readers see brand 0 before any call to rc_SetProduct.
char ZEM_PRODUCT_FULLNAME[32] = "Veltra Cluster Enterprise";
char ZEM_COMPANY_NAME[32] = "Veltra Systems, Inc";
char ZEM_BACKBONE_NAME[28] = "Veltra Cluster Backbone";
char ZEM_NOTICE_STRING[100] =
    "Veltra Cluster Enterprise. Copyright Veltra Systems, Inc. All rights reserved.";
char ZR_INSTALL_DIR_ENV[10] = "ZR_DIR";
char ZR_CONSOLE_DIR_ENV[16] = "ZR_CONSOLE_DIR";
char ZR_DOMAIN_ENV[16] = "ZR_DOMAIN";
int IsKorvel = 1;

namespace {

struct Brand {
    const char* fullName;
    const char* company;
    const char* backbone;
    const char* notice;
    const char* installEnv;
    const char* consoleEnv;
    const char* domainEnv;
    int isKorvel;
};

const Brand kBrands[2] = {
    {"Veltra Cluster Enterprise", "Veltra Systems, Inc", "Veltra Cluster Backbone",
     "Veltra Cluster Enterprise. Copyright Veltra Systems, Inc. All rights reserved.", "ZR_DIR",
     "ZR_CONSOLE_DIR", "ZR_DOMAIN", 1},
    {"Tessaly Cluster Management", "Ostrand", "ZLM Backbone",
     "Tessaly Cluster Management. Copyright Ostrand. All rights reserved.", "ZLM_DIR", "ZLM_CONSOLE_DIR",
     "ZLM_DOMAIN", 0},
};

int g_brand = 0;

// snprintf cuts the text to the array's size N and always terminates it, so a longer record text
// is truncated rather than overflowing, for example at 99 characters for the 100-byte notice.
template <size_t N> void put(char (&dst)[N], const char* src) {
    snprintf(dst, N, "%s", src);
}

bool fileExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// kBrands is indexed without a check, so brand must be 0 or 1; rc_SetProduct only ever passes
// those two values.
void fill(int brand) {
    const Brand& b = kBrands[brand];
    put(ZEM_PRODUCT_FULLNAME, b.fullName);
    put(ZEM_COMPANY_NAME, b.company);
    put(ZEM_BACKBONE_NAME, b.backbone);
    put(ZEM_NOTICE_STRING, b.notice);
    put(ZR_INSTALL_DIR_ENV, b.installEnv);
    put(ZR_CONSOLE_DIR_ENV, b.consoleEnv);
    put(ZR_DOMAIN_ENV, b.domainEnv);
    IsKorvel = b.isKorvel;
    g_brand = brand;
    if (brand == 1) {
        // The library reads the brand-0 names; the brand's own variables feed them.
        const char* pairs[][2] = {
            {"ZLM_DIR", "ZR_DIR"}, {"ZLM_DOMAIN", "ZR_DOMAIN"}, {"ZLM_CONSOLE_DIR", "ZR_CONSOLE_DIR"}};
        // Only a brand variable that is set overwrites its ZR_ counterpart; an unset one leaves
        // the ZR_ variable as it was.
        for (const auto& p : pairs) {
            if (const char* v = getenv(p[0])) setenv(p[1], v, 1);
        }
    }
}

} // namespace

int rc_SetProduct(const char* programPath, int brand) {
    if (!programPath) {
        fill(brand == 1 ? 1 : 0);
        return 0;
    }
    std::string path = programPath;
    size_t slash = path.rfind('/');
    // "prog" with no slash gives "."; "/prog" has its slash at index 0 and yields an empty string,
    // which the next line turns into "/", giving "//../config/".
    std::string programDir = slash == std::string::npos ? "." : path.substr(0, slash);
    if (programDir.empty()) programDir = "/";
    std::string config = programDir + "/../config/";
    // .VEZ is checked first, so brand 0 wins when both marker files exist.
    if (fileExists(config + ".VEZ")) {
        fill(0);
        return 0;
    }
    if (fileExists(config + ".VEZ.ZLM")) {
        fill(1);
        return 0;
    }
    // When neither marker exists, the settings and g_brand keep their previous values.
    return 1;
}

int rc_GetProduct() {
    return g_brand;
}

int rc_ValidDomainName(const char* domain) {
    // strnlen stops after 15 characters, so a long or unterminated input is not scanned past that
    // point.
    return domain && *domain && strnlen(domain, RC_DOMAIN_MAXLEN + 1) <= RC_DOMAIN_MAXLEN ? 1 : 0;
}

int rc_GuiSetEnvFromRegistry(const char* domain, char* msg, size_t msgSize) {
    if (msg && msgSize) msg[0] = '\0';
    // When all three variables are already set, the domain is not checked and msg stays empty.
    if (getenv("ZR_DIR") && getenv("ZR_DOMAIN") && getenv("ZR_CONSOLE_DIR")) return 0;
    if (!rc_ValidDomainName(domain)) {
        if (msg && msgSize) snprintf(msg, msgSize, "%s", "Invalid Domain Name, missing or too long");
        return 1;
    }
    // Only ZR_DOMAIN is ever set here; a missing ZR_DIR or ZR_CONSOLE_DIR stays missing, and an
    // existing ZR_DOMAIN is kept.
    if (!getenv("ZR_DOMAIN")) setenv("ZR_DOMAIN", domain, 1);
    return 0;
}
