// The wire encoding of records.
//
// A record is a plain struct plus one declaration of its fields in wire order:
//
//     template <> struct zr::wire::Layout<rc_nodeStatus> {
//         using S = rc_nodeStatus;
//         using type = Fields<I32<&S::status>, Rec<&S::node>>;
//     };
//     ZR_CODEC(rc_nodeStatus)
//
// From the declaration follow size(), encode() and decode(); ZR_CODEC adds the named functions
//     size_t sz_X(const X*)                       bytes that hton_X writes
//     int    hton_X(const X*, char* out)          writes the wire form, returns bytes written
//     int    ntoh_X(const char* in, X*, size_t avail)
//                                                 reads at most avail bytes, returns bytes consumed,
//                                                 or -1 when the input ends before the record does
//
// Decoding is bounded: every decoder reads through an In cursor that knows where the received body
// ends, and a count, string or buffer that would run past it marks the cursor bad instead of
// reading beyond it. A record of fixed size is checked once, as a whole, and its fields are then
// read at their offsets without further checks (an array of such records once for all of them).
// Variable parts (strings, buffers, arrays) are allocated in the current memory scope (mm_Malloc),
// so a caller releases everything a reply decoded with one rc_free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <type_traits>

#include "mm.h"

namespace zr::wire {

// ---------------------------------------------------------------------------------------------
// Cursors

struct Out {
    uint8_t* p;
    explicit Out(void* buf) : p(static_cast<uint8_t*>(buf)) {}
    void u32(uint32_t v) {
        p[0] = uint8_t(v >> 24);
        p[1] = uint8_t(v >> 16);
        p[2] = uint8_t(v >> 8);
        p[3] = uint8_t(v);
        p += 4;
    }
    void u16(uint16_t v) {
        p[0] = uint8_t(v >> 8);
        p[1] = uint8_t(v);
        p += 2;
    }
    void bytes(const void* src, size_t n) {
        if (n) memcpy(p, src, n);
        p += n;
    }
    void zeros(size_t n) {
        if (n) memset(p, 0, n);
        p += n;
    }
    // text[N]: the characters up to the terminator (at most N-1 of them), then NUL up to N.
    void text(const char* s, size_t hostWidth, size_t n) {
        size_t len = s ? strnlen(s, hostWidth < n - 1 ? hostWidth : n - 1) : 0;
        bytes(s, len);
        zeros(n - len);
    }
};

// Reads at a position whose bounds the caller has checked.
inline uint32_t loadU32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
inline uint16_t loadU16(const uint8_t* p) {
    return uint16_t((p[0] << 8) | p[1]);
}
// text[N] into a host array of hostWidth bytes: at most hostWidth-1 characters kept, always
// NUL-terminated.
// A text of 16 bytes or more has its terminator put in a register, not with a store of its own:
// its last 16 bytes are loaded, the final one cleared, and stored together.
typedef uint8_t Bytes16 __attribute__((vector_size(16)));
inline void loadText(char* dst, size_t hostWidth, const uint8_t* p, size_t n) {
    size_t keep = n < hostWidth ? n : hostWidth;
    if (keep >= 16) {
        static constexpr Bytes16 clearLast = {255, 255, 255, 255, 255, 255, 255, 255,
                                              255, 255, 255, 255, 255, 255, 255, 0};
        memcpy(dst, p, keep - 16);
        Bytes16 tail;
        memcpy(&tail, p + keep - 16, 16);
        tail &= clearLast;
        memcpy(dst + keep - 16, &tail, 16);
    } else {
        memcpy(dst, p, keep);
        dst[keep - 1] = '\0';
    }
    if (keep < hostWidth) memset(dst + keep, 0, hostWidth - keep);
}

struct In {
    const uint8_t* p;
    const uint8_t* end;
    bool bad = false;

    In(const void* buf, size_t avail)
        : p(static_cast<const uint8_t*>(buf)), end(static_cast<const uint8_t*>(buf) + avail) {}

