/* JPEG decoding through libjpeg(-turbo). Kept in C: its errors leave through longjmp. */
#include "engine/image/jpeg_decode.h"

#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <jpeglib.h>

/* mgr has to stay the first member: pemo_jpeg_fail() casts the pointer to it back to the whole
   struct. */
struct pemo_jpeg_error {
    struct jpeg_error_mgr mgr;
    jmp_buf escape;
};

/* Replaces libjpeg's default handler, which ends the process. error_exit must not return, hence
   the jump. */
static void pemo_jpeg_fail(j_common_ptr cinfo) {
    struct pemo_jpeg_error* err = (struct pemo_jpeg_error*)cinfo->err;
    longjmp(err->escape, 1);
}

static void pemo_jpeg_quiet(j_common_ptr cinfo, int level) {
    (void)cinfo;
    (void)level;
}

int pemo_decode_jpeg(const unsigned char* data, size_t size, int max_side, unsigned char** out_rgba, int* out_w,
                     int* out_h) {
    struct jpeg_decompress_struct cinfo;
    struct pemo_jpeg_error err;
    /* volatile because it changes between setjmp and longjmp; otherwise its value in the error
       branch would be indeterminate. */
    unsigned char* volatile rgba = NULL;
    *out_rgba = NULL;
    if (!data || size == 0 || size > (size_t)0x7fffffff) return 0;
    /* Zeroed so that the error branch can destroy the object even if creating it fails. */
    memset(&cinfo, 0, sizeof cinfo);
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = pemo_jpeg_fail;
    err.mgr.emit_message = pemo_jpeg_quiet;
    /* Set before the first libjpeg call that can fail. A longjmp comes back here with 1, and
       free() accepts a still null rgba. */
    if (setjmp(err.escape)) {
        jpeg_destroy_decompress(&cinfo);
        free(rgba);
        return 0;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, (unsigned long)size);
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK || cinfo.image_width == 0 || cinfo.image_height == 0 ||
        cinfo.image_width > (unsigned)max_side || cinfo.image_height > (unsigned)max_side) {
        jpeg_destroy_decompress(&cinfo);
        return 0;
    }
    /* A libjpeg-turbo extension: it writes four bytes a pixel with alpha 255. */
    cinfo.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    const size_t w = cinfo.output_width, h = cinfo.output_height;
    if (cinfo.output_components != 4 || w == 0 || h == 0 || w > (size_t)max_side || h > (size_t)max_side) {
        jpeg_destroy_decompress(&cinfo);
        return 0;
    }
    rgba = (unsigned char*)malloc(w * h * 4);
    if (!rgba) {
        jpeg_destroy_decompress(&cinfo);
        return 0;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        /* Rows are decoded straight into place: at width 100, row 3 starts at byte 1200. The read
           moves output_scanline on. */
        JSAMPROW row = rgba + (size_t)cinfo.output_scanline * w * 4;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    *out_rgba = rgba;
    *out_w = (int)w;
    *out_h = (int)h;
    return 1;
}
