/*
 * Checks that a save is all or nothing. A child process killed with SIGKILL at a random moment
 * while saving a certificate or the settings store must leave one complete version. Each writer
 * run on a disk that has been filled to the last byte must leave every file there byte-identical,
 * add no file, and report a disk-full message that names the file. FullDisk mounts a small tmpfs
 * on a temporary folder and fills it, and filesUnder snapshots that folder before and after the
 * write. killWhileSaving runs the kill rounds and hands each round to a check callback.
 */
#include <sys/mount.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringEncoder>
#include <QTest>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "Certificate.h"
#include "CertificateFile.h"
#include "Errors.h"
#include "PrintSettings.h"
#include "RegisterModel.h"
#include "Registry.h"
#include "TestMain.h"

namespace {

// A file that cannot be opened reads as empty, so a missing file matches only an empty expected
// version.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& data) {
    // Missing parent folders are created first. A failed QVERIFY or QCOMPARE here returns only
    // from this helper, and QTest records the failure for the calling test.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(data), data.size());
}

// Every file under the folder (hidden ones too) with its bytes.
QMap<QString, QByteArray> filesUnder(const QString& folder) {
    // The map is keyed by full path, so a file that is added, removed or changed under the folder
    // makes two snapshots differ.
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The filler file is stored with empty contents, so only its presence counts in a
        // comparison.
        files.insert(path, QFileInfo(path).fileName() == "fill" ? QByteArray() : readFile(path));
    }
    return files;
}

// A small file system of the test's own, mounted on a folder of its own and then filled to the
// last byte.
class FullDisk {
public:
    // Empty when mounted; else why not.
    QString mount() {
        // Mounting needs the right to mount. The 1 MiB size keeps the disk small enough to fill,
        // and mode=0777 lets any user write there.
        if (::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", 0,
                    "size=1m,mode=0777") != 0)
            return QStringLiteral(
                       "cannot mount a small file system here (%1): run as root "
                       "with the right to mount")
                .arg(QString::fromLocal8Bit(std::strerror(errno)));
        // Only a successful mount is undone in the destructor.
        mounted_ = true;
        return QString();
    }
    ~FullDisk() {
        // MNT_DETACH unmounts lazily, so files still open under the folder do not block the
        // unmount.
        if (mounted_) ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
    }
    QString path(const QString& name) const { return QDir(dir_.path()).filePath(name); }
    QString folder() const { return dir_.path(); }
    // Takes every free byte.
    void fill() {
        // The file is unbuffered so each write reaches the file system at once, and a short write
        // shows exactly where the space runs out.
        QFile f(path("fill"));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'f');
        // Whole 4096-byte blocks are written until one comes out short, then single bytes take
        // whatever partial space remains.
        while (f.write(block) == block.size()) {
        }
        while (f.write("f", 1) == 1) {
        }
        // This proves the disk is really full before the writer under test runs.
        QVERIFY(f.write(block) != block.size());
    }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
};

const QString kDiskFull = QStringLiteral("недостаточно места на диске");

}  // namespace

class TestSaveKill : public QObject {
    Q_OBJECT

    // Kills a child saving two versions of a file in a loop at random moments; after each kill
    // `check` must find one whole version.
    void killWhileSaving(const QStringList& args, const std::function<void(int)>& check) {
        // Each of the 25 rounds starts a fresh child process.
        for (int round = 0; round < 25; ++round) {
            QProcess child;
            child.start(QCoreApplication::applicationDirPath() + QStringLiteral("/savekill_child"),
                        args);
            // The child prints "ready" once its save loop runs, and the kill delay is timed from
            // that line.
            QVERIFY(child.waitForReadyRead(30000));
            QCOMPARE(child.readLine().trimmed(), QByteArray("ready"));
            // bounded(40) gives 0 to 39, so the sleep is 1 to 40 ms, which lands the kill at
            // different points of a save.
            QTest::qSleep(1 + QRandomGenerator::global()->bounded(40));
            ::kill(pid_t(child.processId()), SIGKILL);
            QVERIFY(child.waitForFinished(30000));
            // A SIGKILL must show as a crash; a normal exit would mean the child ended before it
            // was killed.
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);
            check(round);
            // The loop stops at the first failing round so the report names that round.
            if (QTest::currentTestFailed()) return;
        }
    }

