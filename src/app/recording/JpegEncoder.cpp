/*
 * Compresses one frame per call into a byte vector that is reused, with a fresh libjpeg state each
 * time. Failures inside libjpeg come back through a long jump and end as false with the library's
 * message in error().
 */
#include "JpegEncoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace {

// libjpeg reports a failure by calling error_exit, which must not return:
// it jumps back to encode().
struct ErrorManager
{
    // Must stay the first member: leave() gets a pointer to it and casts that to the whole struct.
    jpeg_error_mgr manager;
    std::jmp_buf back;
    char message[JMSG_LENGTH_MAX];
};

void leave(j_common_ptr info)
{
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->back, 1);
}

// Replaces libjpeg's own handler, which would print warnings to stderr.
void quiet(j_common_ptr, int) {}

} // namespace

JpegEncoder::JpegEncoder(int quality) : quality_(quality) {}

bool JpegEncoder::encode(const cv::Mat& frame)
{
    error_.clear();
    if (frame.empty() || frame.type() != CV_8UC3) {
        error_ = QStringLiteral("not an 8-bit three-channel frame");
        return false;
    }
    jpeg_compress_struct info{};
    ErrorManager errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = leave;
    errors.manager.emit_message = quiet;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Nothing below that the jump skips needs destroying but info and buffer.
    if (setjmp(errors.back) != 0) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        error_ = QString::fromLocal8Bit(errors.message);
        return false;
    }
    // Creation can fail too, so it comes after the jump target is set.
    jpeg_create_compress(&info);
    // With a null buffer libjpeg allocates one itself, which the caller has to free.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(frame.cols);
    info.image_height = static_cast<JDIMENSION>(frame.rows);
    info.input_components = 3;
    // Set before jpeg_set_defaults, which derives its settings from the input colour space.
    info.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality_, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // Asking for each row's address also handles frames whose rows have padding between them.
        JSAMPROW row = const_cast<JSAMPROW>(frame.ptr<uchar>(static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    picture_.assign(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return true;
}
