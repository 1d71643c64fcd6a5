#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <csignal>

#include "CertificateFile.h"
#include "MemoryForm.h"
#include "TestMain.h"

class TestSaveKill : public QObject {
    Q_OBJECT
private slots:
    // A process killed in the middle of saving never leaves a half-written certificate: the
    // file holds one of the two complete versions.
    void aKilledSaveLeavesAWholeFile() {
        MemoryForm forms[2];
        forms[0].setFieldText(QStringLiteral("edPatientSurName"), QString(30000, QChar(0x0410)));
        forms[1].setFieldText(QStringLiteral("edPatientSurName"), QString(60000, QChar(0x0411)));
        forms[1].setFieldText(QStringLiteral("edCarePatient_1_Name"), QString(60000, QChar('X')));
        const QByteArray versions[2] = {certificateFileContents(forms[0]),
                                        certificateFileContents(forms[1])};
        const QString path = QDir(testTempDir()).filePath(QStringLiteral("killed.txt"));
        int kills = 0;
        for (int round = 0; round < 25; ++round) {
            QProcess child;
            child.start(QCoreApplication::applicationDirPath() + QStringLiteral("/savekill_child"),
                        {path});
            QVERIFY(child.waitForReadyRead(30000));
            QCOMPARE(child.readLine().trimmed(), QByteArray("ready"));
            QTest::qSleep(1 + QRandomGenerator::global()->bounded(40));
            ::kill(pid_t(child.processId()), SIGKILL);
            QVERIFY(child.waitForFinished(30000));
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);
            ++kills;
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray data = f.readAll();
            QVERIFY2(data == versions[0] || data == versions[1],
                     qPrintable(QStringLiteral("round %1: %2 bytes").arg(round).arg(data.size())));
        }
        QCOMPARE(kills, 25);
    }
};

QUENDRAL_TEST_MAIN(TestSaveKill)
#include "tst_savekill.moc"
