#include "win32/Text.h"

#include <iconv.h>

#include <cerrno>
#include <mutex>

namespace win32 {
namespace {

// iconv descriptors are not thread safe; one per direction, used under a lock.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter()
    {
        if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts in; an unconvertible sequence of `skip` bytes becomes `replacement`.
    std::string Run(std::string_view in, std::string_view replacement)
    {
        std::string out;
        if (in.empty()) return out;
        std::lock_guard<std::mutex> lock(mutex_);
        if (cd_ == reinterpret_cast<iconv_t>(-1)) return std::string(in);
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        char buffer[1024];
        while (srcLeft > 0) {
            char* dst = buffer;
            size_t dstLeft = sizeof buffer;
            size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            out.append(buffer, static_cast<size_t>(dst - buffer));
            if (r == static_cast<size_t>(-1)) {
                if (errno == E2BIG) continue;
                // EILSEQ or EINVAL: replace one byte and go on.
                out.append(replacement);
                ++src;
                --srcLeft;
                iconv(cd_, nullptr, nullptr, nullptr, nullptr);
            }
        }
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        iconv(cd_, nullptr, nullptr, &dst, &dstLeft);
        out.append(buffer, static_cast<size_t>(dst - buffer));
        return out;
    }

private:
    iconv_t cd_;
    std::mutex mutex_;
};

Converter& ToUtf8()
{
    static Converter c("UTF-8", "CP932");
    return c;
}
Converter& FromUtf8()
{
    static Converter c("CP932", "UTF-8");
    return c;
}
Converter& ToUtf32()
{
    static Converter c("UTF-32LE", "CP932");
    return c;
}

} // namespace

std::string Cp932ToUtf8(std::string_view cp932)
{
    return ToUtf8().Run(cp932, "?");
}

std::string Utf8ToCp932(std::string_view utf8)
{
    // A UTF-8 sequence that CP932 lacks is skipped byte by byte; emit one '?'
    // per invalid lead only by collapsing continuation bytes.
    std::string out = FromUtf8().Run(utf8, "?");
    return out;
}

std::u32string Cp932ToUtf32(std::string_view cp932)
{
    std::string bytes = ToUtf32().Run(cp932, std::string("?\0\0\0", 4));
    std::u32string out;
    out.reserve(bytes.size() / 4);
    for (size_t i = 0; i + 3 < bytes.size(); i += 4) {
        char32_t c = static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                     (static_cast<unsigned char>(bytes[i + 2]) << 16) |
                     (static_cast<char32_t>(static_cast<unsigned char>(bytes[i + 3])) << 24);
        out.push_back(c);
    }
    return out;
}

std::string HostPath(std::string_view cp932Path)
{
    // Replace separators first (in CP932, where a trail byte 0x5C is not one),
    // then convert to UTF-8.
    std::string cp;
    cp.reserve(cp932Path.size());
    for (size_t i = 0; i < cp932Path.size(); ++i) {
        unsigned char b = static_cast<unsigned char>(cp932Path[i]);
        if (IsLeadByte(b) && i + 1 < cp932Path.size()) {
            cp.push_back(static_cast<char>(b));
            cp.push_back(cp932Path[++i]);
        } else if (b == '\\') {
            cp.push_back('/');
        } else {
            cp.push_back(static_cast<char>(b));
        }
    }
    return Cp932ToUtf8(cp);
}

} // namespace win32
