#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>

// The one function a fuzz target runs per input. libFuzzer calls it through
// FuzzMain.cpp; the ordinary test build replays the kept inputs through it
// with FuzzReplay.cpp, so a crash found once stays fixed.
void fuzzOne(const std::uint8_t *data, std::size_t size);

namespace Fuzz {

// The input after its first byte, which the targets read as the choice of
// decoder.
inline QByteArray rest(const std::uint8_t *data, std::size_t size)
{
    return size > 1 ? QByteArray(reinterpret_cast<const char *>(data) + 1, static_cast<qsizetype>(size - 1))
                    : QByteArray();
}

// Quiets Qt's messages: decoders warn about bad input, and writing millions
// of warnings would be most of the run.
void quietMessages();

} // namespace Fuzz
