// The availability rule descriptor: the record of one object of a resource group, the
// enumerations shared by the descriptor writer and reader, and their display names.
#pragma once

#include <cstdint>

enum gui_ARDSequenceType : int32_t {
    gui_ARDSeq_None = 0,     // no section begun yet
    gui_ARDSeq_Header = 1,   // after "BEGIN_HEADER"
    gui_ARDSeq_Startup = 2,  // after "BEGIN_STARTUP"
    gui_ARDSeq_Shutdown = 3, // after "BEGIN_SHUTDOWN"
};

enum ARD_HEADER_ValidNodesType : int32_t {
    ARD_HEADER_ValidNodes_All = 0,  // every node of the domain ("ALL")
    ARD_HEADER_ValidNodes_List = 1, // an explicit, ordered list of node names
};

enum ARD_OBJECT_Type : int32_t {
    ARD_OBJECT_IP = 1,
    ARD_OBJECT_DATA_SOURCE = 2,
    ARD_OBJECT_PROCESS = 3,
    ARD_OBJECT_SERVICE = 4,
    ARD_OBJECT_NODE_ALIAS = 5,
    ARD_OBJECT_UTIL_PROC = 6,
    ARD_OBJECT_DELAY = 7,
    ARD_OBJECT_POST = 8,
    ARD_OBJECT_SCRIPT = 9,           // inline script
    ARD_OBJECT_TARGETED_SCRIPT = 10, // script run on the failover node
};

// Characters the reader keeps in each text field; the arrays hold one more for the NUL.
inline constexpr int ARD_IPADDR_LEN = 16;
inline constexpr int ARD_IPADDR_ARRAY = 32;
inline constexpr int ARD_NAME_LEN = 31;
inline constexpr int ARD_PARAMS_LEN = 511;
inline constexpr int ARD_MESSAGE_LEN = 1000;
inline constexpr int ARD_SCRIPT_TEXT_LEN = 20000;

// One object of a startup or shutdown sequence, copied by value. Flags are 0 or 1.
struct gui_ARDObject {
    ARD_OBJECT_Type objectType;
    union {
        struct {
            char address[ARD_IPADDR_ARRAY];
            int32_t relIPFail;   // REL_IPFAIL
            int32_t relPathFail; // REL_PATHFAIL
        } ip;
        struct {
            char name[ARD_NAME_LEN + 1];
            int32_t relDetach; // REL_DETACH
            int32_t relNR;     // REL_NR
        } dataSource;
        struct { // process (3) and service (4)
            char className[ARD_NAME_LEN + 1];
            char procName[ARD_NAME_LEN + 1];
            int32_t hasParams;
            char params[ARD_PARAMS_LEN + 1];
            int32_t hasWait;
            int32_t waitTime; // seconds
            int32_t restart;  // RESTART
            int32_t shutdown; // SHUTDOWN
        } proc;
        struct {
            char name[ARD_NAME_LEN + 1];
        } nodeAlias;
        struct {
            char name[ARD_NAME_LEN + 1];
            int32_t hasParams;
            char params[ARD_PARAMS_LEN + 1];
            int32_t hasWait;
            int32_t waitTime; // seconds
        } utilProc;
        struct {
            int32_t time; // seconds
        } delay;
        struct {
            char message[ARD_MESSAGE_LEN + 1];
        } post;
        struct { // inline script (9) and script (10)
            char name[ARD_NAME_LEN + 1];
            char text[ARD_SCRIPT_TEXT_LEN + 1]; // lines separated by line feeds
        } script;
    } u;
};

// "IP Address", "Data Source", ... for a kind; "" (and an internal error) for any other value.
const char* GUI_MapARDObjectTypeToDisplayString(int objectType);

// Zone support: set when the domain has a volume type named "ARRAY_RDF"; never cleared. The
// writer adds the zone lines of the header only while it is set.
extern int rdf_installed;

// Internal errors of the descriptor code (bad enumeration values from a caller). The console
// registers its internal error window here; without a receiver they go to HC_g_ProgramError.
typedef void (*GUI_ARDInternalErrorCB)(const char* message, const char* sourceFile, unsigned line);
void GUI_ARD_RegisterInternalErrorCB(GUI_ARDInternalErrorCB cb);
void GUI_ARD_InternalError(const char* message, const char* sourceFile, unsigned line);
