// Typed list and combo rows: each carries a full copy of the record it shows, so that a window can
// act on the selected row without another request, and is keyed by the record's name (its first
// field; class and name for identifiers that have both) so that a status notice finds its row
// through the list's index.
#pragma once

#include "gui_uiconv_combo.h"
#include "gui_uiconv_list.h"

#include "apm_records.h"
#include "cam_records.h"
#include "dm_records.h"
#include "em_records.h"
#include "gui_ard.h"
#include "ipm_records.h"
#include "nm_records.h"
#include "rc_records.h"
#include "rm_records.h"
#include "sam_records.h"
#include "sec_records.h"

#include <cstring>

// Node run-time entry of a data source (the rows of the data source's node list).
struct gui_ZEM_nodeRTEntry {
    char node[32]; // at most 31 characters and a NUL
    int32_t state; // data source run-time bits on that node; 1 when the agent reported nothing
};

// ---------------------------------------------------------------------------------------------
// Keys

inline QString UIConv_KeyText(const char* text, size_t width) {
    return QString::fromUtf8(text, qsizetype(strnlen(text, width)));
}
inline QString UIConv_KeyJoin(const QString& a, const QString& b) {
    return a + QLatin1Char('/') + b;
}

#define UICONV_NAME_KEY(T, field)                                                                            \
    inline QString UIConv_RecordKey(const T& r) {                                                            \
        return UIConv_KeyText(r.field, sizeof r.field);                                                      \
    }
UICONV_NAME_KEY(rc_id, name)
UICONV_NAME_KEY(rc_nodeID, name)
UICONV_NAME_KEY(rc_ruleID, name)
UICONV_NAME_KEY(rc_procClassID, name)
UICONV_NAME_KEY(rc_monitorID, name)
UICONV_NAME_KEY(rc_inetAddr, addr)
UICONV_NAME_KEY(rc_attrEntry, name)
UICONV_NAME_KEY(rc_envVarEntry, name)
UICONV_NAME_KEY(rum_ruleID, name)
UICONV_NAME_KEY(apm_utilProcID, name)
UICONV_NAME_KEY(dm_sourceID, name)
UICONV_NAME_KEY(dm_volumeTypeID, name)
UICONV_NAME_KEY(ipm_ipID, name)
UICONV_NAME_KEY(ipm_nicGrpID, name)
UICONV_NAME_KEY(sam_stateMonID, name)
UICONV_NAME_KEY(gui_ZEM_nodeRTEntry, node)
#undef UICONV_NAME_KEY

inline QString UIConv_RecordKey(const rc_procID& r) {
    return UIConv_KeyJoin(UIConv_RecordKey(r.procClass), UIConv_KeyText(r.procName, sizeof r.procName));
}
inline QString UIConv_RecordKey(const apm_configID& r) {
    return UIConv_KeyJoin(UIConv_RecordKey(r.proc), UIConv_KeyText(r.configName, sizeof r.configName));
}
inline QString UIConv_RecordKey(const sam_sensorID& r) {
    return UIConv_KeyJoin(UIConv_RecordKey(r.procClass), UIConv_KeyText(r.name, sizeof r.name));
}
inline QString UIConv_RecordKey(const sam_actuatorID& r) {
    return UIConv_KeyJoin(UIConv_RecordKey(r.procClass), UIConv_KeyText(r.name, sizeof r.name));
}
inline QString UIConv_RecordKey(const ipm_targetIf& r) {
    return UIConv_KeyJoin(UIConv_RecordKey(r.node),
                          UIConv_KeyText(r.interface.name, sizeof r.interface.name));
}
inline QString UIConv_RecordKey(const apm_ntServiceID& r) {
    return UIConv_KeyJoin(UIConv_KeyText(r.name, sizeof r.name), UIConv_RecordKey(r.node));
}
inline QString UIConv_RecordKey(const sec_userID& r) {
    return UIConv_KeyJoin(UIConv_KeyText(r.user, sizeof r.user), UIConv_RecordKey(r.node));
}
inline QString UIConv_RecordKey(const nm_nodeSummary& r) {
    return UIConv_RecordKey(r.node);
}
inline QString UIConv_RecordKey(const rum_ruleSummary& r) {
    return UIConv_RecordKey(r.rule);
}
inline QString UIConv_RecordKey(const apm_procSummary& r) {
    return UIConv_RecordKey(r.proc);
}
inline QString UIConv_RecordKey(const apm_procClassSummary& r) {
    return UIConv_RecordKey(r.procClass);
}
inline QString UIConv_RecordKey(const apm_ntServiceSummary& r) {
    return UIConv_RecordKey(r.service);
}
inline QString UIConv_RecordKey(const cam_aliasInfo& r) {
    return UIConv_RecordKey(r.alias);
}
inline QString UIConv_RecordKey(const ipm_ipSummary& r) {
    return UIConv_RecordKey(r.ip);
}
inline QString UIConv_RecordKey(const ipm_nicDef& r) {
    return UIConv_RecordKey(r.target);
}
inline QString UIConv_RecordKey(const dm_sourceSummary& r) {
    return UIConv_RecordKey(r.source);
}
inline QString UIConv_RecordKey(const dm_volumeTypeSummary& r) {
    return UIConv_RecordKey(r.volumeType);
}
inline QString UIConv_RecordKey(const sam_sensorSummary& r) {
    return UIConv_RecordKey(r.sensor);
}
inline QString UIConv_RecordKey(const sam_actuatorSummary& r) {
    return UIConv_RecordKey(r.actuator);
}
inline QString UIConv_RecordKey(const sam_monitorSummary& r) {
    return UIConv_RecordKey(r.monitor);
}
inline QString UIConv_RecordKey(const sam_stateMonitorSummary& r) {
    return UIConv_RecordKey(r.stateMon);
}
inline QString UIConv_RecordKey(const sec_userSummary& r) {
    return UIConv_RecordKey(r.user);
}
// Downtime events: by start time and type.
inline QString UIConv_RecordKey(const em_downtimeEvent& r) {
    return UIConv_KeyJoin(QString::number(r.time), QString::number(r.eventType));
}
inline QString UIConv_RecordKey(int v) {
    return QString::number(v);
}
template <class T>
QString UIConv_RecordKey(const T* p) { // rows of pointers to list elements: the element's key
    return p ? UIConv_RecordKey(*p) : QString();
}

