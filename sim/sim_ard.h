// What the simulator needs from a group's availability rule descriptor: its preferred nodes and
// its startup and shutdown sequences (read with the descriptor reader), and descriptor texts for
// generated and demo groups (written with the descriptor writer).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

#include "gui_ard.h"

namespace sim {

struct PlanStep {
    int type = 0;  // ARD_OBJECT_Type
    QString a;     // IP address, data source, class, alias, utility process, message, script name
    QString b;     // process name
    int seconds = 0; // delay
};

struct GroupPlan {
    bool allNodes = true;
    QStringList validNodes; // preferred order
    std::vector<PlanStep> startup;
    std::vector<PlanStep> shutdown;
};

// False (with the 1-based line in *errLine) when the text does not read as a descriptor.
bool readPlan(const QByteArray& text, GroupPlan& plan, int* errLine = nullptr);

// Writes a descriptor for a plan (version 3, no failback, no notification).
QByteArray writePlan(const GroupPlan& plan);

} // namespace sim
