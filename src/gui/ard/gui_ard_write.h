// Writes an availability rule descriptor. The calls come in this order: BEGIN_HEADER,
// VALID_NODES, OPTIONS, END_HEADER, BEGIN_STARTUP, OBJECT per startup object, END_STARTUP,
// BEGIN_SHUTDOWN, OBJECT per shutdown object, END_SHUTDOWN, DoneWriting. One writer per text.
#pragma once

#include "gui_ard.h"
#include "hc_stringette.h"

class gui_AvailRuleDescriptor_Write {
public:
    gui_AvailRuleDescriptor_Write();
    gui_AvailRuleDescriptor_Write(const gui_AvailRuleDescriptor_Write&) = delete;
    gui_AvailRuleDescriptor_Write& operator=(const gui_AvailRuleDescriptor_Write&) = delete;

    void WriteARD_BEGIN_HEADER(int version);
    // nodeList: node names separated by blanks (type 1 only).
    void WriteARD_VALID_NODES(ARD_HEADER_ValidNodesType type, const char* nodeList);
    // The zone lines (OPTIONS2, NOTIFICATION2) are written only while rdf_installed is set.
    void WriteARD_OPTIONS(int failback, int autoZoneChange, int emailNotify, int zoneChangeNotify,
                          const char* recipients);
    void WriteARD_END_HEADER();
    void WriteARD_BEGIN_STARTUP();
    void WriteARD_OBJECT(const gui_ARDObject& object);
    void WriteARD_END_STARTUP();
    void WriteARD_BEGIN_SHUTDOWN();
    void WriteARD_END_SHUTDOWN();

    // The descriptor; owned by the writer and valid while it lives.
    const char* DoneWriting() const { return text_.GetString(); }

private:
    void line(const char* text);        // "# " + text + LF
    void begin(const char* keyword);    // "# " + keyword
    void attr(const char* name);        // " NAME= "
    void value(const char* text);       // trimmed text value
    void yesNo(const char* name, int flag);
    void list(const char* name, const char* items);
    void params(int hasParams, const char* text);
    void wait(const char* name, int hasWait, int32_t seconds);
    void end();

    gui_ARDSequenceType section_;
    HC_Stringette text_;
};
