#pragma once

#include <QByteArray>
#include <QString>

// Writing a file whole or not at all. The new contents go to a temporary file beside the
// target, written without buffering so that every failed write is seen where it happens, synced
// to the disk, and only then renamed over the target. A write that cannot complete (a full disk,
// a quota, an input/output error) removes its temporary file, leaves the previous file byte for
// byte, and throws UserError.
//
// `failure` is the message of that error with %1 for the file (in native separators) and %2 for
// the reason, such as "Не удалось сохранить файл \"%1\":\n%2".

// The reason for a system error number met on a file, in Russian, ending with a full stop:
// "недостаточно места на диске." for ENOSPC.
QString fileErrorReason(int error);

class WholeFileWriter {
public:
    // Creates the temporary file. `mode` gives the permissions of the new file; -1 keeps those
    // of the file being replaced (for a new file: read and write for all, less the umask).
    WholeFileWriter(const QString& path, const QString& failure, int mode = -1);
    // Not committed: the temporary file is removed and the target left as it was.
    ~WholeFileWriter();
    WholeFileWriter(const WholeFileWriter&) = delete;
    WholeFileWriter& operator=(const WholeFileWriter&) = delete;

    void write(const char* data, qint64 size);
    void write(const QByteArray& bytes) { write(bytes.constData(), bytes.size()); }
    // Bytes written so far.
    qint64 position() const { return written_; }
    // Syncs, closes and renames the temporary file over the target.
    void commit();
    // Removes the temporary file and throws with the reason for the error number.
    [[noreturn]] void fail(int error);

private:
    void discard();

    QString path_;  // the target, symbolic links resolved
    QString failure_;
    QByteArray temp_;  // the temporary file, encoded
    int fd_ = -1;
    qint64 written_ = 0;
};

// The permissions a new version of the file gets: those of the file it replaces, or for a new
// file read and write for all, less the umask.
int replacingMode(const QString& path);

// Writes the whole of `contents` to `path` (see WholeFileWriter).
void writeWholeFile(const QString& path, const QByteArray& contents, const QString& failure,
                    int mode = -1);

// Writes all `size` bytes to the descriptor at `offset`; 0, or the system's error number.
int writeAllAt(int fd, const char* data, qint64 size, qint64 offset);

// Syncs a file already written by someone else (a PDF drawn by the printing library) to the
// disk; 0, or the system's error number.
int syncFile(const QString& path);

// True when the file system holding `path` has no room left for a new block.
bool diskIsFull(const QString& path);
