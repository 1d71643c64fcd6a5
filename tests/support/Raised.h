#pragma once

#include <QString>
#include <functional>

#include "Errors.h"

// The message of the UserError an operation throws; the empty text when it throws none.
inline QString raised(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const UserError& e) {
        return e.message();
    }
    return QString();
}
