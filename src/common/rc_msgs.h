// The runtime's message table (codes 15000 and up) and the system's text for an error number.
#pragma once

#include "zem_error.h"

enum : int32_t {
    RC_ERR_MEMORY = 15000,
    RC_ERR_NULL_PARAMS = 15005,
    RC_ERR_INTERNAL = 15008,
    RC_ERR_FILE_NOT_FOUND = 15013,
    RC_ERR_SITES_OPEN = 15015,
    RC_ERR_SITES_PARSE = 15016,
    RC_ERR_PRIVILEGES = 15027,
    RC_ERR_SITES_ALL_INVALID = 15028,
    RC_ERR_CMDLINE = 15030,
    RC_ERR_OS_VERSION = 15035,
};

extern const zem_msgTable ZEM_message_table;

// The operating system's text for an error number.
const char* rc_ErrorToString(int number);