private slots:
    // A process killed in the middle of saving never leaves a half-written certificate: the
    // file holds one of the two complete versions.
    void aKilledSaveLeavesAWholeFile() {
        // The two versions differ in length (30000 against 60000 characters in one field, plus a
        // second 60000-character field). A file cut short, or one mixing parts of both, therefore
        // matches neither.
        Certificate forms[2];
        forms[0].setText(QStringLiteral("edPatientSurName"), QString(30000, QChar(0x0410)));
        forms[1].setText(QStringLiteral("edPatientSurName"), QString(60000, QChar(0x0411)));
        forms[1].setText(QStringLiteral("edCarePatient_1_Name"), QString(60000, QChar('X')));
        const QByteArray versions[2] = {certificateFileContents(forms[0]),
                                        certificateFileContents(forms[1])};
        const QString path = QDir(testTempDir()).filePath(QStringLiteral("killed.txt"));
        killWhileSaving({QStringLiteral("certificate"), path}, [&](int round) {
            const QByteArray data = readFile(path);
            // The report gives the round and the size found. For example, a size lying between the
            // two versions' sizes points to a partial write.
            QVERIFY2(data == versions[0] || data == versions[1],
                     qPrintable(QStringLiteral("round %1: %2 bytes").arg(round).arg(data.size())));
        });
    }

    // One press of OK in the settings window is one write of the store: a kill in the middle
    // leaves all the values of one press, never some of each.
    void aKilledSettingsSaveLeavesOnePress() {
        // The test starts from an empty store so that no value left by earlier tests can pass for
        // a press.
        clearSettingsStore();
        killWhileSaving({QStringLiteral("settings")}, [&](int round) {
            RegistryIni reg;
            const QString p = QStringLiteral("PrinterSettings");
            const QString o = QStringLiteral("MedOrgSettings");
            // Each setting is read as a base value plus the press number, 0 or 1. LeftMargin minus
            // its base of 1 gives the press, so a margin of 2 means press 1. A missing value reads
            // as -1, gives -2 and fails the check.
            const int v = int(reg.readFloat(p, "PrintArea_LeftMargin", -1)) - 1;
            QVERIFY2(v == 0 || v == 1, qPrintable(QString::number(round)));
            // Every other value is mapped the same way to 0 or 1. Numbers have their base
            // subtracted, the two texts become whether they equal the press-1 text, and FillType
            // is counted down from 2. Values mixed from both presses would give a list holding
            // both 0 and 1.
            const QStringList values = {
                QString::number(reg.readFloat(p, "PrintArea_TopMargin", -1) - 3),
                QString::number(reg.readFloat(p, "TestBoxHeight", -1) - 280),
                QString::number(reg.readFloat(p, "TestBoxWidth", -1) - 200),
                QString::number(reg.readFloat(p, "mmCellWidth", -1) - 4),
                QString::number(reg.readFloat(p, "mmCellHeight", -1) - 5),
                QString::number(reg.readInteger(p, "PrintGrid", -1)),
                QString::number(reg.readInteger(p, "NoMarksPrint", -1)),
                QString::number(reg.readString(o, "MedOrgName", {}) ==
                                QStringLiteral("ГБУЗ БОЛЬНИЦА")),
                QString::number(reg.readString(o, "CardPrefix", {}) == QStringLiteral("Б")),
                QString::number(reg.readInteger("DB\\Config", "SaveType", -1)),
                QString::number(2 - reg.readInteger("DB\\Config", "FillType", -1))};
            // Every mapped value must equal the press read from LeftMargin.
            QCOMPARE(values, QStringList(values.size(), QString::number(v)));
        });
        // The store is left empty for later tests.
        clearSettingsStore();
    }

    // On a full disk every file the program writes stays as it was, byte for byte, with no
    // temporary file left beside it, and the message says that the disk is full and names the
    // file.
    void aFullDiskLeavesEveryFileAsItWas_data() {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QString>("file");  // on the full disk; empty: a new file
        // Rows that name a file seed it on the disk before filling. Rows with an empty name check
        // that no partial new file appears.
        QTest::newRow("certificate over a file") << "certificate"
                                                 << "old.txt";
        QTest::newRow("new certificate") << "certificate"
                                         << "";
        QTest::newRow("settings store") << "settings"
                                        << "Quendral/Quendral.ini";
        QTest::newRow("batch PDF over a file") << "pdf"
                                               << "old.pdf";
        QTest::newRow("new batch PDF") << "pdf"
                                       << "";
        // The spool row writes no target. It reads query results while SQLite's temporary files
        // point at the full disk.
        QTest::newRow("register spool") << "spool"
                                        << "";
    }
    void aFullDiskLeavesEveryFileAsItWas() {
        QFETCH(QString, writer);
        QFETCH(QString, file);
        FullDisk disk;
        // The test is skipped, not failed, where it cannot mount.
        if (const QString why = disk.mount(); !why.isEmpty()) QSKIP(qPrintable(why));
        const QString connection = QStringLiteral("Driver=QSQLITE;Database=/srv/реестр.sqlite");
        const QString target = disk.path(
            file.isEmpty() ? QStringLiteral("new.%1").arg(writer == "pdf" ? "pdf" : "txt") : file);
        // The old value is kept so the settings row can restore the config folder afterwards.
        const QByteArray home = qgetenv("XDG_CONFIG_HOME");
        if (writer == "settings") {
            // This points the settings store into the small disk. The ini file is seeded there
            // before the disk is filled.
            qputenv("XDG_CONFIG_HOME", QFile::encodeName(disk.folder()));
            RegistryIni reg;
            reg.writeString("DB\\Config", "ConnectionString", connection);
            reg.writeString("MedOrgSettings", "MedOrgName", QStringLiteral("ГБУЗ"));
        } else if (!file.isEmpty()) {
            // The old content is written before fill(), so it is part of the snapshot that the
            // write must leave alone.
            writeFile(target, writer == "pdf" ? QByteArray("%PDF-1.4 old\n%%EOF\n")
                                              : QByteArray("edPatientSurName:OLD\r\n"));
        }
        disk.fill();
        // The snapshot is taken after filling, so it covers the filler and any seeded file.
        const QMap<QString, QByteArray> before = filesUnder(disk.folder());

        QString message;
        // This is the path the message must name; the spool row replaces it with the disk folder.
        QString named = target;
        Certificate form;
        form.setText(QStringLiteral("edPatientSurName"), QStringLiteral("НОВЫЙ"));
        try {
            if (writer == "certificate") {
                SaveQuendral(target, form);
            } else if (writer == "settings") {
                SettingsWindowValues values;
                values.TestBoxHeight = 289;
                values.TestBoxWidth = 202;
                values.MedOrgName = QStringLiteral("ГБУЗ НОВАЯ");
                SaveSettings(values);
            } else if (writer == "pdf") {
                // The input certificate lives in the ordinary temp folder; only the output target
                // is on the full disk.
                const QString certificate = QDir(testTempDir()).filePath("full-disk.txt");
                QStringEncoder cp1251("windows-1251");
                writeFile(certificate, cp1251.encode(QStringLiteral(
                                           "edPatientSurName:ПЕТРОВ\r\nedHistoryNumber:А1\r\n")));
                QProcess tool;
                tool.start(QCoreApplication::applicationDirPath() + "/quendral-print",
                           {certificate, "--force", "-o", target});
                QVERIFY(tool.waitForFinished(120000));
                // The test requires exit code 2 from the tool when the write fails, and the tool's
                // stderr text becomes the message checked below.
                QCOMPARE(tool.exitCode(), 2);
                message = QString::fromLocal8Bit(tool.readAllStandardError());
            } else {
                // SQLite on Unix takes TMPDIR for its temporary files, so any such file made while
                // reading lands on the full disk.
                qputenv("TMPDIR", QFile::encodeName(disk.folder()));
                QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "spool");
                db.setDatabaseName(QDir(testTempDir()).filePath("spool.sqlite"));
                QVERIFY(db.open());
                QSqlQuery q(db);
                q.exec("DROP TABLE IF EXISTS t");
                QVERIFY(q.exec("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT)"));
                // The 3000 rows go in as one transaction into a database that lives in the
                // ordinary temp folder.
                db.transaction();
                for (int i = 0; i < 3000; ++i)
                    q.exec(QStringLiteral("INSERT INTO t VALUES (%1, 'ROW %1')").arg(i));
                db.commit();
                {
                    // The scope ensures the model is destroyed before the connection is closed and
                    // removed.
                    RegisterModel model(db);
                    QSignalSpy failed(&model, &RegisterModel::readingFailed);
                    const bool opened = model.open("SELECT id, name FROM t ORDER BY id");
                    const int last = opened ? model.fetchAll() : -1;
                    // Rows come whole or not at all; a failure is said.
                    for (int row = 0; row <= last; row += 97)
                        QCOMPARE(model.data(model.index(row, 1)).toString(),
                                 QStringLiteral("ROW %1").arg(row));
                    // The message comes from the first readingFailed signal if one was emitted,
                    // otherwise from model.error().
                    message = failed.isEmpty() ? model.error() : failed.first().first().toString();
                    // A last index below 2999 shows that the full disk stopped the reading before
                    // all 3000 rows.
                    QVERIFY2(last < 2999, "all rows read on a full disk");
                }
                db.close();
                // The last handle is released so that removeDatabase finds the connection unused.
                db = QSqlDatabase();
                QSqlDatabase::removeDatabase("spool");
                qunsetenv("TMPDIR");
                // No single file is written in this row, so the message must name the folder
                // instead.
                named = disk.folder();
            }
        } catch (const UserError& e) {
            // Writers that throw UserError report through its message.
            message = e.message();
        }
        if (writer == "settings") {
            // The store in memory is the store on disk: the connection is kept.
            RegistryIni reg;
            // Re-reading the store must still give the values seeded before the fill, not the new
            // press.
            QCOMPARE(reg.readString("DB\\Config", "ConnectionString", {}), connection);
            QCOMPARE(reg.readString("MedOrgSettings", "MedOrgName", {}), QStringLiteral("ГБУЗ"));
            // This restores the config folder saved at the start.
            qputenv("XDG_CONFIG_HOME", home);
        }
        QVERIFY2(message.contains(kDiskFull), qPrintable(message));
        QVERIFY2(message.contains(named), qPrintable(message));
        // The file tree must match the pre-write snapshot exactly: same files, same bytes, and no
        // leftover temporary file.
        QCOMPARE(filesUnder(disk.folder()), before);
    }
};

QUENDRAL_TEST_MAIN(TestSaveKill)
#include "tst_savekill.moc"
