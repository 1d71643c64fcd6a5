#pragma once

#include <QDialog>

class QPushButton;
class QTextBrowser;

// Support window: shows Support.rtf from the program's folder, read anew each time the window is
// shown, so that an administrator's edits appear without restarting the program.
class TfrmSupport : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSupport(QWidget* parent = nullptr);

    // The line shown when the support file cannot be loaded.
    static QString missingFileText();

    // The file shown: programFolder() + "/Support.rtf" unless another was set.
    QString supportFilePath() const;
    // Shows another file instead (an empty path restores the default).
    void setSupportFilePath(const QString& path);

    // Loads the support file into the view; on failure the view shows missingFileText().
    // Returns whether the file was loaded.
    bool reload();

    QTextBrowser* reSupport = nullptr;
    QPushButton* btnClose = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString supportFilePath_;
};