    size_t left() const { return size_t(end - p); }
    bool need(size_t n) {
        if (bad || left() < n) {
            bad = true;
            return false;
        }
        return true;
    }
    uint32_t u32() {
        if (!need(4)) return 0;
        uint32_t v = loadU32(p);
        p += 4;
        return v;
    }
    uint16_t u16() {
        if (!need(2)) return 0;
        uint16_t v = loadU16(p);
        p += 2;
        return v;
    }
    void bytes(void* dst, size_t n) {
        if (!need(n)) return;
        if (n) memcpy(dst, p, n);
        p += n;
    }
    void skip(size_t n) {
        if (need(n)) p += n;
    }
    // text[N] into a host array of hostWidth bytes: at most hostWidth-1 characters kept, always
    // NUL-terminated; the N wire bytes are consumed whatever the host width.
    void text(char* dst, size_t hostWidth, size_t n) {
        if (!need(n)) {
            dst[0] = '\0';
            return;
        }
        loadText(dst, hostWidth, p, n);
        p += n;
    }
    // string: the text through its NUL, copied into the current memory scope.
    char* string() {
        if (bad) return nullptr;
        const void* nul = memchr(p, 0, left());
        if (!nul) {
            bad = true;
            return nullptr;
        }
        size_t len = size_t(static_cast<const uint8_t*>(nul) - p);
        char* s = static_cast<char*>(mm_Malloc(len + 1));
        if (!s) {
            bad = true;
            return nullptr;
        }
        memcpy(s, p, len + 1);
        p += len + 1;
        return s;
    }
};

// ---------------------------------------------------------------------------------------------
// Record declarations

template <class T> struct Layout; // specialised for every record: using type = Fields<...>;

template <class... F> struct Fields {};

template <class T> struct Codec;

// A field kind F of record S that can also be read at a checked position: F::decAt(p, s) reads
// exactly F::minSize bytes at p.
template <class F, class S>
concept DecodesAt = requires(const uint8_t* p, S& s) {
    F::decAt(p, s);
};

template <class T, class = void> struct HasLayout : std::false_type {};
template <class T> struct HasLayout<T, std::void_t<typename Layout<T>::type>> : std::true_type {};

// Member-pointer helpers.
template <auto M> struct MemberOf;
template <class S, class T, T S::*M> struct MemberOf<M> {
    using Struct = S;
    using Type = T;
};
template <auto M> using StructOf = typename MemberOf<M>::Struct;
template <auto M> using TypeOf = typename MemberOf<M>::Type;

// Element codec: 32- and 16-bit integers travel as themselves, everything else as a record.
template <class T> struct Elem {
    static constexpr size_t minSize = Codec<T>::minSize;
    static constexpr bool fixed = Codec<T>::fixed;
    static constexpr size_t hostBytes = Codec<T>::hostBytes;
    static size_t size(const T& v) { return Codec<T>::size(v); }
    static void enc(Out& o, const T& v) { Codec<T>::enc(o, v); }
    static void dec(In& in, T& v) { Codec<T>::dec(in, v); }
    static void decAt(const uint8_t* p, T& v) requires Codec<T>::decodesAt { Codec<T>::decAt(p, v); }
};
template <class T>
requires(std::is_integral_v<T> && sizeof(T) == 4) struct Elem<T> {
    static constexpr size_t minSize = 4;
    static constexpr bool fixed = true;
    static constexpr size_t hostBytes = sizeof(T);
    static size_t size(const T&) { return 4; }
    static void enc(Out& o, const T& v) { o.u32(uint32_t(v)); }
    static void dec(In& in, T& v) { v = T(in.u32()); }
    static void decAt(const uint8_t* p, T& v) { v = T(loadU32(p)); }
};
template <class T>
requires(std::is_integral_v<T> && sizeof(T) == 2) struct Elem<T> {
    static constexpr size_t minSize = 2;
    static constexpr bool fixed = true;
    static constexpr size_t hostBytes = sizeof(T);
    static size_t size(const T&) { return 2; }
    static void enc(Out& o, const T& v) { o.u16(uint16_t(v)); }
    static void dec(In& in, T& v) { v = T(in.u16()); }
    static void decAt(const uint8_t* p, T& v) { v = T(loadU16(p)); }
};

// ---------------------------------------------------------------------------------------------
// Field kinds. Each has minSize (the fewest wire bytes it can take), size(), enc() and dec(); a kind
// that always takes minSize bytes also says fixed = true.

// int32 (signed or unsigned host field; an enum with a 32-bit base also works).
template <auto M> struct I32 {
    using S = StructOf<M>;
    static constexpr size_t minSize = 4;
    static constexpr bool fixed = true;
    static constexpr size_t hostBytes = sizeof(TypeOf<M>);
    static size_t size(const S&) { return 4; }
    static void enc(Out& o, const S& s) { o.u32(uint32_t(s.*M)); }
    static void dec(In& in, S& s) { s.*M = static_cast<TypeOf<M>>(in.u32()); }
    static void decAt(const uint8_t* p, S& s) { s.*M = static_cast<TypeOf<M>>(loadU32(p)); }
};

// int16.
template <auto M> struct I16 {
    using S = StructOf<M>;
    static constexpr size_t minSize = 2;
    static constexpr bool fixed = true;
    static constexpr size_t hostBytes = sizeof(TypeOf<M>);
    static size_t size(const S&) { return 2; }
    static void enc(Out& o, const S& s) { o.u16(uint16_t(s.*M)); }
    static void dec(In& in, S& s) { s.*M = static_cast<TypeOf<M>>(in.u16()); }
    static void decAt(const uint8_t* p, S& s) { s.*M = static_cast<TypeOf<M>>(loadU16(p)); }
};

// text[N] from a host char array (whose width may differ from N).
template <size_t N, auto M> struct Text {
    using S = StructOf<M>;
    static constexpr size_t hostWidth = sizeof(TypeOf<M>);
    static_assert(std::is_array_v<TypeOf<M>>, "Text<> needs a char array member");
    static constexpr size_t minSize = N;
    static constexpr bool fixed = true;
    static constexpr size_t hostBytes = hostWidth;
    static size_t size(const S&) { return N; }
    static void enc(Out& o, const S& s) { o.text(s.*M, hostWidth, N); }
    static void dec(In& in, S& s) { in.text(s.*M, hostWidth, N); }
    static void decAt(const uint8_t* p, S& s) { loadText(s.*M, hostWidth, p, N); }
};

// Lead pair: text[1] then text[3]. Byte 0 is always 0 on the wire; bytes 1-2 carry the host's bytes
// 1-2 up to the first NUL; byte 3 is 0. The host member is char[4].
template <auto M> struct Lead {
    using S = StructOf<M>;
    static_assert(sizeof(TypeOf<M>) == 4, "Lead<> needs a char[4] member");
    static constexpr size_t minSize = 4;
    static constexpr bool fixed = true;
    static constexpr size_t hostBytes = 4;
    static size_t size(const S&) { return 4; }
    static void enc(Out& o, const S& s) {
        const char* h = s.*M;
        uint8_t b[4] = {0, 0, 0, 0};
        if (h[1]) {
            b[1] = uint8_t(h[1]);
            if (h[2]) b[2] = uint8_t(h[2]);
        }
        o.bytes(b, 4);
    }
    static void dec(In& in, S& s) {
        uint8_t b[4] = {0, 0, 0, 0};
        in.bytes(b, 4);
        decAt(b, s);
    }
    static void decAt(const uint8_t* b, S& s) {
        char* h = s.*M;
        h[0] = 0;
        h[1] = char(b[1]);
        h[2] = b[1] ? char(b[2]) : 0;
        h[3] = 0;
    }
};

// string: the host text with its NUL, no length prefix. A null host pointer travels as "".
template <auto M> struct Str {
    using S = StructOf<M>;
    static constexpr size_t minSize = 1;
    static size_t size(const S& s) { return (s.*M ? strlen(s.*M) : 0) + 1; }
    static void enc(Out& o, const S& s) {
        const char* t = s.*M ? s.*M : "";
        o.bytes(t, strlen(t) + 1);
    }
    static void dec(In& in, S& s) { s.*M = in.string(); }
};

// Byte buffer: int32 flags, int32 length L, L bytes (allocated in the current scope on decode).
template <auto Flags, auto Len, auto Data> struct Buf {
    using S = StructOf<Flags>;
    static constexpr size_t minSize = 8;
    static size_t len(const S& s) { return s.*Data ? size_t(uint32_t(s.*Len)) : 0; }
    static size_t size(const S& s) { return 8 + len(s); }
    static void enc(Out& o, const S& s) {
        o.u32(uint32_t(s.*Flags));
        o.u32(uint32_t(len(s)));
        o.bytes(s.*Data, len(s));
    }
    static void dec(In& in, S& s) {
        s.*Flags = static_cast<TypeOf<Flags>>(in.u32());
        uint32_t n = in.u32();
        s.*Len = static_cast<TypeOf<Len>>(n);
        s.*Data = nullptr;
        if (n == 0 || !in.need(n)) return;
        auto* d = static_cast<uint8_t*>(mm_Malloc(n));
        if (!d) {
            in.bad = true;
            return;
        }
        in.bytes(d, n);
        s.*Data = reinterpret_cast<TypeOf<Data>>(d);
    }
};

// Decodes n elements into a new array of the current scope, refusing counts the input cannot hold.
template <class T> T* decodeArray(In& in, size_t n) {
    if (n == 0) return nullptr;
    if (in.bad || n > in.left() / (Elem<T>::minSize ? Elem<T>::minSize : 1)) {
        in.bad = true;
        return nullptr;
    }
    // Records that decAt fills whole are not zeroed first; the count check above means all n are.
    T* a;
    if constexpr (DecodesAt<Elem<T>, T> && Elem<T>::hostBytes == sizeof(T))
        a = static_cast<T*>(mm_MallocOverwritten(n * sizeof(T)));
    else
        a = static_cast<T*>(mm_Malloc(n * sizeof(T)));
    if (!a) {
        in.bad = true;
        return nullptr;
    }
    if constexpr (DecodesAt<Elem<T>, T>) {
        // Records of fixed size: the count check above covers all n of them.
        const uint8_t* p = in.p;
        for (size_t i = 0; i < n; i++, p += Elem<T>::minSize)
            Elem<T>::decAt(p, a[i]);
        in.p = p;
    } else {
        for (size_t i = 0; i < n && !in.bad; i++)
            Elem<T>::dec(in, a[i]);
    }
    return a;
}

template <class T> size_t sizeArray(const T* a, size_t n) {
    size_t total = 0;
    if constexpr (std::is_integral_v<T>)
        total = n * sizeof(T);
    else
        for (size_t i = 0; i < n; i++)
            total += Elem<T>::size(a[i]);
    return total;
}

// array16 / array32 of T: the count, then the elements. Count and pointer are two host members.
template <int Width, auto Count, auto Ptr> struct ArrN {
    using S = StructOf<Count>;
    using T = std::remove_pointer_t<TypeOf<Ptr>>;
    static constexpr size_t minSize = Width;
    static size_t count(const S& s) { return s.*Ptr ? size_t(s.*Count) : 0; }
    static size_t size(const S& s) { return Width + sizeArray(s.*Ptr, count(s)); }
    static void enc(Out& o, const S& s) {
        size_t n = count(s);
        if constexpr (Width == 2)
            o.u16(uint16_t(n));
        else
            o.u32(uint32_t(n));
        for (size_t i = 0; i < n; i++)
            Elem<T>::enc(o, (s.*Ptr)[i]);
    }
    static void dec(In& in, S& s) {
        size_t n = Width == 2 ? in.u16() : in.u32();
        s.*Count = static_cast<TypeOf<Count>>(n);
        s.*Ptr = decodeArray<T>(in, n);
        if (in.bad) s.*Count = 0;
    }
};
template <auto Count, auto Ptr> using Arr16 = ArrN<2, Count, Ptr>;
template <auto Count, auto Ptr> using Arr32 = ArrN<4, Count, Ptr>;

// Fixed array T[N]: N encodings, no count.
template <auto M> struct Fixed {
    using S = StructOf<M>;
    using A = TypeOf<M>;
    using T = std::remove_extent_t<A>;
    static constexpr size_t N = std::extent_v<A>;
    static constexpr size_t minSize = N * Elem<T>::minSize;
    static constexpr bool fixed = Elem<T>::fixed;
    static constexpr size_t hostBytes = N * Elem<T>::hostBytes;
    static size_t size(const S& s) { return sizeArray(s.*M, N); }
    static void enc(Out& o, const S& s) {
        for (size_t i = 0; i < N; i++)
            Elem<T>::enc(o, (s.*M)[i]);
    }
    static void dec(In& in, S& s) {
        for (size_t i = 0; i < N && !in.bad; i++)
            Elem<T>::dec(in, (s.*M)[i]);
    }
    static void decAt(const uint8_t* p, S& s) requires DecodesAt<Elem<T>, T> {
        for (size_t i = 0; i < N; i++)
            Elem<T>::decAt(p + i * Elem<T>::minSize, (s.*M)[i]);
    }
};

// A nested record, inline.
template <auto M> struct Rec {
    using S = StructOf<M>;
    using T = TypeOf<M>;
    static constexpr size_t minSize = Codec<T>::minSize;
    static constexpr bool fixed = Codec<T>::fixed;
    static constexpr size_t hostBytes = Codec<T>::hostBytes;
    static size_t size(const S& s) { return Codec<T>::size(s.*M); }
    static void enc(Out& o, const S& s) { Codec<T>::enc(o, s.*M); }
    static void dec(In& in, S& s) { Codec<T>::dec(in, s.*M); }
    static void decAt(const uint8_t* p, S& s) requires Codec<T>::decodesAt { Codec<T>::decAt(p, s.*M); }
};

// Raw block[N]: N bytes copied verbatim from the host member.
template <size_t N, auto M> struct Raw {
    using S = StructOf<M>;
    static_assert(sizeof(TypeOf<M>) >= N, "Raw<> block larger than its member");
    static constexpr size_t minSize = N;
    static constexpr bool fixed = true;
    static constexpr size_t hostBytes = N;
    static size_t size(const S&) { return N; }
    static void enc(Out& o, const S& s) { o.bytes(&(s.*M), N); }
    static void dec(In& in, S& s) { in.bytes(&(s.*M), N); }
    static void decAt(const uint8_t* p, S& s) { memcpy(&(s.*M), p, N); }
};

// Bytes that travel as zeros and are skipped on decode (padding with no host field).
template <class S, size_t N> struct Pad {
    static constexpr size_t minSize = N;
    static constexpr bool fixed = true;
    static constexpr size_t hostBytes = 0;
    static size_t size(const S&) { return N; }
    static void enc(Out& o, const S&) { o.zeros(N); }
    static void dec(In& in, S&) { in.skip(N); }
    static void decAt(const uint8_t*, S&) {}
};

// Union on int32: the selector member, then the variant that Case<value, member> selects;
// nothing follows for other selector values.
template <int32_t V, auto M> struct Case {
    static constexpr int32_t value = V;
    using Field = Rec<M>;
};
template <auto Sel, class... Cases> struct Union {
    using S = StructOf<Sel>;
    static constexpr size_t minSize = 4;
    static size_t size(const S& s) {
        size_t n = 4;
        ((int32_t(s.*Sel) == Cases::value ? (void)(n += Cases::Field::size(s)) : (void)0), ...);
        return n;
    }
    static void enc(Out& o, const S& s) {
        o.u32(uint32_t(s.*Sel));
        ((int32_t(s.*Sel) == Cases::value ? Cases::Field::enc(o, s) : (void)0), ...);
    }
    static void dec(In& in, S& s) {
        s.*Sel = static_cast<TypeOf<Sel>>(in.u32());
        if (in.bad) return;
        ((int32_t(s.*Sel) == Cases::value ? Cases::Field::dec(in, s) : (void)0), ...);
    }
};

// A field whose shape no kind above describes: F has static size/enc/dec over the whole record
// and a constexpr minSize (and fixed = true when it always takes minSize bytes).
template <class F> using Custom = F;

// Whether a field kind always takes the same number of wire bytes (false unless it says so).
template <class F, class = void> struct FixedKind : std::false_type {};
template <class F> struct FixedKind<F, std::void_t<decltype(F::fixed)>> : std::bool_constant<F::fixed> {};

// How many bytes of the host record a field's decAt always writes (0 unless it says so).
template <class F, class = void> struct HostBytes : std::integral_constant<size_t, 0> {};
template <class F>
struct HostBytes<F, std::void_t<decltype(F::hostBytes)>> : std::integral_constant<size_t, F::hostBytes> {};

// ---------------------------------------------------------------------------------------------
// The codec derived from a layout.

template <class L> struct FieldsCodec;
template <class... F> struct FieldsCodec<Fields<F...>> {
    static constexpr size_t minSize = (size_t(0) + ... + F::minSize);
    static constexpr bool fixed = (true && ... && FixedKind<F>::value);
    template <class S> static size_t size(const S& s) { return (size_t(0) + ... + F::size(s)); }
    template <class S> static void enc(Out& o, const S& s) { (F::enc(o, s), ...); }
    template <class S> static void dec(In& in, S& s) { ((in.bad ? (void)0 : F::dec(in, s)), ...); }
    // Every field can be read at its offset: the record is checked once, as a whole.
    template <class S> static constexpr bool decodesAt = fixed && (true && ... && DecodesAt<F, S>);
    static constexpr size_t hostBytes = (size_t(0) + ... + HostBytes<F>::value);
    // Inlined into the caller's loop over an array: a call for each record costs as much as a
    // tenth of the copy.
    template <class S> [[gnu::always_inline]] static void decAt(const uint8_t* p, S& s) {
        size_t at = 0;
        ((F::decAt(p + at, s), at += F::minSize), ...);
    }
};

template <class T> struct Codec {
    using FC = FieldsCodec<typename Layout<T>::type>;
    static constexpr size_t minSize = FC::minSize;
    static constexpr bool fixed = FC::fixed;
    static constexpr bool decodesAt = FC::template decodesAt<T>;
    // decAt writes every byte of the host record: its fields cover the record and it has no padding.
    // Memory that it fills needs no zeroing first.
    static constexpr bool writesAll =
        decodesAt && std::has_unique_object_representations_v<T> && FC::hostBytes == sizeof(T);
    // The host bytes decAt writes, counted only when it writes them all (a nested record with a
    // gap leaves its whole size to be zeroed).
    static constexpr size_t hostBytes = writesAll ? sizeof(T) : 0;
    static size_t size(const T& v) { return FC::size(v); }
    static void enc(Out& o, const T& v) { FC::enc(o, v); }
    static void dec(In& in, T& v) {
        if constexpr (decodesAt) {
            // A short input takes the field-by-field path, which fills what is there as before.
            if (in.bad || in.left() < minSize) return FC::dec(in, v);
            FC::decAt(in.p, v);
            in.p += minSize;
        } else {
            FC::dec(in, v);
        }
    }
    [[gnu::always_inline]] static void decAt(const uint8_t* p, T& v) requires decodesAt { FC::decAt(p, v); }
};

// Convenience entry points.
template <class T> size_t size(const T& v) {
    return Codec<T>::size(v);
}
template <class T> int encode(const T& v, void* out) {
    Out o(out);
    Codec<T>::enc(o, v);
    return int(o.p - static_cast<uint8_t*>(out));
}
template <class T> int decode(const void* in, size_t avail, T& v) {
    In i(in, avail);
    Codec<T>::dec(i, v);
    return i.bad ? -1 : int(i.p - static_cast<const uint8_t*>(in));
}

} // namespace zr::wire

// The named codec functions of a record with a Layout. A record of fixed size also has sz_X() with
// no argument.
#define ZR_CODEC(X)                                                                                          \
    inline size_t sz_##X(const X* r) {                                                                       \
        return zr::wire::size(*r);                                                                           \
    }                                                                                                        \
    template <class R_ = X>                                                                                  \
    requires zr::wire::Codec<R_>::fixed constexpr size_t sz_##X() {                                          \
        return zr::wire::Codec<R_>::minSize;                                                                 \
    }                                                                                                        \
    inline int hton_##X(const X* r, char* out) {                                                             \
        return zr::wire::encode(*r, out);                                                                    \
    }                                                                                                        \
    inline int ntoh_##X(const char* in, X* r, size_t avail) {                                                \
        return zr::wire::decode(in, avail, *r);                                                              \
    }

// Declares a layout: ZR_LAYOUT(rc_nodeStatus, I32<&S::status>, Rec<&S::node>)
#define ZR_LAYOUT(X, ...)                                                                                    \
    template <> struct zr::wire::Layout<X> {                                                                 \
        using S = X;                                                                                         \
        using type = Fields<__VA_ARGS__>;                                                                    \
    };                                                                                                       \
    ZR_CODEC(X)
