// The one shape of every manager request and every asynchronous decoder.
//
// A request function names its component, request number, inputs and outputs:
//
//     int nm_GetNodeDef(rc_nodeID* node, nm_nodeDef** def, zemError* err) {
//         return zr::call::request(ZR_COMP_NM, 3002, zr::call::in(*node), zr::call::one(def), err,
//                                  zem_unit, __LINE__);
//     }
//
// Inputs (zr::call::in(...)) travel in argument order: records through their codecs, 32-bit integers
// as four bytes, texts (const char*) with their NUL, zr::call::fixedText<N>(s) as a text[N] field.
// Outputs are decoded in reply order into one memory scope that the caller releases with rc_free on
// the first pointer returned:
//     one(&rec)                      one record
//     value(&v)                      a 32-bit value
//     text(&s)                       a NUL-terminated text
//     list(&count, &array)           a 32-bit count, then count records (count 0: null, nothing allocated)
//     lists(&count, &a1, &a2, ...)   one count, then parallel lists of count records each
//     seq(out1, out2, ...)           several of the above one after another
//     none()                         no reply data
// The function returns the reply's result (0 for success, any other value the agent put there), or 1
// with the reasons in the caller's zemError. A reply whose body ends before its records do fails
// with 13016 instead of being read past its end.
#pragma once

#include <cstdint>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <vector>

#include "mm.h"
#include "upm_transport.h"
#include "upm_records.h"
#include "zem_error.h"
#include "zr_wire.h"

// The request/reply exchange: sends one request message and receives messages until the one whose
// component and request number match, queueing every other message for the pump. On success (0)
// *replyHdr holds the reply's header and *replyBody its body (null when empty), both owned by the
// caller and released with free(). On failure (1) nothing is returned and the errors are in err; a
// send or receive failure has dropped the connection with notification.
int UPM_exchange(int32_t component, int32_t request, const void* body, size_t length, UPM_msgHdr* replyHdr,
                 char** replyBody, zemError* err);

// Transport message table, needed by every request function for 13025 and 13016.
extern const zem_msgTable UPM_message_table;

