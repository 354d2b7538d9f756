// CP932 string literals written in UTF-8 sources.
//
//   const char* text = "エラーが発生しました"_sj;
//
// The conversion happens at compile time; a character that CP932 cannot hold
// is a compile error. Every non-ASCII narrow literal in our code carries the
// suffix (a test of the tree checks this). The table is that of the host's
// iconv, so compile-time and run-time conversions agree.
#pragma once

#include <array>
#include <cstddef>

namespace sjis_detail {

struct Pair {
    char32_t codePoint;
    unsigned short code;
};

inline constexpr Pair kTable[] = {
#include "win32/Cp932Table.inc"
};

constexpr int Lookup(char32_t cp)
{
    std::size_t lo = 0;
    std::size_t hi = sizeof kTable / sizeof kTable[0];
    while (lo < hi) {
        std::size_t mid = (lo + hi) / 2;
        if (kTable[mid].codePoint < cp) lo = mid + 1;
        else hi = mid;
    }
    if (lo < sizeof kTable / sizeof kTable[0] && kTable[lo].codePoint == cp) return kTable[lo].code;
    return -1;
}

template <std::size_t N>
struct Utf8Literal {
    char bytes[N]{};
    constexpr Utf8Literal(const char (&s)[N])
    {
        for (std::size_t i = 0; i < N; ++i) bytes[i] = s[i];
    }
};

// Decodes the code point at i, advancing i. Malformed UTF-8 does not compile.
template <std::size_t N>
constexpr char32_t Decode(const Utf8Literal<N>& s, std::size_t& i)
{
    auto b = [&](std::size_t k) { return static_cast<unsigned char>(s.bytes[k]); };
    unsigned char c = b(i);
    if (c < 0x80) {
        ++i;
        return c;
    }
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0 || i + extra >= N) throw "malformed UTF-8 in a CP932 literal";
    char32_t cp = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) throw "malformed UTF-8 in a CP932 literal";
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    i += extra + 1;
    return cp;
}

constexpr int Encode(char32_t cp)
{
    if (cp < 0x80) return static_cast<int>(cp);
    int code = Lookup(cp);
    if (code < 0) throw "character without a CP932 code";
    return code;
}

template <Utf8Literal S>
constexpr std::size_t Length()
{
    constexpr std::size_t n = sizeof(S.bytes) - 1;
    std::size_t len = 0;
    for (std::size_t i = 0; i < n;) len += Encode(Decode(S, i)) > 0xFF ? 2 : 1;
    return len;
}

template <Utf8Literal S>
constexpr auto Convert()
{
    constexpr std::size_t n = sizeof(S.bytes) - 1;
    std::array<char, Length<S>() + 1> out{};
    std::size_t o = 0;
    for (std::size_t i = 0; i < n;) {
        int code = Encode(Decode(S, i));
        if (code > 0xFF) out[o++] = static_cast<char>(code >> 8);
        out[o++] = static_cast<char>(code & 0xFF);
    }
    out[o] = '\0';
    return out;
}

template <Utf8Literal S>
struct Storage {
    static constexpr auto value = Convert<S>();
};

} // namespace sjis_detail

template <sjis_detail::Utf8Literal S>
constexpr const char* operator""_sj()
{
    return sjis_detail::Storage<S>::value.data();
}
