/*
 * Writes files whole or not at all. WholeFileWriter creates a temporary file with mkstemp in the
 * target's folder and appends to it with positioned writes. On commit it syncs, closes and renames
 * that file over the target, then syncs the folder. Any failing step goes through fail, which runs
 * discard to close and unlink the temporary file and then throws a message built from the caller's
 * pattern and fileErrorReason. commit clears temp_ after the rename, so the destructor's discard
 * then removes nothing.
 */
#include "FileWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

#include "Errors.h"

// Several numbers share one reason (EACCES with EPERM, ENOENT with ENOTDIR). Any number not listed
// gets its value and the system's strerror text, decoded from the local 8-bit encoding.
QString fileErrorReason(int error) {
    switch (error) {
        case ENOSPC:
            return QStringLiteral("недостаточно места на диске.");
        case EDQUOT:
            return QStringLiteral("превышена дисковая квота пользователя.");
        case EFBIG:
            return QStringLiteral("файл слишком велик для этого диска.");
        case EACCES:
        case EPERM:
            return QStringLiteral("нет доступа к файлу или к его папке.");
        case EROFS:
            return QStringLiteral("диск доступен только для чтения.");
        case ENOENT:
        case ENOTDIR:
            return QStringLiteral("папка файла не найдена.");
        case EISDIR:
            return QStringLiteral("это папка, а не файл.");
        case ENAMETOOLONG:
            return QStringLiteral("слишком длинное имя файла.");
        case EIO:
            return QStringLiteral("ошибка ввода-вывода на диске.");
        default:
            return QStringLiteral("системная ошибка %1 (%2).")
                .arg(error)
                .arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

WholeFileWriter::WholeFileWriter(const QString& path, const QString& failure, int mode)
    : path_(path), failure_(failure) {
    // A symbolic link stays a link: its target gets the new contents.
    const QFileInfo info(path);
    // canonicalFilePath is empty for a link whose target does not exist. The link path is then
    // kept, and the rename replaces the link itself with a regular file.
    if (info.isSymLink() && !info.canonicalFilePath().isEmpty()) path_ = info.canonicalFilePath();
    // The mode is read from path_ after the link is resolved, so the target gives the permissions.
    if (mode < 0) mode = replacingMode(path_);
    // The temporary file sits in the target's own folder so that the rename stays on one file
    // system. mkstemp replaces the trailing X's in temp_'s own buffer.
    temp_ = QFile::encodeName(QFileInfo(path_).absolutePath()) + "/.quendral-XXXXXX";
    fd_ = ::mkstemp(temp_.data());
    // errno is saved first because later calls may overwrite it. temp_ is cleared before fail so
    // that discard does not unlink the unfilled pattern, and fd_ is negative, so nothing is
    // closed.
    if (fd_ < 0) {
        const int error = errno;
        temp_.clear();
        fail(error);
    }
    // fchmod is not subject to the umask, so the file gets exactly `mode`. fail throws, so this
    // line is never reached after a failed mkstemp.
    if (::fchmod(fd_, mode_t(mode)) != 0) fail(errno);
}

WholeFileWriter::~WholeFileWriter() {
    discard();
}

// Calling this twice is harmless: fd_ and temp_ are reset after use, so a call from fail followed
// by one from the destructor closes and unlinks only once.
void WholeFileWriter::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.isEmpty()) ::unlink(temp_.constData());
    temp_.clear();
}

// Each call writes at written_, so consecutive calls append. A failed write throws before written_
// advances.
void WholeFileWriter::write(const char* data, qint64 size) {
    if (const int error = writeAllAt(fd_, data, size, written_)) fail(error);
    written_ += size;
}

void WholeFileWriter::commit() {
    // The data reaches the disk before the rename, so after a crash the target holds either the
    // old contents or all of the new ones.
    if (::fsync(fd_) != 0) fail(errno);
    const int fd = fd_;
    // fd_ is reset before close, so a failing close is not followed by a second close in discard.
    fd_ = -1;
    if (::close(fd) != 0) fail(errno);
    // On a failed rename temp_ is still set, so fail unlinks the temporary file and leaves the
    // target untouched.
    if (::rename(temp_.constData(), QFile::encodeName(path_).constData()) != 0) fail(errno);
    temp_.clear();
    // The new name itself reaches the disk with its folder.
    const int dir = ::open(QFile::encodeName(QFileInfo(path_).absolutePath()).constData(),
                           O_RDONLY | O_DIRECTORY);
    // A folder that cannot be opened, or whose sync fails, raises no error: the new contents are
    // already in place.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

void WholeFileWriter::fail(int error) {
    discard();
    raiseError(failure_.arg(QDir::toNativeSeparators(path_), fileErrorReason(error)));
}

int replacingMode(const QString& path) {
    struct stat st;
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the file
    // type.
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) return int(st.st_mode & 07777);
    // The umask can only be read by setting it, so it is set to 0 and restored at once. A umask of
    // 022 gives 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return int(0666 & ~mask);
}

void writeWholeFile(const QString& path, const QByteArray& contents, const QString& failure,
                    int mode) {
    WholeFileWriter file(path, failure, mode);
    file.write(contents);
    file.commit();
}

// pwrite may write fewer bytes than asked, so the pointer, count and offset advance by n each
// time. EINTR is retried. A zero-byte write is returned as EIO so that the loop cannot spin.
int writeAllAt(int fd, const char* data, qint64 size, qint64 offset) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size_t(size), off_t(offset));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return EIO;
        data += n;
        size -= n;
        offset += n;
    }
    return 0;
}

int syncFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0) return errno;
    // Only fsync's result is returned; the result of close is not checked.
    const int result = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return result;
}

bool diskIsFull(const QString& path) {
    struct statvfs vfs;
    // A failing statvfs counts as not full.
    if (::statvfs(QFile::encodeName(path).constData(), &vfs) != 0) return false;
    // Less than one block of the file system, or less than 16 KiB, to a user who is not root.
    return vfs.f_bavail == 0 || quint64(vfs.f_bavail) * vfs.f_frsize < 16384;
}
