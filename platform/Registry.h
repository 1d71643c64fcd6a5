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
// on disk. Every write reaches the disk at once, through a temporary file that replaces the old
// one only when completely written; a write that fails throws UserError with the system's
// message and leaves the file as it was.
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
};
