// Size-prefixed blocks on a stream: a signed 32-bit little-endian length L,
// then the L data bytes; no tag, filler or checksum, blocks follow one
// another directly. The timetable base stream relies on this layout.
//
// Neither operation raises on a short read or write: they answer false.
#pragma once

#include "runtime/Stream.h"

#include <cstdint>

class TOLStream {
public:
    TOLStream() = delete;

    // Writes L = taille, then the bytes. True when the whole block was
    // written (a short write leaves a partial block in the stream).
    static bool EcrireBloc(Stream& flux, const void* tampon, int32_t taille);
    // Reads one block into tampon (taille bytes available). True when the
    // stored length equals taille and every byte came. A block of another
    // length is still consumed whole when it can be read (the smaller of
    // both lengths is copied, the rest of a longer block skipped, the rest
    // of the buffer left untouched), so the next block starts in its place;
    // the answer is then false. A stream ending inside the length, or a
    // negative stored length, gives false.
    static bool LireBloc(Stream& flux, void* tampon, int32_t taille);
};
