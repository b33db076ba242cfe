#pragma once

#include <cstdint>
#include <string_view>

// The part of a file a Range header asks for. Only one range is served: a
// list of ranges could repeat the same bytes many times over (the answer
// would outgrow the file), so any list is refused as unsatisfiable.
class ByteRange
{
public:
    enum class Kind { Whole, Partial, Unsatisfiable };

    // header: the Range value ("" when absent); size: the file's length.
    static ByteRange parse(std::string_view header, std::uint64_t size);

    Kind kind() const { return m_kind; }
    std::uint64_t first() const { return m_first; }
    std::uint64_t length() const { return m_length; }

private:
    ByteRange(Kind kind, std::uint64_t first, std::uint64_t length);

    Kind m_kind;
    std::uint64_t m_first;
    std::uint64_t m_length;
};
