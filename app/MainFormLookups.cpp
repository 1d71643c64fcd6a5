// The lookup lists of the main window: doctors' names, doctors' posts and employers. Each list
// is shown by a group of combo boxes; the user adds an entry with Enter and removes the
// highlighted one with Delete while the drop-down is open. The lists live where the store in
// use keeps them: in the settings store beside text files, in the database through the user's
// templates beside the register. Pick buttons show a list's select template in the register
// window.

#include <QAbstractItemView>
#include <QToolButton>

#include "CertificateStore.h"
#include "Commands.h"
#include "DBGrid.h"
#include "Errors.h"
#include "FieldWidgets.h"
#include "MainForm.h"
#include "QueryTemplates.h"

namespace {

struct LookupList {
    QString master;
    QStringList boxes;  // the master first
    StoredList stored;
};

const LookupList& doctorsList() {
    static const LookupList list{
        QStringLiteral("cbxWorkFree_1_Doctor_1"),
        {QStringLiteral("cbxWorkFree_1_Doctor_1"), QStringLiteral("cbxWorkFree_1_Doctor_2"),
         QStringLiteral("cbxWorkFree_2_Doctor_1"), QStringLiteral("cbxWorkFree_2_Doctor_2"),
         QStringLiteral("cbxWorkFree_3_Doctor_1"), QStringLiteral("cbxWorkFree_3_Doctor_2"),
         QStringLiteral("cbxDoctor_Name")},
        {QStringLiteral("Doctors"), tplSelectDoctors, tplInsertDoctor, tplDeleteDoctor}};
    return list;
}

const LookupList& postsList() {
    static const LookupList list{
        QStringLiteral("cbxWorkFree_1_DoctorSpec_1"),
        {QStringLiteral("cbxWorkFree_1_DoctorSpec_1"), QStringLiteral("cbxWorkFree_1_DoctorSpec_2"),
         QStringLiteral("cbxWorkFree_2_DoctorSpec_1"), QStringLiteral("cbxWorkFree_2_DoctorSpec_2"),
         QStringLiteral("cbxWorkFree_3_DoctorSpec_1"),
         QStringLiteral("cbxWorkFree_3_DoctorSpec_2")},
        {QStringLiteral("DoctorPositions"), tplSelectPosts, tplInsertDoctorPost,
         tplDeleteDoctorPost}};
    return list;
}

const LookupList& employersList() {
    static const LookupList list{
        QStringLiteral("cbxPatientWorkPlaceName"),
        {QStringLiteral("cbxPatientWorkPlaceName"), QStringLiteral("cbxEmployer")},
        {QStringLiteral("Employers"), tplSelectEmployers, tplInsertEmployer, -1}};
    return list;
}

bool isEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// New entries for a combo box; the text typed in it stays.
void setEntries(EditableCombo* box, const QStringList& entries) {
    const QString text = box->text();
    box->blockSignals(true);
    box->clear();
    box->addItems(entries);
    box->setCurrentIndex(-1);
    box->setText(text);
    box->blockSignals(false);
}

QStringList entriesOf(const EditableCombo* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
}

// The entry highlighted in the open drop-down, -1 when none.
int highlightedEntry(const EditableCombo* box) {
    const int row = box->view()->currentIndex().row();
    return row >= 0 && row < box->count() ? row : -1;
}

// Copies the master's entries to the other combo boxes of the list.
void copyMasterEntries(TfrmMain* form, const LookupList& list) {
    const QStringList entries = entriesOf(form->fieldAs<EditableCombo>(list.master));
    for (const QString& name : list.boxes)
        if (name != list.master) setEntries(form->fieldAs<EditableCombo>(name), entries);
}

// The list as the store keeps it into the master, and the master's entries into the other
// boxes.
void loadList(TfrmMain* form, CertificateStore& store, const LookupList& list) {
    if (const std::optional<QStringList> entries =
            store.readList(list.stored, [form] { return form->certificate(); }))
        setEntries(form->fieldAs<EditableCombo>(list.master), *entries);
    copyMasterEntries(form, list);
}

// Enter adds the box's text to the list, Delete with the drop-down open removes the entry
// highlighted; the list is then read again from the store.
void changeList(TfrmMain* form, CertificateStore& store, const LookupList& list, EditableCombo* box,
                int key, bool dropDownOpen) {
    const QStringList entries = entriesOf(box);
    if (isEnter(key)) {
        store.addToList(list.stored, entries, box->text(), form->certificate());
    } else if (key == Qt::Key_Delete && dropDownOpen) {
        const int highlighted = highlightedEntry(box);
        if (highlighted < 0) return;
        const auto showEntry = [form, box, highlighted] {
            box->setText(box->itemText(highlighted));
            return form->certificate();
        };
        if (!store.removeFromList(list.stored, entries, highlighted, showEntry)) return;
    } else {
        return;
    }
    loadList(form, store, list);
}

// The register target of a doctors' or posts' pick button: the list entered last when it is
// one of this list's boxes, else the list's master.
QObject* pickTarget(TfrmMain* form, const LookupList& list) {
    if (auto* current = qobject_cast<QWidget*>(form->RegisterTarget))
        if (list.boxes.contains(current->objectName()) &&
            form->fieldWidget(current->objectName()) == current)
            return current;
    return form->fieldWidget(list.master);
}

}  // namespace

