#pragma once

class QString;

// Where the controls of the program stand on the screen, for the end-to-end tests that click
// them as a person would (a person sees them; the tests read this map). When the environment
// names a file in QUENDRAL_SCREEN_MAP, the program rewrites that file whenever what it shows
// changes: one line per visible window ("window", its title) followed by one line per visible
// named control of it, and of each unnamed button, label or list (named "-"): "<objectName> <class>
// <x> <y> <width> <height> <text shown>", in screen pixels, the text of a label, button, edit or
// combo box and the highlighted entry of a list on one line (a line break as a backslash and n).
// Without the variable nothing is written and nothing runs.
void startScreenMap();
