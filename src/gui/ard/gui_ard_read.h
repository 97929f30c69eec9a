// Reads an availability rule descriptor and reports what it finds through the ReadARD_
// operations, which a consumer overrides. One reader may parse any number of texts, one at a
// time.
#pragma once

#include <string>

#include "gui_ard.h"

class gui_AvailRuleDescriptor_Read {
public:
    gui_AvailRuleDescriptor_Read();
    virtual ~gui_AvailRuleDescriptor_Read();
    gui_AvailRuleDescriptor_Read(const gui_AvailRuleDescriptor_Read&) = delete;
    gui_AvailRuleDescriptor_Read& operator=(const gui_AvailRuleDescriptor_Read&) = delete;

    // 1 when the text was read to its end or through "END_SHUTDOWN"; 0 after a syntax error
    // (reported once through ReadARD_Error) or a version refused by ReadARD_VERSION. A null text
    // reads as an empty one.
    int ParseARD(const char* text);

    virtual void ReadARD_BEGIN_HEADER() = 0;
    // Nonzero to go on, 0 to stop the parse.
    virtual int ReadARD_VERSION(int version) = 0;
    // nodeList is null for type 0 and the names separated by single blanks for type 1.
    virtual void ReadARD_VALID_NODES(ARD_HEADER_ValidNodesType type, const char* nodeList) = 0;
    virtual void ReadARD_OPTIONS(int failback) = 0;
    virtual void ReadARD_OPTIONS2(int autoZoneChange) = 0;
    // recipients is null when the value was not a list.
    virtual void ReadARD_NOTIFICATION(int emailNotify, const char* recipients) = 0;
    virtual void ReadARD_NOTIFICATION2(int zoneChangeNotify) = 0;
    virtual void ReadARD_END_HEADER() = 0;
    virtual void ReadARD_BEGIN_STARTUP() = 0;
    // The record belongs to the reader and is valid only during the call.
    virtual void ReadARD_OBJECT(gui_ARDSequenceType section, const gui_ARDObject& object) = 0;
    virtual void ReadARD_END_STARTUP() = 0;
    virtual void ReadARD_BEGIN_SHUTDOWN() = 0;
    virtual void ReadARD_END_SHUTDOWN() = 0;
    // A syntax error at this 1-based line of the text.
    virtual void ReadARD_Error(int lineNumber) = 0;

private:
    enum class Step { Ok, Error, Refused };

    char* nextLine();
    const char* nextToken();
    const char* attribute(const char* name);
    bool readList(std::string& out);
    Step statement(const char* keyword);
    Step object(ARD_OBJECT_Type kind);
    bool script();
    bool releaseFlags(const char* first, const char* second, int32_t* a, int32_t* b);
    bool params(int32_t* hasParams, char* out, size_t limit);
    bool wait(const char* name, int32_t* hasWait, int32_t* seconds);

    gui_ARDSequenceType section_;
    int version_;
    std::string copy_;
    size_t lineCursor_;
    char* token_;
    bool started_;
    bool done_;
    bool parsing_;
    int lineNumber_;
    gui_ARDObject object_;
};