void TfrmMain::connectLookupLists() {
    auto bind = [this](const LookupList& list,
                       void (TfrmMain::*handler)(EditableCombo*, int, bool)) {
        for (const QString& name : list.boxes) {
            auto* box = fieldAs<EditableCombo>(name);
            connect(box, &EditableCombo::keyReleased, this,
                    [this, box, handler](int key, bool open) {
                        runGuarded([&] { (this->*handler)(box, key, open); });
                    });
        }
    };
    bind(doctorsList(), &TfrmMain::cbxWorkFreeDoctorKeyUp);
    bind(postsList(), &TfrmMain::cbxWorkFreeDoctorPostKeyUp);
    bind(employersList(), &TfrmMain::cbxPatientWorkPlaceNameKeyUp);

    connect(btnEmployerDB, &QToolButton::clicked, this, guarded([this] { btnEmployerDBClick(); }));
    connect(btnEmployerDB2, &QToolButton::clicked, this,
            guarded([this] { btnEmployerDB2Click(); }));
    connect(btnPostsDB, &QToolButton::clicked, this, guarded([this] { btnPostsDBClick(); }));
    connect(btnDoctorsDB, &QToolButton::clicked, this, guarded([this] { btnDoctorsDBClick(); }));
    connect(btnDoctor, &QToolButton::clicked, this, guarded([this] { btnDoctorsDBClick(); }));
}

QString TfrmMain::registerTargetList() const {
    auto* box = qobject_cast<QComboBox*>(RegisterTarget);
    if (!box || fieldWidget(box->objectName()) != box) return QString();
    return box->objectName();
}

// --- Key handlers --------------------------------------------------------------------------------

void TfrmMain::cbxWorkFreeDoctorKeyUp(EditableCombo* box, int key, bool dropDownOpen) {
    changeList(this, store(), doctorsList(), box, key, dropDownOpen);
}

void TfrmMain::cbxWorkFreeDoctorPostKeyUp(EditableCombo* box, int key, bool dropDownOpen) {
    changeList(this, store(), postsList(), box, key, dropDownOpen);
}

void TfrmMain::cbxPatientWorkPlaceNameKeyUp(EditableCombo* box, int key, bool dropDownOpen) {
    changeList(this, store(), employersList(), box, key, dropDownOpen);
}

// The Part's entry points of each store, whichever store is in use.

void TfrmMain::SaveDoctorsToRegistry(EditableCombo* box, int key, bool dropDownOpen) {
    CertificateFileStore files;
    changeList(this, files, doctorsList(), box, key, dropDownOpen);
}

void TfrmMain::SaveDoctorPostsToRegistry(EditableCombo* box, int key, bool dropDownOpen) {
    CertificateFileStore files;
    changeList(this, files, postsList(), box, key, dropDownOpen);
}

void TfrmMain::SaveEmployersToRegistry(EditableCombo* box, int key, bool dropDownOpen) {
    CertificateFileStore files;
    changeList(this, files, employersList(), box, key, dropDownOpen);
}

void TfrmMain::SaveDoctorsToDataBase(EditableCombo* box, int key, bool dropDownOpen) {
    CertificateRegisterStore rows(nullptr);
    changeList(this, rows, doctorsList(), box, key, dropDownOpen);
}

void TfrmMain::SaveDoctorPostsToDataBase(EditableCombo* box, int key, bool dropDownOpen) {
    CertificateRegisterStore rows(nullptr);
    changeList(this, rows, postsList(), box, key, dropDownOpen);
}

void TfrmMain::SaveEmployersToDataBase(EditableCombo* box, int key, bool dropDownOpen) {
    CertificateRegisterStore rows(nullptr);
    changeList(this, rows, employersList(), box, key, dropDownOpen);
}

void TfrmMain::LoadNamesFromRegistry() {
    CertificateFileStore files;
    loadList(this, files, doctorsList());
}

void TfrmMain::LoadNamesFromDatabase() {
    CertificateRegisterStore rows(nullptr);
    loadList(this, rows, doctorsList());
}

void TfrmMain::LoadPositionsFromRegistry() {
    CertificateFileStore files;
    loadList(this, files, postsList());
}

void TfrmMain::LoadPositionsFromDatabase() {
    CertificateRegisterStore rows(nullptr);
    loadList(this, rows, postsList());
}

void TfrmMain::LoadEmployersFromRegistry() {
    CertificateFileStore files;
    loadList(this, files, employersList());
}

void TfrmMain::LoadEmployersFromDatabase() {
    CertificateRegisterStore rows(nullptr);
    loadList(this, rows, employersList());
}

void TfrmMain::LoadLookupLists() {
    // A list that fails to load keeps its entries; the next one loads all the same.
    for (const LookupList* list : {&doctorsList(), &postsList(), &employersList()}) {
        try {
            loadList(this, store(), *list);
        } catch (...) {
        }
    }
}

// --- Pick buttons --------------------------------------------------------------------------------

void TfrmMain::btnEmployerDBClick() {
    RegisterTarget = fieldWidget(QStringLiteral("cbxPatientWorkPlaceName"));
    openRegister(templateText(tplSelectEmployers));
}

void TfrmMain::btnEmployerDB2Click() {
    RegisterTarget = fieldWidget(QStringLiteral("cbxEmployer"));
    openRegister(templateText(tplSelectEmployers));
}

void TfrmMain::btnPostsDBClick() {
    RegisterTarget = pickTarget(this, postsList());
    openRegister(templateText(tplSelectPosts));
}

void TfrmMain::btnDoctorsDBClick() {
    RegisterTarget = pickTarget(this, doctorsList());
    openRegister(templateText(tplSelectDoctors));
}
