#pragma once

#include <QString>
#include <QStringList>

// The per-user settings store of the program: the key Software\Quendral with its sub-keys
// ("sections", written with backslashes such as "DB\\Config" or "QueryMatch\\0. {Пациент_Пол}")
// and typed values inside them.
//
// On Linux the store is one UTF-8 text file,
//   $XDG_CONFIG_HOME/Quendral/Quendral.ini   (QStandardPaths::GenericConfigLocation)
// with one [section] per sub-key and one line per value, the kind readable at a glance:
//   FontName="Arial"          string (quoted, with \" \\ \r \n \t escapes)
//   FontSize=int:9            32-bit integer (Booleans are 0 or 1)
//   TestBoxWidth=double:202   8-byte double, written in its shortest exact decimal form
// A value written by hand without quotes or kind is taken as it stands. Reading a value in a
// kind it cannot be converted to gives the caller's default, as a missing value does; a file
// that is truncated, binary or hand-edited never stops the program.
//
// Section and value names compare without regard to letter case, as in the Windows registry.
// All views of one process share one in-memory copy of the file, re-read when the file changed
// on disk. Every write reaches the disk at once (or, inside a RegistryBatch, at its end),
// through a temporary file that replaces the old one only when completely written and synced;
// a write that fails (a full disk) throws UserError naming the file and the cause, leaves the
// file as it was byte for byte, and takes the in-memory copy back to what the file holds.
//
// A damaged store cannot exhaust the program: a line longer than 1 MiB, and every line past
// 8 MiB of lines read, is not read (its value reads as missing) and is kept in the file as it
// stands across writes, until that value is written anew (unreadValues() names them).
class RegistryIni {
public:
    RegistryIni();
    ~RegistryIni();
    RegistryIni(const RegistryIni&) = delete;
    RegistryIni& operator=(const RegistryIni&) = delete;

    // Path of the store file for the current user.
    static QString storePath();

    QString readString(const QString& section, const QString& name, const QString& def) const;
    int readInteger(const QString& section, const QString& name, int def) const;
    bool readBool(const QString& section, const QString& name, bool def) const;
    double readFloat(const QString& section, const QString& name, double def) const;

    void writeString(const QString& section, const QString& name, const QString& value);
    void writeInteger(const QString& section, const QString& name, int value);
    void writeBool(const QString& section, const QString& name, bool value);
    void writeFloat(const QString& section, const QString& name, double value);

    bool valueExists(const QString& section, const QString& name) const;
    bool sectionExists(const QString& section) const;
    // Names of the direct sub-keys of a section, in the order they were created.
    QStringList readSubKeys(const QString& section) const;
    // Names of the values of a section, in file order.
    QStringList readValueNames(const QString& section) const;
    // Removes a section with all its values and sub-keys.
    void eraseSection(const QString& section);
    void deleteValue(const QString& section, const QString& name);

    // The lines of the store that were too long to be read, as "Section\\Name (строка N байт)".
    QStringList unreadValues() const;
};

// Groups the writes of one action (the OK of a window) into one write of the store: from its
// creation to commit() every write changes only the in-memory copy, and commit() writes the
// file once. Destroyed without commit() (an error in the middle), it takes the in-memory copy
// back to the file on disk, which nothing has touched. Groups may nest; the outermost writes.
class RegistryBatch {
public:
    RegistryBatch();
    ~RegistryBatch();
    RegistryBatch(const RegistryBatch&) = delete;
    RegistryBatch& operator=(const RegistryBatch&) = delete;
    // Writes the file if anything changed; throws UserError as a single write does.
    void commit();

private:
    bool open_ = true;
};
