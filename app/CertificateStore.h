#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "Certificate.h"
#include "PrintSettings.h"

// One lookup list (doctors' names, doctors' posts, employers) as it is kept: its value in the
// settings store, and its templates in the database.
struct StoredList {
    QString registryValue;
    int selectTemplate;
    int insertTemplate;
    int deleteTemplate;  // -1: the list has no delete template
};

// Where certificates are kept: text files on disk, or rows of the certificate register through
// the user's query templates. The lookup lists are kept beside them: in the settings store with
// the files, in the database with the register. The program chooses one store from the save
// type of the settings and chooses again only when the save type changes; the main window saves,
// updates and opens through the store it is given.
class CertificateStore {
public:
    virtual ~CertificateStore() = default;

    // The save type this store serves (0 text files, 1 the register).
    virtual int saveType() const = 0;
    // True when a stored certificate can be replaced by the one shown ("Обновить").
    virtual bool updates() const = 0;
    // Stores the certificate. The text for the status line; empty when nothing was stored
    // because the user cancelled. `proposedName` is the name a file dialog proposes.
    virtual QString save(const Certificate& certificate, const QString& proposedName) = 0;
    // Replaces the stored certificate after the user confirmed it; the text for the status line,
    // empty when nothing was replaced.
    virtual QString update(const Certificate& certificate) = 0;
    // Opens a stored certificate: the certificate to show, or nothing when the user cancelled or
    // the store showed the certificate itself (the register window, which picks a row).
    virtual std::optional<Certificate> open() = 0;

    // The entries of a lookup list as kept; nothing when the list keeps the entries it shows
    // (the database gave no rows). `shown` gives the certificate that fills the select template,
    // asked for only by a store that runs one.
    virtual std::optional<QStringList> readList(const StoredList& list,
                                                const std::function<Certificate()>& shown) = 0;
    // Adds `text` to the list whose entries are shown as `entries`; `shown` is the certificate
    // with the text in its box.
    virtual void addToList(const StoredList& list, const QStringList& entries, const QString& text,
                           const Certificate& shown) = 0;
    // Removes entry `index` of the list whose entries are shown as `entries`. A store that
    // names the entry by the text of its box calls `showEntry`, which puts the entry into the
    // box and returns the certificate shown then. False when this list has nothing to remove
    // with (the entries stay as shown, nothing is read again).
    virtual bool removeFromList(const StoredList& list, const QStringList& entries, int index,
                                const std::function<Certificate()>& showEntry) = 0;
};

// Text files chosen in a file dialog, in the program's folder by default.
class CertificateFileStore : public CertificateStore {
public:
    int saveType() const override { return 0; }
    bool updates() const override { return false; }
    QString save(const Certificate& certificate, const QString& proposedName) override;
    QString update(const Certificate& certificate) override;
    std::optional<Certificate> open() override;
    std::optional<QStringList> readList(const StoredList& list,
                                        const std::function<Certificate()>& shown) override;
    void addToList(const StoredList& list, const QStringList& entries, const QString& text,
                   const Certificate& shown) override;
    bool removeFromList(const StoredList& list, const QStringList& entries, int index,
                        const std::function<Certificate()>& showEntry) override;
};

// Rows of the certificate register, written by the insert and update templates; opening shows
// the register window (given as `browse`), whose picked row the window shows itself.
class CertificateRegisterStore : public CertificateStore {
public:
    explicit CertificateRegisterStore(std::function<void()> browse) : browse_(std::move(browse)) {}
    int saveType() const override { return 1; }
    bool updates() const override { return true; }
    QString save(const Certificate& certificate, const QString& proposedName) override;
    QString update(const Certificate& certificate) override;
    std::optional<Certificate> open() override;
    std::optional<QStringList> readList(const StoredList& list,
                                        const std::function<Certificate()>& shown) override;
    void addToList(const StoredList& list, const QStringList& entries, const QString& text,
                   const Certificate& shown) override;
    bool removeFromList(const StoredList& list, const QStringList& entries, int index,
                        const std::function<Certificate()>& showEntry) override;

private:
    std::function<void()> browse_;
};

// The data settings in effect and the certificate store they choose, held by the application
// and read by the main window.
class StorageInUse {
public:
    // `browseRegister` shows the register window for the register store.
    explicit StorageInUse(std::function<void()> browseRegister);
    const DataSettings& settings() const { return settings_; }
    CertificateStore& store() const { return *store_; }
    // Takes the data settings of a load; a new store is chosen only when the save type
    // changed.
    void use(const DataSettings& settings);

private:
    void choose(int saveType);

    DataSettings settings_;
    std::unique_ptr<CertificateStore> store_;
    std::function<void()> browseRegister_;
};
