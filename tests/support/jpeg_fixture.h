// Encodes small JPEG files in memory for tests of the JPEG readers (libjpeg's compressor).
#pragma once

#include <cstdint>
#include <cstdio> // jpeglib.h needs FILE
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

// w x h samples of the given colour space (JCS_GRAYSCALE 1, JCS_RGB or JCS_YCbCr 3, JCS_CMYK
// 4 bytes a pixel, rows top down) as a JPEG file image at quality 100. sampling 2
// subsamples the chroma of a three-component picture 2 x 2; 1 keeps it whole.
inline std::vector<uint8_t> jpeg_encode(int w, int h, J_COLOR_SPACE space, const std::vector<uint8_t> &samples,
                                        int sampling = 1)
{
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char *out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = w;
    c.image_height = h;
    c.in_color_space = space;
    c.input_components = space == JCS_GRAYSCALE ? 1 : space == JCS_CMYK ? 4 : 3;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 100, TRUE);
    if (c.num_components == 3) {
        c.comp_info[0].h_samp_factor = c.comp_info[0].v_samp_factor = sampling;
        c.comp_info[1].h_samp_factor = c.comp_info[1].v_samp_factor = 1;
        c.comp_info[2].h_samp_factor = c.comp_info[2].v_samp_factor = 1;
    }
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<uint8_t *>(samples.data()) + c.next_scanline * w * c.input_components;
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::vector<uint8_t> file(out, out + size);
    std::free(out);
    return file;
}

// Samples of a flat colour picture for jpeg_encode with JCS_RGB.
inline std::vector<uint8_t> jpeg_flat_rgb(int w, int h, uint8_t r, uint8_t g, uint8_t b)
{
    std::vector<uint8_t> s;
    for (int k = 0; k < w * h; ++k)
        s.insert(s.end(), {r, g, b});
    return s;
}
