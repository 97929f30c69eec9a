// A reader that records every callback as one line of text, and helpers that build objects.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gui_ard.h"
#include "gui_ard_read.h"

// One line per object, every field of its kind, for readable comparisons.
std::string describe(const gui_ARDObject& o);

// Returns a heap object with every byte zeroed and only its kind set.
std::unique_ptr<gui_ARDObject> newObject(ARD_OBJECT_Type kind);

// Overrides each reader callback to append one line of text. A whole parse can then be compared as
// a single vector, and each object is kept with its sequence type.
struct RecordingReader : gui_AvailRuleDescriptor_Read {
    std::vector<std::string> events;
    std::vector<std::pair<gui_ARDSequenceType, gui_ARDObject>> objects;
    // Counts error callbacks, each of which also adds an "ERROR n" event.
    int errorCalls = 0;
    // Returned from ReadARD_VERSION; a test can set it to false to have the reader refuse the
    // version.
    bool acceptVersion = true;

    void ReadARD_BEGIN_HEADER() override { events.push_back("BEGIN_HEADER"); }
    int ReadARD_VERSION(int v) override {
        events.push_back("VERSION " + std::to_string(v));
        return acceptVersion;
    }
    void ReadARD_VALID_NODES(ARD_HEADER_ValidNodesType t, const char* l) override {
        // A null list is recorded as " null", distinct from an empty list, which records as " []".
        events.push_back("VALID_NODES " + std::to_string(t) + (l ? " [" + std::string(l) + "]" : " null"));
    }
    void ReadARD_OPTIONS(int f) override { events.push_back("OPTIONS " + std::to_string(f)); }
    void ReadARD_OPTIONS2(int f) override { events.push_back("OPTIONS2 " + std::to_string(f)); }
    void ReadARD_NOTIFICATION(int e, const char* r) override {
        events.push_back("NOTIFICATION " + std::to_string(e) + (r ? " [" + std::string(r) + "]" : " null"));
    }
    void ReadARD_NOTIFICATION2(int f) override { events.push_back("NOTIFICATION2 " + std::to_string(f)); }
    void ReadARD_END_HEADER() override { events.push_back("END_HEADER"); }
    void ReadARD_BEGIN_STARTUP() override { events.push_back("BEGIN_STARTUP"); }
    void ReadARD_OBJECT(gui_ARDSequenceType s, const gui_ARDObject& o) override {
        events.push_back("OBJECT " + std::to_string(s) + " " + describe(o));
        objects.emplace_back(s, o);
    }
    void ReadARD_END_STARTUP() override { events.push_back("END_STARTUP"); }
    void ReadARD_BEGIN_SHUTDOWN() override { events.push_back("BEGIN_SHUTDOWN"); }
    void ReadARD_END_SHUTDOWN() override { events.push_back("END_SHUTDOWN"); }
    void ReadARD_Error(int line) override {
        errorCalls++;
        events.push_back("ERROR " + std::to_string(line));
    }

    // Clears all recorded state first, so one reader can parse several texts. It returns
    // ParseARD's result unchanged.
    int parse(const std::string& text) {
        events.clear();
        objects.clear();
        errorCalls = 0;
        return ParseARD(text.c_str());
    }
};

using ObjPtr = std::unique_ptr<gui_ARDObject>;
// Each builder returns an owned object made by newObject, with strings cut to fit their fields.
ObjPtr ip(const char* address, int relIPFail, int relPathFail);
ObjPtr ds(const char* name, int relDetach, int relNR);
ObjPtr proc(ARD_OBJECT_Type kind, const char* cls, const char* name, int hasParams, const char* params,
            int hasWait, int wait, int restart, int shutdown);
ObjPtr alias(const char* name);
ObjPtr uproc(const char* name, int hasParams, const char* params, int hasWait, int wait);
ObjPtr delay(int seconds);
ObjPtr post(const char* message);
ObjPtr script(ARD_OBJECT_Type kind, const char* name, const char* text);
