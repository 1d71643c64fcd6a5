#pragma once

#include <QDialog>

class QTextBrowser;

// The user guide (guide.md, Markdown, with its pictures in screenshots/ beside it) in a window
// of its own: found beside the program or in share/quendral of the installation.
class TfrmGuide : public QDialog {
    Q_OBJECT
public:
    explicit TfrmGuide(QWidget* parent = nullptr);
    // The guide's file as the program finds it.
    static QString guideFile();
    // Reads the guide anew; throws UserError when its file is missing.
    void load();

    QTextBrowser* text = nullptr;
};
