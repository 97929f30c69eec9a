// One row of a manager's table of request numbers, so that an agent-side program (the simulator)
// can route a request to its handler by number and name it in traces.
#pragma once

#include <cstdint>

struct zr_requestName {
    int32_t request;
    const char* name;
};

// The name of a request number in a table, or null when the table has no such row.
template <class Table>
constexpr const char* zr_requestNameOf(const Table& table, int32_t request) {
    for (const zr_requestName& row : table)
        if (row.request == request) return row.name;
    return nullptr;
}
