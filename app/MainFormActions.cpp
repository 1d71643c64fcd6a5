// The main window put together: its controls (MainForm.cpp), then the rules that keep its fields
// consistent, its lookup lists and the actions of its buttons.

#include <QPushButton>

#include "AppInfo.h"
#include "CertificateStore.h"
#include "Errors.h"
#include "MainForm.h"

TfrmMain::TfrmMain(const StorageInUse& storage, ProgramSettings& settings, QWidget* parent)
    : QWidget(parent), storage_(storage), settings_(settings) {
    setObjectName(QStringLiteral("frmMain"));
    noteWindowCreated(QStringLiteral("TfrmMain"));
    FormCreate();
    connectEntryRules();
    connectLookupLists();
    connectActions();
}

void TfrmMain::connectActions() {
    connect(btnSave, &QPushButton::clicked, this, guarded([this] { btnSaveClick(); }));
    connect(btnUpdate, &QPushButton::clicked, this, guarded([this] { btnUpdateClick(); }));
    connect(btnLoad, &QPushButton::clicked, this, guarded([this] { btnLoadClick(); }));
    connect(btnReset, &QPushButton::clicked, this, guarded([this] { btnResetClick(); }));
    connect(btnConfig, &QPushButton::clicked, this, guarded([this] { btnConfigClick(); }));
    connect(btnPreview, &QPushButton::clicked, this, guarded([this] { btnPreviewClick(); }));
    connect(btnPrint, &QPushButton::clicked, this, guarded([this] { btnPrintClick(); }));
}
