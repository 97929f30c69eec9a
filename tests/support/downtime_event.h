// A downtime event as the simulator stores it in a scenario's "downtime" entries: type, start, end,
// value, cause, value, unplanned seconds, planned seconds, node, group (end 0: still open).
#pragma once

#include <QJsonArray>
#include <QString>

#include <cstdint>

namespace zr::test {

inline QJsonArray storedDowntimeEvent(int type, int64_t start, int64_t end, int cause, const char* node,
                                      const char* group) {
    const int64_t len = end ? end - start : 0;
    const bool planned = type == 3 || type == 4;
    return QJsonArray{type,
                      qint64(start),
                      qint64(end),
                      0,
                      cause,
                      0,
                      qint64(planned ? 0 : len),
                      qint64(planned ? len : 0),
                      QString::fromLatin1(node),
                      QString::fromLatin1(group)};
}

} // namespace zr::test
