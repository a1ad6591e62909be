#pragma once
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Decodes a JPEG held in memory into RGBA8 rows top to bottom (malloc'd, the caller frees
   it). 0 when the data is no JPEG, is damaged, or is wider or taller than max_side. */
int pemo_decode_jpeg(const unsigned char* data, size_t size, int max_side, unsigned char** out_rgba, int* out_w,
                     int* out_h);

#ifdef __cplusplus
}
#endif
