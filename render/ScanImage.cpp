/*
 * Reads and writes scan JPEGs by calling libjpeg directly, with libjpeg's fatal errors and the
 * warnings that mean damaged data both turned into a longjmp back to decode or encode. Each of
 * those functions works on one state struct (Decoding, Encoding) that holds the FILE, the error
 * manager, the codec struct and the pixels, so nothing needed after the jump lives in the frame
 * that called setjmp. loadScanJpeg and saveScanJpeg open and close the file, run the codec and
 * turn a failure into a message: the system's for open and close, libjpeg's for the rest. Writing
 * goes to a ".part" file that replaces the target only once it is fully written and closed.
 */
#include "ScanImage.h"

#include <QFile>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

// jpeglib.h needs FILE and size_t declared first.
#include <jerror.h>
#include <jpeglib.h>

namespace {

// libjpeg reports errors through this manager. error_exit jumps back to the decoding function
// instead of ending the process; the message is kept for the caller.
struct ErrorManager {
    // pub must stay the first member, because errorExit casts libjpeg's jpeg_error_mgr pointer
    // back to the whole ErrorManager.
    jpeg_error_mgr pub;
    // Set by setjmp in decode or encode before any libjpeg call that can fail; errorExit jumps to
    // it.
    std::jmp_buf jump;
    // The formatted libjpeg message of the last failure, which installErrorManager clears to an
    // empty string.
    char message[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's error_exit. It formats the message into ErrorManager::message and then
// longjmps, so it never returns to libjpeg.
void errorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings that mean the picture is damaged or incomplete: libjpeg would fill the rest with
// grey and go on, which for a blank is a wrong picture, so they count as errors.
bool damagedData(int code) {
    switch (code) {
        case JWRN_BOGUS_PROGRESSION:
        case JWRN_EXTRANEOUS_DATA:
        case JWRN_HIT_MARKER:
        case JWRN_HUFF_BAD_CODE:
        case JWRN_JPEG_EOF:
        case JWRN_MUST_RESYNC:
        case JWRN_NOT_SEQUENTIAL:
            return true;
        default:
            return false;
    }
}

// Replaces emit_message. Negative levels are warnings: those listed in damagedData escalate to
// errorExit, and the others are only counted, never printed.
void emitMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return;  // trace messages
    if (damagedData(cinfo->err->msg_code)) errorExit(cinfo);
    cinfo->err->num_warnings++;
}

// jpeg_std_error fills in the defaults first, then the two hooks are swapped in. It runs before
// jpeg_create_*, so errors raised during creation already jump.
void installErrorManager(ErrorManager* err) {
    jpeg_std_error(&err->pub);
    err->pub.error_exit = errorExit;
    err->pub.emit_message = emitMessage;
    err->message[0] = '\0';
}

QString libjpegMessage(const ErrorManager& err) {
    return QString::fromLatin1(err.message);
}

// Everything the decoder touches lives here, not in locals of the function that calls setjmp,
// so that nothing is lost or left undestroyed when libjpeg jumps back.
struct Decoding {
    FILE* file = nullptr;
    ErrorManager err;
    jpeg_decompress_struct cinfo;
    QImage image;
    std::vector<JSAMPLE> cmykRow;
};

// Turns one row of CMYK samples into RGB32. With an Adobe marker the samples are used as stored;
// otherwise each is complemented first. Each colour is then scaled by k/255: c = 255 with k = 128
// gives 255 * 128 / 255 = 128. The product peaks at 65025, well inside int.
void cmykToRgb32(const JSAMPLE* cmyk, QRgb* out, int width, bool inverted) {
    for (int x = 0; x < width; ++x, cmyk += 4) {
        int c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        out[x] = qRgb(c * k / 255, m * k / 255, y * k / 255);
    }
}

// Decodes d->file, which the caller has opened, into d->image as Format_RGB32. Any libjpeg error
// or damaged-data warning lands in the setjmp branch, which destroys the codec and leaves the
// image null. On success the codec is destroyed too, so no libjpeg state outlives the call.
bool decode(Decoding* d) {
    jpeg_decompress_struct* cinfo = &d->cinfo;
    cinfo->err = &d->err.pub;
    installErrorManager(&d->err);
    if (setjmp(d->err.jump)) {
        jpeg_destroy_decompress(cinfo);
        d->image = QImage();
        return false;
    }
    jpeg_create_decompress(cinfo);
    jpeg_stdio_src(cinfo, d->file);
    jpeg_read_header(cinfo, TRUE);
    // Checked right after the header, before jpeg_start_decompress and the QImage allocation, so
    // an oversized claim costs no pixel memory; ERREXIT1 goes through errorExit.
    if (cinfo->image_width > JDIMENSION(kMaxScanSidePx) ||
        cinfo->image_height > JDIMENSION(kMaxScanSidePx))
        ERREXIT1(cinfo, JERR_IMAGE_TOO_BIG, unsigned(kMaxScanSidePx));

    // YCCK is requested as CMYK too and is converted by cmykToRgb32. Every other colour space is
    // written by libjpeg straight into the image rows.
    const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    if (cmyk) {
        cinfo->out_color_space = JCS_CMYK;
    } else {
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        cinfo->out_color_space = JCS_EXT_BGRX;  // the memory order of QImage::Format_RGB32
#else
        cinfo->out_color_space = JCS_EXT_XRGB;
#endif
    }
    jpeg_start_decompress(cinfo);
    const int width = int(cinfo->output_width);
    const int height = int(cinfo->output_height);
    // Memory already at hand is used again: fresh memory costs a page fault per page.
    if (d->image.size() != QSize(width, height) || d->image.format() != QImage::Format_RGB32)
        d->image = QImage(width, height, QImage::Format_RGB32);
    // A failed allocation yields a null QImage. It is turned into a libjpeg error so that cleanup
    // takes the single setjmp path.
    if (d->image.isNull()) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
    // One row of four samples per pixel, kept in d so it is freed even after a jump.
    if (cmyk) d->cmykRow.resize(size_t(width) * 4);

    // jpeg_read_scanlines may deliver fewer rows than asked. The loop rereads output_scanline each
    // time, so a short read is simply continued.
    while (cinfo->output_scanline < cinfo->output_height) {
        const int y = int(cinfo->output_scanline);
        if (cmyk) {
            JSAMPROW row = d->cmykRow.data();
            jpeg_read_scanlines(cinfo, &row, 1);
            cmykToRgb32(row, reinterpret_cast<QRgb*>(d->image.scanLine(y)), width,
                        cinfo->saw_Adobe_marker);
        } else {
            // Up to 16 image rows are read per call, with the last batch clipped: height 100 at y
            // = 96 gives n = 4.
            JSAMPROW rows[16];
            const int n = qMin(16, height - y);
            for (int i = 0; i < n; ++i) rows[i] = d->image.scanLine(y + i);
            jpeg_read_scanlines(cinfo, rows, JDIMENSION(n));
        }
    }
    jpeg_finish_decompress(cinfo);
    jpeg_destroy_decompress(cinfo);
    return true;
}

// State of one encode, kept outside the setjmp frame as in Decoding. rgb must be Format_RGB888,
// three bytes per pixel, as input_components and JCS_RGB declare.
struct Encoding {
    FILE* file = nullptr;
    ErrorManager err;
    jpeg_compress_struct cinfo;
    QImage rgb;
    int quality = 90;
    int dpi = 300;
};

bool encode(Encoding* e) {
    jpeg_compress_struct* cinfo = &e->cinfo;
    cinfo->err = &e->err.pub;
    installErrorManager(&e->err);
    if (setjmp(e->err.jump)) {
        jpeg_destroy_compress(cinfo);
        return false;
    }
    jpeg_create_compress(cinfo);
    jpeg_stdio_dest(cinfo, e->file);
    cinfo->image_width = JDIMENSION(e->rgb.width());
    cinfo->image_height = JDIMENSION(e->rgb.height());
    cinfo->input_components = 3;
    cinfo->in_color_space = JCS_RGB;
    jpeg_set_defaults(cinfo);
    // Quality outside 1..100 is clamped; TRUE keeps the quantisation tables baseline-compatible.
    jpeg_set_quality(cinfo, qBound(1, e->quality, 100), TRUE);
    cinfo->density_unit = 1;  // dots per inch
    // Clamped to the UINT16 range of the JFIF density field, so 0 or a negative dpi becomes 1.
    cinfo->X_density = UINT16(qBound(1, e->dpi, 65535));
    cinfo->Y_density = cinfo->X_density;
    jpeg_start_compress(cinfo, TRUE);
    while (cinfo->next_scanline < cinfo->image_height) {
        // The cast only satisfies libjpeg's non-const row type; rows are read straight from the
        // image without a copy.
        JSAMPROW row = const_cast<JSAMPROW>(e->rgb.constScanLine(int(cinfo->next_scanline)));
        jpeg_write_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_compress(cinfo);
    jpeg_destroy_compress(cinfo);
    return true;
}

QString systemMessage(const QString& path, int code) {
    return QStringLiteral("Не удается открыть файл \"%1\": %2")
        .arg(path, QString::fromLocal8Bit(std::strerror(code)));
}

}  // namespace

// Starts from a null image, so fresh pixel memory is always taken.
QImage loadScanJpeg(const QString& path, QString* error) {
    QImage image;
    loadScanJpeg(path, &image, error);
    return image;
}

// The caller's image is moved into the decoder so its pixel memory can be reused, and *image stays
// null unless decoding succeeds.
bool loadScanJpeg(const QString& path, QImage* image, QString* error) {
    Decoding d;
    d.image = std::move(*image);
    *image = QImage();
    d.file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!d.file) {
        if (error) *error = systemMessage(path, errno);
        return false;
    }
    const bool ok = decode(&d);
    // Closed whatever the outcome; decode has already destroyed the codec on both paths.
    std::fclose(d.file);
    if (!ok) {
        if (error) *error = libjpegMessage(d.err);
        return false;
    }
    *image = std::move(d.image);
    return true;
}

// The image is encoded into path + ".part". Only after encode and fclose both succeed is the old
// file removed and the part renamed over it, so a failed encode or close leaves any file already
// at path untouched.
bool saveScanJpeg(const QImage& image, const QString& path, int quality, int dpi, QString* error) {
    if (image.isNull()) {
        if (error) *error = QStringLiteral("Нет изображения для записи в \"%1\"").arg(path);
        return false;
    }
    Encoding e;
    e.rgb = image.convertToFormat(QImage::Format_RGB888);
    e.quality = quality;
    e.dpi = dpi;
    const QString part = path + QStringLiteral(".part");
    e.file = std::fopen(QFile::encodeName(part).constData(), "wb");
    if (!e.file) {
        if (error) *error = systemMessage(part, errno);
        return false;
    }
    const bool ok = encode(&e);
    const bool closed = std::fclose(e.file) == 0;
    if (!ok || !closed) {
        // When encoding succeeded but fclose failed, errno comes from fclose, where buffered data
        // is flushed.
        if (error) *error = ok ? systemMessage(part, errno) : libjpegMessage(e.err);
        QFile::remove(part);
        return false;
    }
    QFile::remove(path);
    if (!QFile::rename(part, path)) {
        if (error) *error = QStringLiteral("Не удается записать файл \"%1\"").arg(path);
        QFile::remove(part);
        return false;
    }
    return true;
}
