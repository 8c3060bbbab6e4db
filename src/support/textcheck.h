// Whether bytes are text: well-formed UTF-8 (no overlong forms, no
// surrogates, nothing beyond U+10FFFF, no five- or six-byte forms) without
// NUL bytes. Plain ASCII and accented Latin text written as UTF-8 pass;
// Latin-1 bytes and binary data do not.
#pragma once

#include <cstddef>
#include <cstdint>

// The length of the text at the start of `bytes`: `size` when all of them
// are text, else the offset of the first byte that is not.
size_t TextPrefixLength(const uint8_t* bytes, size_t size);
