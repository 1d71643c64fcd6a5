/*
 * Builds the information dialog and fills its version line each time it opens. The constructor
 * sets only the object name, the title and the frame flags. buildControls creates the icon, the
 * bold version label, the fixed text and a centred OK button that accepts the dialog, all in a
 * fixed-size layout. showEvent writes applicationTitle() into the version label before the base
 * class handles the show.
 */
#include "About.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "AppInfo.h"

TfrmAbout::TfrmAbout(QWidget* parent) : DialogOnDemand(parent) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("О программе..."));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    noteWindowCreated(QStringLiteral("TfrmAbout"));
}

void TfrmAbout::buildControls() {
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("imgIcon"));
    // Falls back to a standard style icon when the application has no window icon, so the picture
    // at the top left is never empty.
    const QIcon appIcon = QApplication::windowIcon().isNull()
                              ? style()->standardIcon(QStyle::SP_FileDialogDetailedView)
                              : QApplication::windowIcon();
    icon->setPixmap(appIcon.pixmap(48, 48));

    lbVersion = new QLabel(this);
    lbVersion->setObjectName(QStringLiteral("lbVersion"));
    QFont bold = lbVersion->font();
    bold.setBold(true);
    lbVersion->setFont(bold);

    lbText = new QLabel(this);
    lbText->setObjectName(QStringLiteral("lbText"));
    lbText->setText(
        QStringLiteral("Программа для заполнения и печати листов\n"
                       "нетрудоспособности в соответствии\n"
                       "с приказом Минздравсоцразвития РФ\n"
                       "№ 347-н от 26 апреля 2011 г."));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* text = new QVBoxLayout;
    text->addWidget(lbVersion);
    text->addSpacing(8);
    text->addWidget(lbText);
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addSpacing(12);
    top->addLayout(text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    // With SetFixedSize the dialog takes its layout's size and cannot be resized, so the text's
    // own line breaks decide the width.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TfrmAbout::showEvent(QShowEvent* event) {
    // The title is read at every show, not when the controls are built, so a title set later, as
    // the main window does from the version, is the one that appears.
    lbVersion->setText(applicationTitle());
    QDialog::showEvent(event);
}
