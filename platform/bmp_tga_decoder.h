// BMP and TGA through stb_image, compiled for those two formats only.
#pragma once

#include "platform/image_decoder.h"

// Uncompressed and bit-field BMPs of 1 to 32 bits a pixel. A BMP has alpha
// when it carries an alpha channel (an alpha mask, as 32-bit BMPs have) whose
// values differ; one that is 255 throughout or 0 throughout (the unused
// fourth byte of many 32-bit BMPs) counts as none, and the picture is RGB.
const TImageDecoder& BmpImageDecoder();

// True-colour, grey and colour-mapped TGAs, raw or run-length encoded. TGA
// has no signature, so a file is taken as TGA only when its 18-byte header is
// a plausible one and the file holds the pixels it announces. 32-bit TGAs,
// grey with alpha and colour maps of 32-bit entries have alpha.
const TImageDecoder& TgaImageDecoder();