// ---------------------------------------------------------------------------------------------
// Find names

// What a find in a console list matches besides the row's text: the names the row cuts to fit
// its column ("production-databa*"), so that any part of a long name finds its row. Records whose
// rows show their names whole give none.
template <class T> QString UIConv_RecordFindNames(const T&) {
    return {};
}
inline QString UIConv_RecordFindNames(const nm_nodeSummary& r) {
    return UIConv_RecordKey(r.node);
}
inline QString UIConv_RecordFindNames(const cam_aliasInfo& r) {
    return UIConv_RecordKey(r.alias);
}
inline QString UIConv_RecordFindNames(const apm_procSummary& r) {
    return UIConv_KeyText(r.proc.procName, sizeof r.proc.procName);
}
inline QString UIConv_RecordFindNames(const ipm_ipSummary& r) {
    return UIConv_RecordKey(r.ip);
}
inline QString UIConv_RecordFindNames(const ipm_nicDef& r) {
    return UIConv_KeyText(r.target.interface.name, sizeof r.target.interface.name);
}
inline QString UIConv_RecordFindNames(const dm_sourceSummary& r) {
    return UIConv_RecordKey(r.source) + QLatin1Char('\n') + UIConv_RecordKey(r.volumeType);
}
inline QString UIConv_RecordFindNames(const rum_ruleSummary& r) {
    return UIConv_RecordKey(r.rule);
}
inline QString UIConv_RecordFindNames(const sec_userSummary& r) {
    return UIConv_RecordKey(r.user.node) + QLatin1Char('\n') +
           UIConv_KeyText(r.user.user, sizeof r.user.user) + QLatin1Char('\n') +
           UIConv_KeyText(r.description, sizeof r.description);
}

// ---------------------------------------------------------------------------------------------
// Row templates

template <class R> class UIConv_dynVtList_Button_With : public UIConv_dynVtList_Button_c {
public:
    UIConv_dynVtList_Button_With(const QString& text, int selCode, int dblCode, const R& record,
                                 const UIConv_StaticBitmap_c* bitmap = nullptr, int fontIndex = -1)
        : UIConv_dynVtList_Button_c(text, selCode, dblCode, fontIndex, bitmap, UIConv_RecordKey(record)),
          record_(record) {}

    const R& Record() const { return record_; }
    // A find matches the row's text and the names it shows cut.
    QString FindText() const override {
        const QString names = UIConv_RecordFindNames(record_);
        return names.isEmpty() ? Text() : names + QLatin1Char('\n') + Text();
    }
    // Copies the whole new record over the row's copy (and re-keys the row).
    void SetRecord(const R& record) {
        record_ = record;
        SetKey(UIConv_RecordKey(record_));
    }
    // The same with the record's key already at hand (UIConv_RecordKey(record)).
    void SetRecord(const R& record, const QString& key) {
        record_ = record;
        SetKey(key);
    }

private:
    R record_;
};

template <class R> class UIConv_dynCombo_Button_With : public UIConv_dynCombo_Button_c {
public:
    UIConv_dynCombo_Button_With(const QString& text, const R& record, qint64 value = 0)
        : UIConv_dynCombo_Button_c(text, value), record_(record) {}
    const R& Record() const { return record_; }

private:
    R record_;
};