namespace zr::call {

using zr::wire::Codec;

// ---------------------------------------------------------------------------------------------
// Inputs

template <size_t N> struct FixedText { const char* s; };
template <size_t N> FixedText<N> fixedText(const char* s) {
    return FixedText<N>{s};
}

template <class T> struct InArg {
    static size_t size(const T& v) { return Codec<T>::size(v); }
    static void enc(wire::Out& o, const T& v) { Codec<T>::enc(o, v); }
};
template <class T>
requires(std::is_integral_v<T> || std::is_enum_v<T>) struct InArg<T> {
    static size_t size(const T&) { return 4; }
    static void enc(wire::Out& o, const T& v) { o.u32(uint32_t(v)); }
};
template <> struct InArg<const char*> {
    static size_t size(const char* s) { return (s ? strlen(s) : 0) + 1; }
    static void enc(wire::Out& o, const char* s) { o.bytes(s ? s : "", size(s)); }
};
template <> struct InArg<char*> : InArg<const char*> {};
template <size_t N> struct InArg<FixedText<N>> {
    static size_t size(const FixedText<N>&) { return N; }
    static void enc(wire::Out& o, const FixedText<N>& t) { o.text(t.s ? t.s : "", N, N); }
};

template <class... A> struct Inputs {
    std::tuple<A...> args;
    size_t size() const {
        return std::apply([](const A&... a) { return (size_t(0) + ... + InArg<A>::size(a)); }, args);
    }
    void enc(void* buf) const {
        wire::Out o(buf);
        std::apply([&](const A&... a) { (InArg<A>::enc(o, a), ...); }, args);
    }
};
// Arguments are held by value for the one call (records are plain data; arrays decay to pointers).
template <class... A> Inputs<A...> in(A... a) {
    return Inputs<A...>{std::tuple<A...>(a...)};
}

// ---------------------------------------------------------------------------------------------
// Outputs. Each has dec(In&, void*& firstAllocation) and clear().

inline void noteAlloc(void*& first, void* p) {
    if (!first && p) first = p;
}

template <class T> struct One {
    T** out;
    void dec(wire::In& in, void*& first) {
        T* r = static_cast<T*>(mm_Malloc(sizeof(T)));
        if (!r) {
            in.bad = true;
            return;
        }
        noteAlloc(first, r);
        Codec<T>::dec(in, *r);
        *out = r;
    }
    void clear() { *out = nullptr; }
};
template <class T> One<T> one(T** out) {
    return One<T>{out};
}

template <class V> struct Value {
    V* out;
    void dec(wire::In& in, void*&) { *out = static_cast<V>(in.u32()); }
    void clear() {}
};
template <class V> Value<V> value(V* out) {
    return Value<V>{out};
}

struct Text {
    char** out;
    void dec(wire::In& in, void*& first) {
        char* s = in.string();
        noteAlloc(first, s);
        *out = s;
    }
    void clear() { *out = nullptr; }
};
inline Text text(char** out) {
    return Text{out};
}

template <class C, class... T> struct Lists {
    C* count;
    std::tuple<T**...> outs;
    void dec(wire::In& in, void*& first) {
        uint32_t n = in.u32();
        *count = static_cast<C>(n);
        std::apply([&](T**... o) { ((*o = nullptr), ...); }, outs);
        if (in.bad || n == 0) return;
        std::apply(
            [&](T**... o) {
                ((in.bad ? (void)0 : (void)(*o = wire::decodeArray<T>(in, n), noteAlloc(first, *o))), ...);
            },
            outs);
        if (in.bad) *count = 0;
    }
    void clear() {
        *count = 0;
        std::apply([](T**... o) { ((*o = nullptr), ...); }, outs);
    }
};
template <class C, class T> Lists<C, T> list(C* count, T** out) {
    return Lists<C, T>{count, std::tuple<T**>(out)};
}
template <class C, class... T> Lists<C, T...> lists(C* count, T**... outs) {
    return Lists<C, T...>{count, std::tuple<T**...>(outs...)};
}

template <class... O> struct Seq {
    std::tuple<O...> outs;
    void dec(wire::In& in, void*& first) {
        std::apply([&](O&... o) { ((in.bad ? (void)0 : o.dec(in, first)), ...); }, outs);
    }
    void clear() {
        std::apply([](O&... o) { (o.clear(), ...); }, outs);
    }
};
template <class... O> Seq<O...> seq(O... o) {
    return Seq<O...>{std::tuple<O...>(o...)};
}

struct None {
    void dec(wire::In&, void*&) {}
    void clear() {}
};
inline None none() {
    return None{};
}

// ---------------------------------------------------------------------------------------------
// The request

// Encodes the inputs, runs the exchange, and on success decodes the outputs in a new scope.
// Shared by every request: see the top of this file.
int finishReply(const UPM_msgHdr& hdr, char* body, zemError* err, const char* unit, unsigned line,
                void (*decode)(void* ctx, wire::In& in, void*& first), void* ctx, void (*clear)(void* ctx));

int sendRequest(int32_t component, int32_t request, size_t length, void (*encode)(const void* ctx, void* buf),
                const void* ctx, UPM_msgHdr* replyHdr, char** replyBody, zemError* err, const char* unit,
                unsigned line);

template <class In, class Out>
int request(int32_t component, int32_t req, const In& inputs, Out out, zemError* err, const char* unit,
            unsigned line) {
    UPM_msgHdr hdr{};
    char* body = nullptr;
    if (sendRequest(
            component, req, inputs.size(),
            [](const void* ctx, void* buf) { static_cast<const In*>(ctx)->enc(buf); }, &inputs, &hdr, &body,
            err, unit, line) != 0) {
        out.clear();
        return 1;
    }
    return finishReply(
        hdr, body, err, unit, line,
        [](void* ctx, wire::In& in, void*& first) { static_cast<Out*>(ctx)->dec(in, first); }, &out,
        [](void* ctx) { static_cast<Out*>(ctx)->clear(); });
}

// ---------------------------------------------------------------------------------------------
// Awaited requests (UPM_sendAwaited): the inputs are sent now, and onReply runs from the pump when
// the reply has come; it decodes the reply with decodeReply and the outputs of the request.

int sendAwaited(int32_t component, int32_t request, size_t length, void (*encode)(const void* ctx, void* buf),
                const void* ctx, UPM_replyHandler onReply, uint64_t* ticket, zemError* err);

template <class In>
int requestAwaited(int32_t component, int32_t req, const In& inputs, UPM_replyHandler onReply,
                   uint64_t* ticket, zemError* err) {
    return sendAwaited(
        component, req, inputs.size(),
        [](const void* ctx, void* buf) { static_cast<const In*>(ctx)->enc(buf); }, &inputs,
        std::move(onReply), ticket, err);
}

// Decodes a reply (taking its body) as request() does: the reply's result, or 1 with the reasons.
template <class Out>
int decodeReply(const UPM_msgHdr& hdr, char* body, Out out, zemError* err, const char* unit, unsigned line) {
    zem_clearError(err);
    return finishReply(
        hdr, body, err, unit, line,
        [](void* ctx, wire::In& in, void*& first) { static_cast<Out*>(ctx)->dec(in, first); }, &out,
        [](void* ctx) { static_cast<Out*>(ctx)->clear(); });
}

// An awaited request whose reply is a counted list of R: done(rc, count, records, reasons) runs
// from the pump with the decoded list (records in the caller's scope) or the reasons it failed.
template <class R, class In, class Done>
int requestAwaitedList(int32_t component, int32_t req, const In& inputs, Done done, uint64_t* ticket,
                       zemError* err, const char* unit, unsigned line) {
    return requestAwaited(
        component, req, inputs,
        [done = std::move(done), unit, line](const UPM_msgHdr& hdr, char* body) {
            int32_t count = 0;
            R* records = nullptr;
            zemError e;
            const int rc = decodeReply(hdr, body, list(&count, &records), &e, unit, line);
            done(rc, count, records, e);
        },
        ticket, err);
}

} // namespace zr::call
