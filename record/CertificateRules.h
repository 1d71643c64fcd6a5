#pragma once

#include <QString>
#include <QStringList>

#include "Certificate.h"

// The rules of the certificate's fields that do not depend on a window: what a patronymic says of
// the sex, the prefix of the case-history number, the last day of a release from work, and all
// of them together as a certificate read from a file or a register row comes out when shown.

// The item of cbxSex a patronymic stands for: 2 (female) when it ends in "НА" in any letter case,
// 1 otherwise; -1 (no change) for a patronymic of spaces only.
int sexOfPatronymic(const QString& patronymic);

// The case-history number with the prefix put in front when the number lacks it anywhere; as it
// is for an empty prefix.
QString historyNumberWithPrefix(const QString& number, const QString& prefix);

// The days of a day-count text (cbxSickDays_N): its digits, commas and points read as a number,
// whole days; 1 for a text without digits. False, with the message to say, when what is kept is
// no number (then `days` is 1).
bool sickDaysFromText(const QString& text, double* days, QString* message);

// The last day of release from work that starts on `startDay` and lasts `days`; 0 for none: no
// start date, or a day outside the calendar.
int workFreeEndDay(int startDay, double days);

// The certificate as the main window shows it after a load: each field set in `read`, in the
// order it was written, taken as the window's field takes it (capitals where the field shows
// capitals, whole numbers and limits of a number field, the lists' items) with the change rules
// of entry (the sex from the patronymic, the case-history prefix `cardPrefix`, the end of a
// release from work from its start date), then the load rules (the continuation number only for
// the list type "продолжение"). The organisation's requisites and "no requisites" are left as a
// new certificate has them. An editable list is matched against the items of the catalogue only.
// `messages` (optional) gets what the window says meanwhile (a day count that is no number).
Certificate loadedCertificate(const Certificate& read, const QString& cardPrefix,
                              QStringList* messages = nullptr);
