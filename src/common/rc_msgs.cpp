/*
 * Holds the text for the runtime's error codes. kTexts[i] is the text for code 15000 + i, and
 * ZEM_message_table exports the table's base, its texts and its count to the error stack.
 * rc_ErrorToString gives the system's text for an errno value.
 */
#include "rc_msgs.h"

#include <cstring>
#include <iterator>

namespace {

// The position of each entry is its code: "Can't open sites file" is index 15, which is code 15015
// (RC_ERR_SITES_OPEN). Inserting or removing an entry shifts every later code.
const char* const kTexts[] = {
    "Memory Allocation Error",
    "NodeName is invalid",
    "Process Class is invalid",
    "Process Name is invalid",
    "The Specified Process is not Found",
    "One or More Parameters are Null",
    "Specified object already defined.",
    "Receiver Did Not Respond",
    "Internal error.  An un-expected condition has been detected.",
    "Reply mismatch.  Expected ALL replies to match.",
    "Unable to obtain groupview.",
    "This operation is only valid for Primary Managers.",
    "Error calling WSAStartup.",
    "The File could not be found.",
    "The agent on the target node is not responding.",
    "Can't open sites file",
    "Error parsing the sites file",
    "Could not obtain a handle to the service control manager",
    "Could not obtain a handle to the specified service",
    "Error starting service",
    "Service binary file not found",
    "An instance of this service is already running",
    "A service dependency has been deleted",
    "A service dependency has failed to start",
    "This service has been marked for delete",
    "Service did not respond to start request in a timely fashion",
    "Service Database locked for extended period. Try again later.",
    "Not enough priveleges to read file or perform action",
    "All nodes in sites file are invalid",
    "Unable to Open the Parameter File",
    "Error in parsing the command line",
    "Invalid Executable in Configuration",
    "Too many arguments in the command line",
    "Invalid Operation",
    nullptr, // 15034 is not used
    "Operating System version not supported.",
};

} // namespace

// std::size counts 36 entries, so the table covers codes 15000 through 15035; the null entry keeps
// "Operating System version not supported." at 15035 (RC_ERR_OS_VERSION).
const zem_msgTable ZEM_message_table = {15000, kTexts, std::size(kTexts)};

const char* rc_ErrorToString(int number) {
    // Kept per thread so that a caller's text is not overwritten by another thread's call.
    thread_local char buf[128];
    const char* text = strerror_r(number, buf, sizeof buf); // GNU form: may return a static text
    // The null check makes sure a caller always receives a string it can print.
    return text ? text : "";
}
