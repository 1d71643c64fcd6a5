#pragma once

#include <QImage>
#include <QString>

// The scan of an empty blank as a JPEG file, read and written with libjpeg called directly. A
// file that libjpeg cannot read, or reads only in part, is refused with libjpeg's own message.

// The largest width or height of a scan that is read: an A4 sheet at about 970 dpi. A header
// that claims more is refused before any pixel memory is taken.
constexpr int kMaxScanSidePx = 8000;

// Reads a JPEG file into an RGB32 image. On failure the image is null and *error holds the
// reason: the system's message when the file cannot be opened, otherwise libjpeg's message
// (corrupt and truncated data included).
QImage loadScanJpeg(const QString& path, QString* error);
// The same into *image, whose pixel memory is used again when it already has the scan's size
// (the preview reads the same scan at every showing). False on failure, *image then null.
bool loadScanJpeg(const QString& path, QImage* image, QString* error);

// Writes an image as a baseline JPEG with the given quality (1..100) and resolution in dots per
// inch. False with *error set when the file cannot be written.
bool saveScanJpeg(const QImage& image, const QString& path, int quality, int dpi, QString* error);
