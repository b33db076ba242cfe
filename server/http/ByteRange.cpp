/*
 * Turns a Range header value into one byte span of a file of known size. The result is the whole
 * file when the header is absent, uses another unit or is malformed. It is a partial span clipped
 * to the file when the header is valid. It is unsatisfiable when the start lies past the end, a
 * suffix is zero, or a list is given. The helpers trim spaces and tabs and accept only a plain
 * decimal number.
 */
#include "http/ByteRange.h"

#include <charconv>
#include <optional>

namespace {
// from_chars must consume every byte, so "12a" or " 5" give nullopt, and so does a value past
// UINT64_MAX.
std::optional<std::uint64_t> number(std::string_view text)
{
    std::uint64_t value = 0;
    if (text.empty())
        return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}
} // namespace

ByteRange::ByteRange(Kind kind, std::uint64_t first, std::uint64_t length)
    : m_kind(kind)
    , m_first(first)
    , m_length(length)
{
}

ByteRange ByteRange::parse(std::string_view header, std::uint64_t size)
{
    const ByteRange whole(Kind::Whole, 0, size);
    const ByteRange unsatisfiable(Kind::Unsatisfiable, 0, 0);
    constexpr std::string_view unit = "bytes=";
    header = trimmed(header);
    // An unknown unit or a malformed value is ignored, as HTTP allows: the
    // whole file is sent.
    if (header.substr(0, unit.size()) != unit)
        return whole;
    const std::string_view spec = trimmed(header.substr(unit.size()));
    if (spec.find(',') != std::string_view::npos)
        return unsatisfiable;
    const std::size_t dash = spec.find('-');
    if (dash == std::string_view::npos)
        return whole;
    const std::string_view from = trimmed(spec.substr(0, dash));
    const std::string_view to = trimmed(spec.substr(dash + 1));
    // Example: size 1000 and "-300" give first 700, length 300; "-5000" is clipped to all 1000
    // bytes, still as a Partial span.
    if (from.empty()) {
        // "-n": the last n bytes.
        const std::optional<std::uint64_t> suffix = number(to);
        if (!suffix)
            return whole;
        // A zero suffix or an empty file has no bytes to give, even though the header is well
        // formed.
        if (*suffix == 0 || size == 0)
            return unsatisfiable;
        const std::uint64_t length = std::min(*suffix, size);
        return ByteRange(Kind::Partial, size - length, length);
    }
    const std::optional<std::uint64_t> first = number(from);
    // An open end such as "500-" reads to the last byte, because UINT64_MAX is clipped below to
    // size - 1.
    const std::optional<std::uint64_t> last = to.empty() ? std::optional<std::uint64_t>(UINT64_MAX) : number(to);
    if (!first || !last || *last < *first)
        return whole;
    if (*first >= size)
        return unsatisfiable;
    // Example: size 1000 and "bytes=900-1999" give end 999, length 100; "bytes=1000-" was refused
    // above.
    const std::uint64_t end = std::min(*last, size - 1);
    return ByteRange(Kind::Partial, *first, end - *first + 1);
}
