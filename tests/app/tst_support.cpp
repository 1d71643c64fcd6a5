/*
 * Qt Test cases for the support window TfrmSupport. They check its layout, that it loads the RTF
 * file beside the program or a path set on it, and that it falls back to one plain line for files
 * it cannot show. They also check that it rereads the file on each showing, and that its close
 * button and the main window's support button open and end it. init gives each test a fresh
 * randomly named folder under testTempDir, and cleanup deletes it. The helpers in the anonymous
 * namespace write files, build a small bold RTF in windows-1251, and inspect font weights in the
 * displayed document.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>

#include "AppInfo.h"
#include "MainForm.h"
#include "ScriptedPrompter.h"
#include "StartUp.h"
#include "Support.h"
#include "TestMain.h"

namespace {

// The window's text for files it cannot show, compared whole against the view, so it must match to
// the character.
const QString kMissingText =
    QStringLiteral("Не найден файл для отображения данных службы поддержки");

// Truncates any existing file and returns true only when every byte was written; opening fails,
// giving false, when the path names a directory.
bool writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(data) == data.size();
}

// Encodes text to windows-1251 and writes each byte at or above 0x80 as an RTF hex escape, so "З"
// (byte 0xC7) becomes \'c7 while ASCII bytes pass through and the file stays pure ASCII.
QByteArray cp1251Rtf(const QString& text) {
    QStringEncoder enc("windows-1251");
    QByteArray body;
    for (const char c : QByteArray(enc.encode(text))) {
        const uchar u = uchar(c);
        if (u >= 0x80)
            body += "\\'" + QByteArray::number(u, 16);
        else
            body += c;
    }
    // Code page 1251 and font charset 204 tell the reader how to map the escaped bytes back to
    // Cyrillic; the {\b ...} group makes the whole body bold.
    return "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}}"
           "\\f0\\fs20 {\\b " +
           body + "}\\par}";
}

// Scans every fragment of every block and stops at the first one at or above QFont::Bold; an empty
// document gives false.
bool anyBold(const QTextDocument* doc) {
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().fontWeight() >= QFont::Bold) return true;
    return false;
}

// Checks only the first match of fragment; a fragment that is absent counts as not bold.
bool isBold(const QTextDocument* doc, const QString& fragment) {
    const QTextCursor found = doc->find(fragment);
    if (found.isNull()) return false;
    QTextCursor probe(const_cast<QTextDocument*>(doc));
    for (int pos = found.selectionStart(); pos < found.selectionEnd(); ++pos) {
        // charFormat reports the character before the cursor, so placing the cursor at pos + 1
        // reads the character at pos.
        probe.setPosition(pos + 1);
        if (probe.charFormat().fontWeight() < QFont::Bold) return false;
    }
    return true;
}

}  // namespace

class TestSupport : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void windowLayout();
    void showsSupportFileBesideProgram();
    void showsFileGiven();
    void fallbackLine_data();
    void fallbackLine();
    void reloadsEveryTimeItIsShown();
    void closeButtonClosesWindow();
    void openedFromMainWindow();

private:
    // Per-test scratch folder, set in init and removed in cleanup.
    QString dir_;
};

void TestSupport::init() {
    // The random number keeps folders of separate tests and runs apart.
    dir_ = testTempDir() + QStringLiteral("/support-") +
           QString::number(QRandomGenerator::global()->generate());
    QVERIFY(QDir().mkpath(dir_));
}

void TestSupport::cleanup() {
    QDir(dir_).removeRecursively();
}

void TestSupport::windowLayout() {
    // Clearing first keeps windows created by earlier tests out of the count checked at the end.
    clearWindowCreationLog();
    TfrmSupport w;
    QCOMPARE(w.objectName(), QStringLiteral("frmSupport"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Поддержка"));
    auto* view = w.findChild<QTextBrowser*>(QStringLiteral("reSupport"));
    QVERIFY(view);
    QVERIFY(view->isReadOnly());
    auto* close = w.findChild<QPushButton*>(QStringLiteral("btnClose"));
    QVERIFY(close);
    QCOMPARE(close->text(), QStringLiteral("Закрыть"));
    QCOMPARE(w.size(), QSize(560, 420));
    // Resizable: the user may make it larger to read.
    w.resize(800, 600);
    QCOMPARE(w.size(), QSize(800, 600));
    // Constructing one TfrmSupport must log exactly one creation.
    QCOMPARE(windowCreationLog().count(QStringLiteral("TfrmSupport")), 1);
}

void TestSupport::showsSupportFileBesideProgram() {
    // The build puts Support.rtf beside the program; the window finds it there by itself.
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/Support.rtf");
    // On failure, the message prints the path that was looked for.
    QVERIFY2(QFile::exists(path), qPrintable(path));
    TfrmSupport w;
    // With no path set, the window defaults to Support.rtf in the application's directory.
    QCOMPARE(w.supportFilePath(), path);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QString text = w.reSupport->toPlainText();
    QCOMPARE(text.section(QLatin1Char('\n'), 0, 0),
             QStringLiteral("Служба поддержки программы Quendral"));
    QVERIFY(text.contains(QStringLiteral("Как связаться со службой поддержки")));
    QVERIFY(text.contains(QStringLiteral("Электронная почта: support@example.org")));
    QVERIFY(
        text.contains(QStringLiteral("Версию программы — она показана в окне «О программе...».")));
    QVERIFY(text.contains(QStringLiteral("Файл листка нетрудоспособности")));
    QVERIFY(!text.contains(kMissingText));
    QVERIFY(!text.contains(QStringLiteral("Liberation")));
    QVERIFY(isBold(w.reSupport->document(), QStringLiteral("Что сообщить при обращении")));
    // Because isBold also returns false for text that is absent, this line passes whether "По
    // возможности" is plain or missing.
    QVERIFY(!isBold(w.reSupport->document(), QStringLiteral("По возможности")));
}

void TestSupport::showsFileGiven() {
    const QString path = dir_ + QStringLiteral("/Support.rtf");
    QVERIFY(writeFile(path, cp1251Rtf(QStringLiteral("Звоните: 8 800 000-00-00"))));
    TfrmSupport w;
    w.setSupportFilePath(path);
    QCOMPARE(w.supportFilePath(), path);
    w.show();
    QCOMPARE(w.reSupport->toPlainText(), QStringLiteral("Звоните: 8 800 000-00-00"));
    // cp1251Rtf wraps the whole text in bold, so the RTF formatting must survive loading.
    QVERIFY(isBold(w.reSupport->document(), QStringLiteral("Звоните")));
    // An empty path goes back to the program's folder.
    w.setSupportFilePath(QString());
    // Setting an empty path goes back to programFolder().
    QCOMPARE(w.supportFilePath(), programFolder() + QStringLiteral("/Support.rtf"));
}

void TestSupport::fallbackLine_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("create");
    QTest::newRow("missing") << QStringLiteral("Support.rtf") << QByteArray() << false;
    QTest::newRow("empty") << QStringLiteral("Support.rtf") << QByteArray() << true;
    // Seed 17 gives the same 2048 bytes on every run.
    QByteArray binary(2048, '\0');
    QRandomGenerator random(17);
    for (char& c : binary) c = char(random.bounded(256));
    // Fixes the first byte to one that is not the "{" an RTF file starts with.
    binary[0] = '\x7f';
    QTest::newRow("binary") << QStringLiteral("Support.rtf") << binary << true;
    QTest::newRow("plain text") << QStringLiteral("Support.rtf")
                                << QByteArray("Служба поддержки: 8 800 000-00-00\r\n") << true;
    QTest::newRow("html") << QStringLiteral("Support.rtf")
                          << QByteArray("<html><body><b>Поддержка</b></body></html>") << true;
    // Nothing is written for this row; the test body makes the path a directory instead.
    QTest::newRow("folder") << QStringLiteral("folder") << QByteArray() << false;
}

void TestSupport::fallbackLine() {
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(bool, create);
    const QString path = dir_ + QLatin1Char('/') + fileName;
    if (create) QVERIFY(writeFile(path, content));
    // The window then gets a path that exists but is not a file.
    if (fileName == QStringLiteral("folder")) QVERIFY(QDir().mkpath(path));

    TfrmSupport w;
    w.setSupportFilePath(path);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.reSupport->toPlainText(), kMissingText);
    // The fallback must be a single unformatted block.
    QCOMPARE(w.reSupport->document()->blockCount(), 1);
    QVERIFY(!anyBold(w.reSupport->document()));
    // reload() reports failure for every one of these inputs.
    QVERIFY(!w.reload());
}

void TestSupport::reloadsEveryTimeItIsShown() {
    const QString path = dir_ + QStringLiteral("/Support.rtf");
    QVERIFY(writeFile(path, cp1251Rtf(QStringLiteral("Первый текст"))));
    TfrmSupport w;
    w.setSupportFilePath(path);
    w.show();
    QCOMPARE(w.reSupport->toPlainText(), QStringLiteral("Первый текст"));
    w.hide();

    // The administrator changes the file while the program runs.
    QVERIFY(writeFile(path, cp1251Rtf(QStringLiteral("Второй текст"))));
    // Rewriting the file while the window is hidden leaves the old text until the next show.
    QCOMPARE(w.reSupport->toPlainText(), QStringLiteral("Первый текст"));  // not before showing
    w.show();
    QCOMPARE(w.reSupport->toPlainText(), QStringLiteral("Второй текст"));
    w.hide();

    // A formatted file, then one that is gone: no formatting of the old text stays.
    QVERIFY(QFile::remove(path));
    w.show();
    // The formatted text from the previous showing is gone, and the fallback carries no bold.
    QCOMPARE(w.reSupport->toPlainText(), kMissingText);
    QVERIFY(!anyBold(w.reSupport->document()));
    w.hide();

    QVERIFY(writeFile(path, cp1251Rtf(QStringLiteral("Третий текст"))));
    w.show();
    QCOMPARE(w.reSupport->toPlainText(), QStringLiteral("Третий текст"));
    QVERIFY(isBold(w.reSupport->document(), QStringLiteral("Третий текст")));
    // Documents of earlier showings do not pile up in the window.
    QCOMPARE(
        w.reSupport->findChildren<QTextDocument*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
}

void TestSupport::closeButtonClosesWindow() {
    const QString path = dir_ + QStringLiteral("/Support.rtf");
    QVERIFY(writeFile(path, cp1251Rtf(QStringLiteral("Текст"))));
    TfrmSupport w;
    w.setSupportFilePath(path);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.isVisible());
    QTest::mouseClick(w.btnClose, Qt::LeftButton);
    QVERIFY(!w.isVisible());
    // btnClose ends the dialog with QDialog::Rejected.
    QCOMPARE(w.result(), int(QDialog::Rejected));
}

void TestSupport::openedFromMainWindow() {
    // The support button of the main window opens the support window with the file beside the
    // program, and "Закрыть" ends it.
    ScriptedPrompter prompts;
    // Builds the windows reached through appWindows(); destroyApplicationWindows at the end tears
    // them down.
    createApplicationWindows();
    TfrmMain* main = appWindows().main;
    QVERIFY(main);
    QString shown;
    bool closedByButton = false;
    // The handler is given the modal dialog. It records the view's text, clicks "Закрыть" and
    // notes whether the dialog is hidden by the time the click returns.
    prompts.modalHandlers.append([&](QDialog* dialog) {
        auto* view = dialog->findChild<QTextBrowser*>(QStringLiteral("reSupport"));
        if (view) shown = view->toPlainText();
        auto* close = dialog->findChild<QPushButton*>(QStringLiteral("btnClose"));
        if (close) QTest::mouseClick(close, Qt::LeftButton);
        closedByButton = !dialog->isVisible();
    });
    main->show();
    QTest::mouseClick(main->btnSupport, Qt::LeftButton);
    // Exactly one modal window, frmSupport, must have been opened by the button.
    QCOMPARE(prompts.modalWindows, QStringList{QStringLiteral("frmSupport")});
    QCOMPARE(shown.section(QLatin1Char('\n'), 0, 0),
             QStringLiteral("Служба поддержки программы Quendral"));
    QVERIFY(closedByButton);
    // The support window kept in appWindows() is the one closed by the handler, so it is no longer
    // visible.
    QVERIFY(!appWindows().support->isVisible());
    destroyApplicationWindows();
}

QUENDRAL_TEST_MAIN(TestSupport)
#include "tst_support.moc"
