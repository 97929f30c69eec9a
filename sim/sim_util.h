// Small helpers shared by the request handlers: texts into fixed fields, records to and from their
// stored wire form, the agents' database error texts, and the empty-list answers.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QString>

#include <cstring>

#include "sim.h"

namespace sim {

template <size_t N>
inline void setText(char (&dst)[N], const QString& s) {
    QByteArray b = s.toUtf8();
    size_t len = std::min(size_t(b.size()), N - 1);
    memcpy(dst, b.constData(), len);
    memset(dst + len, 0, N - len);
}
inline QString qs(const char* s) { return QString::fromUtf8(s); }
template <class T>
inline QString nameOf(const T& id) {
    return QString::fromUtf8(id.name);
}

// A record's wire form, for storing it as received.
template <class T>
QByteArray wireOf(const T& v) {
    QByteArray b(qsizetype(zr::wire::Codec<T>::size(v)), '\0');
    zr::wire::Out o(b.data());
    zr::wire::Codec<T>::enc(o, v);
    return b;
}
// Decodes a stored wire form into v (variable parts in the current memory scope); false when
// there is none or it does not read.
template <class T>
bool fromWire(const QByteArray& b, T& v) {
    if (b.isEmpty()) return false;
    zr::wire::In in(b.constData(), size_t(b.size()));
    zr::wire::Codec<T>::dec(in, v);
    return !in.bad;
}

// A NUL-terminated copy of a text in the current memory scope.
char* scopeText(const QString& s);

// Texts of the agents' database codes (10000 range).
QString dbText(int32_t code);
inline void dbFail(Req& r, int32_t code) { r.fail(code, dbText(code)); }
// A table message (kind 0, the table's own text).
void tableFail(Req& r, const zem_msgTable& table, int32_t code);

// Lists whose emptiness the agents report as an error code: true after failing the request.
inline bool emptyList(Req& r, size_t count, int32_t code) {
    if (count) return false;
    dbFail(r, code);
    return true;
}

inline QJsonArray strList(const QStringList& l) { return QJsonArray::fromStringList(l); }
QStringList toStrings(const QJsonValue& v);

// The key of the managed IP address a group or trigger names by its key or by its address; empty
// when there is none.
QString ipKeyOf(const Model& m, const QString& addrOrName);

// Attributes kept by the attribute manager for an object (kind 0 node, 1 process, 3 rule).
QList<QPair<QString, QString>> objAttrs(const Model& m, int okind, const QString& id);
void setObjAttrs(Model& m, int okind, const QString& id, const QList<QPair<QString, QString>>& attrs);

} // namespace sim
