// Brand settings and the environment that tells the library its installation and domain.
#pragma once

#include <cstddef>

// The settings of the selected brand (brand 0 until rc_SetProduct selects another).
extern char ZEM_PRODUCT_FULLNAME[32];
extern char ZEM_COMPANY_NAME[32];
extern char ZEM_BACKBONE_NAME[28];
extern char ZEM_NOTICE_STRING[100];
extern char ZR_INSTALL_DIR_ENV[10];
extern char ZR_CONSOLE_DIR_ENV[16];
extern char ZR_DOMAIN_ENV[16];
extern int IsKorvel;

// Selects and fills the brand settings. Without a path: brand 1 when brand is 1, else brand 0.
// With the program's path: brand 0 when "<program dir>/../config/.VEZ" exists, else brand 1 when
// ".VEZ.ZLM" exists there, else nothing changes (returns 1). For brand 1 the brand's variables that
// are set are exported as ZR_DIR, ZR_DOMAIN and ZR_CONSOLE_DIR. Returns 0 when a brand was set.
int rc_SetProduct(const char* programPath, int brand);

// The brand selected last (0 or 1).
int rc_GetProduct();

inline constexpr size_t RC_DOMAIN_MAXLEN = 14; // a domain name is shorter than 15 characters
inline constexpr size_t RC_MSGBUF_LEN = 256;   // default size of the callers' message buffers

// 1 when the domain name is present and shorter than 15 characters.
int rc_ValidDomainName(const char* domain);

// When ZR_DIR, ZR_DOMAIN or ZR_CONSOLE_DIR is missing: checks domain (else writes "Invalid Domain
// Name, missing or too long" into msg and returns 1) and exports it as ZR_DOMAIN when that is
// unset. Returns 0.
int rc_GuiSetEnvFromRegistry(const char* domain, char* msg, size_t msgSize = RC_MSGBUF_LEN);
