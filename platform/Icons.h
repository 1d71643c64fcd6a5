#pragma once

#include <QIcon>

// The program's own small pictures, drawn rather than taken from the style's stock icons
// (where a calendar button would show a download arrow and the support button a warning).
namespace icons {

// A wall calendar: a page with a red binding strip and a grid of days.
QIcon calendar();
// A blue round sign with a white question mark: help from the support service.
QIcon support();

}  // namespace icons
