// The lookup lists of the main window: doctors' names, doctors' posts and employers. Each list
// is shown by a group of combo boxes; the user adds an entry with Enter and removes the
// highlighted one with Delete while the drop-down is open. The lists live in the settings store
// (SaveType 0) or in the database through the user's templates (SaveType 1). Pick buttons show
// a list's select template in the register window.

#include <QAbstractItemView>
#include <QSqlQuery>
#include <QToolButton>

#include "Commands.h"
#include "DBGrid.h"
#include "Errors.h"
#include "FieldWidgets.h"
#include "MainForm.h"
#include "PrintSettings.h"
#include "QueryTemplates.h"
#include "Registry.h"
#include "StoredLists.h"

namespace {

const QString kListsSection = QStringLiteral("MedOrgSettings");

struct LookupList {
    QString master;
    QStringList boxes;  // the master first
    QString registryValue;
    int selectTemplate;
    int insertTemplate;
    int deleteTemplate;  // -1: Delete has no action in database mode
};

const LookupList& doctorsList() {
    static const LookupList list{
        QStringLiteral("cbxWorkFree_1_Doctor_1"),
        {QStringLiteral("cbxWorkFree_1_Doctor_1"), QStringLiteral("cbxWorkFree_1_Doctor_2"),
         QStringLiteral("cbxWorkFree_2_Doctor_1"), QStringLiteral("cbxWorkFree_2_Doctor_2"),
         QStringLiteral("cbxWorkFree_3_Doctor_1"), QStringLiteral("cbxWorkFree_3_Doctor_2"),
         QStringLiteral("cbxDoctor_Name")},
        QStringLiteral("Doctors"),
        tplSelectDoctors,
        tplInsertDoctor,
        tplDeleteDoctor};
    return list;
}

const LookupList& postsList() {
    static const LookupList list{
        QStringLiteral("cbxWorkFree_1_DoctorSpec_1"),
        {QStringLiteral("cbxWorkFree_1_DoctorSpec_1"), QStringLiteral("cbxWorkFree_1_DoctorSpec_2"),
         QStringLiteral("cbxWorkFree_2_DoctorSpec_1"), QStringLiteral("cbxWorkFree_2_DoctorSpec_2"),
         QStringLiteral("cbxWorkFree_3_DoctorSpec_1"),
         QStringLiteral("cbxWorkFree_3_DoctorSpec_2")},
        QStringLiteral("DoctorPositions"),
        tplSelectPosts,
        tplInsertDoctorPost,
        tplDeleteDoctorPost};
    return list;
}

const LookupList& employersList() {
    static const LookupList list{
        QStringLiteral("cbxPatientWorkPlaceName"),
        {QStringLiteral("cbxPatientWorkPlaceName"), QStringLiteral("cbxEmployer")},
        QStringLiteral("Employers"),
        tplSelectEmployers,
        tplInsertEmployer,
        -1};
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

void loadFromRegistry(TfrmMain* form, const LookupList& list) {
    RegistryIni reg;
    const QStringList entries =
        splitStoredLines(reg.readString(kListsSection, list.registryValue, {}));
    setEntries(form->fieldAs<EditableCombo>(list.master), entries);
    copyMasterEntries(form, list);
}

void loadFromDatabase(TfrmMain* form, const LookupList& list) {
    QStringList entries;
    bool any = false;
    {
        const std::unique_ptr<QSqlQuery> query = openAdoQuery(templateText(list.selectTemplate), form->certificate());
        while (query->next()) {
            any = true;
            entries << query->value(0).toString();
        }
    }
    // No rows: the lists keep what they have.
    if (any) setEntries(form->fieldAs<EditableCombo>(list.master), entries);
    copyMasterEntries(form, list);
}

void saveToRegistry(TfrmMain* form, const LookupList& list, EditableCombo* box, int key,
                    bool dropDownOpen) {
    QStringList entries = entriesOf(box);
    if (isEnter(key)) {
        entries << box->text();
        entries = sortedWithoutDuplicates(entries);
    } else if (key == Qt::Key_Delete && dropDownOpen) {
        const int highlighted = highlightedEntry(box);
        if (highlighted < 0) return;
        entries.removeAt(highlighted);
    } else {
        return;
    }
    setEntries(box, entries);
    {
        RegistryIni reg;
        reg.writeString(kListsSection, list.registryValue, joinStoredLines(entriesOf(box)));
    }
    loadFromRegistry(form, list);
}

void saveToDatabase(TfrmMain* form, const LookupList& list, EditableCombo* box, int key,
                    bool dropDownOpen) {
    if (isEnter(key)) {
        ExecTemplateWrite(list.insertTemplate, form->certificate());
    } else if (key == Qt::Key_Delete && dropDownOpen && list.deleteTemplate >= 0) {
        // The template names the entry through the box's placeholder, that is by the text the
        // box shows: the highlighted entry becomes that text, as keyboard highlighting does on
        // the desktop, so that the entry the user chose is the one deleted.
        const int highlighted = highlightedEntry(box);
        if (highlighted < 0) return;
        box->setText(box->itemText(highlighted));
        ExecTemplateWrite(list.deleteTemplate, form->certificate());
    } else {
        return;
    }
    loadFromDatabase(form, list);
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
    if (dataSettings().SaveType == 0) SaveDoctorsToRegistry(box, key, dropDownOpen);
    if (dataSettings().SaveType == 1) SaveDoctorsToDataBase(box, key, dropDownOpen);
}

void TfrmMain::cbxWorkFreeDoctorPostKeyUp(EditableCombo* box, int key, bool dropDownOpen) {
    if (dataSettings().SaveType == 0) SaveDoctorPostsToRegistry(box, key, dropDownOpen);
    if (dataSettings().SaveType == 1) SaveDoctorPostsToDataBase(box, key, dropDownOpen);
}

void TfrmMain::cbxPatientWorkPlaceNameKeyUp(EditableCombo* box, int key, bool dropDownOpen) {
    if (dataSettings().SaveType == 0) SaveEmployersToRegistry(box, key, dropDownOpen);
    if (dataSettings().SaveType == 1) SaveEmployersToDataBase(box, key, dropDownOpen);
}

void TfrmMain::SaveDoctorsToRegistry(EditableCombo* box, int key, bool dropDownOpen) {
    saveToRegistry(this, doctorsList(), box, key, dropDownOpen);
}

void TfrmMain::SaveDoctorPostsToRegistry(EditableCombo* box, int key, bool dropDownOpen) {
    saveToRegistry(this, postsList(), box, key, dropDownOpen);
}

void TfrmMain::SaveEmployersToRegistry(EditableCombo* box, int key, bool dropDownOpen) {
    saveToRegistry(this, employersList(), box, key, dropDownOpen);
}

void TfrmMain::SaveDoctorsToDataBase(EditableCombo* box, int key, bool dropDownOpen) {
    saveToDatabase(this, doctorsList(), box, key, dropDownOpen);
}

void TfrmMain::SaveDoctorPostsToDataBase(EditableCombo* box, int key, bool dropDownOpen) {
    saveToDatabase(this, postsList(), box, key, dropDownOpen);
}

void TfrmMain::SaveEmployersToDataBase(EditableCombo* box, int key, bool dropDownOpen) {
    saveToDatabase(this, employersList(), box, key, dropDownOpen);
}

// --- Loaders -------------------------------------------------------------------------------------

void TfrmMain::LoadNamesFromRegistry() {
    loadFromRegistry(this, doctorsList());
}

void TfrmMain::LoadNamesFromDatabase() {
    loadFromDatabase(this, doctorsList());
}

void TfrmMain::LoadPositionsFromRegistry() {
    loadFromRegistry(this, postsList());
}

void TfrmMain::LoadPositionsFromDatabase() {
    loadFromDatabase(this, postsList());
}

void TfrmMain::LoadEmployersFromRegistry() {
    loadFromRegistry(this, employersList());
}

void TfrmMain::LoadEmployersFromDatabase() {
    loadFromDatabase(this, employersList());
}

void TfrmMain::LoadLookupLists() {
    const int type = dataSettings().SaveType;
    auto load = [](const std::function<void()>& fn) {
        try {
            fn();
        } catch (...) {
            // The list keeps its entries; the next one loads all the same.
        }
    };
    load([&] {
        if (type == 0) LoadNamesFromRegistry();
        if (type == 1) LoadNamesFromDatabase();
    });
    load([&] {
        if (type == 0) LoadPositionsFromRegistry();
        if (type == 1) LoadPositionsFromDatabase();
    });
    load([&] {
        if (type == 0) LoadEmployersFromRegistry();
        if (type == 1) LoadEmployersFromDatabase();
    });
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