// The rows of the record types that exist in the client library. Windows whose records are their
// own (configuration list elements, failure detection paths, rule descriptor objects, ...) use the
// templates with their record and a UIConv_RecordKey overload.
using dynVtList_Button_WithNodeSummary_c = UIConv_dynVtList_Button_With<nm_nodeSummary>;
using dynVtList_Button_WithNodeID_c = UIConv_dynVtList_Button_With<rc_nodeID>;
using dynVtList_Button_WithRuleSummary_c = UIConv_dynVtList_Button_With<rum_ruleSummary>;
using dynVtList_Button_WithProcSummary_c = UIConv_dynVtList_Button_With<apm_procSummary>;
using dynVtList_Button_WithProcID_c = UIConv_dynVtList_Button_With<rc_procID>;
using dynVtList_Button_WithUtilProcID_c = UIConv_dynVtList_Button_With<apm_utilProcID>;
using dynVtList_Button_WithServiceSummary_c = UIConv_dynVtList_Button_With<apm_ntServiceSummary>;
using dynVtList_Button_WithClassSummary_c = UIConv_dynVtList_Button_With<apm_procClassSummary>;
using dynVtList_Button_WithConfigID_c = UIConv_dynVtList_Button_With<apm_configID>;
using dynVtList_Button_WithAliasInfo_c = UIConv_dynVtList_Button_With<cam_aliasInfo>;
using dynVtList_Button_WithIPSummary_c = UIConv_dynVtList_Button_With<ipm_ipSummary>;
using dynVtList_Button_WithTargetIf_c = UIConv_dynVtList_Button_With<ipm_targetIf>;
using dynVtList_Button_WithNICSummary_c = UIConv_dynVtList_Button_With<ipm_nicDef>;
using dynVtList_Button_WithDSSummary_c = UIConv_dynVtList_Button_With<dm_sourceSummary>;
using dynVtList_Button_WithDSNodeRT_c = UIConv_dynVtList_Button_With<gui_ZEM_nodeRTEntry>;
using dynVtList_Button_WithSensorSummary_c = UIConv_dynVtList_Button_With<sam_sensorSummary>;
using dynVtList_Button_WithActuatorSummary_c = UIConv_dynVtList_Button_With<sam_actuatorSummary>;
using dynVtList_Button_WithTriggerSummary_c = UIConv_dynVtList_Button_With<sam_monitorSummary>;
using dynVtList_Button_WithMonitorSummary_c = UIConv_dynVtList_Button_With<sam_stateMonitorSummary>;
using dynVtList_Button_WithMonitorID_c = UIConv_dynVtList_Button_With<rc_monitorID>;
using dynVtList_Button_WithSecUserSummary_c = UIConv_dynVtList_Button_With<sec_userSummary>;
using dynVtList_Button_WithEventSummary_c = UIConv_dynVtList_Button_With<em_downtimeEvent>;
using dynVtList_Button_WithAttr_c = UIConv_dynVtList_Button_With<rc_attrEntry>;
using dynVtList_Button_WithEnvVar_c = UIConv_dynVtList_Button_With<rc_envVarEntry>;
using dynVtList_Button_WithInt_c = UIConv_dynVtList_Button_With<int>;

using dynCombo_Button_WithNodeID_c = UIConv_dynCombo_Button_With<rc_nodeID>;
using dynCombo_Button_WithProcID_c = UIConv_dynCombo_Button_With<rc_procID>;
using dynCombo_Button_WithRuleID_c = UIConv_dynCombo_Button_With<rum_ruleID>;
using dynCombo_Button_WithUtilProcID_c = UIConv_dynCombo_Button_With<apm_utilProcID>;
using dynCombo_Button_WithMonitorSummary_c = UIConv_dynCombo_Button_With<sam_stateMonitorSummary>;
using dynCombo_Button_WithDSID_c = UIConv_dynCombo_Button_With<dm_sourceID>;
using dynCombo_Button_WithVolumeTypeSummary_c = UIConv_dynCombo_Button_With<dm_volumeTypeSummary>;
using dynCombo_Button_WithIPAddr_c = UIConv_dynCombo_Button_With<rc_inetAddr>;
using dynCombo_Button_WithAlias_c = UIConv_dynCombo_Button_With<rc_nodeID>;
using dynCombo_Button_WithNICGrp_c = UIConv_dynCombo_Button_With<ipm_nicGrpID>;
using dynCombo_Button_WithNICSummary_c = UIConv_dynCombo_Button_With<ipm_nicDef>;
using dynCombo_Button_WithInt_c = UIConv_dynCombo_Button_With<int>;
using dynCombo_Button_WithARDObjectType_c = UIConv_dynCombo_Button_With<ARD_OBJECT_Type>;
// A state value: the value of the row is the state.
class State_dynCombo_Button_c : public UIConv_dynCombo_Button_c {
public:
    State_dynCombo_Button_c(const QString& text, int state) : UIConv_dynCombo_Button_c(text, state) {}
    int State() const { return int(Value()); }
};
