#pragma once

#include <QIcon>

// The program's own small pictures, drawn rather than taken from the style's stock icons
// (where a calendar button would show a download arrow and the support button a warning). Each
// is drawn at a size when a window first asks for that size, with shapes alone: no picture file
// is read (the first read looks through every image plugin installed) and no font is loaded.
namespace icons {

// A wall calendar: a page with a red binding strip and a grid of days.
QIcon calendar();
// A blue round sign with a white question mark: help from the support service.
QIcon support();
// A grey gear: the program's settings.
QIcon settings();
// A blue round sign with a white "i": about the program.
QIcon about();
// An open book: the user guide.
QIcon guide();
// A page under a magnifying glass: the preview of the blank.
QIcon preview();

// The picture of a file (a resource, say), read when the icon is first drawn or asked about.
QIcon fromFile(const QString& path);

}  // namespace icons
