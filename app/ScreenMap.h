#pragma once

class QString;

// Where the controls of the program stand on the screen, for the end-to-end tests that click
// them as a person would (a person sees them; the tests read this map). When the environment
// names a file in QUENDRAL_SCREEN_MAP, the program rewrites that file whenever what it shows
// changes: one line per visible window ("window", its title) followed by one line per visible
// named control of it ("<objectName> <class> <x> <y> <width> <height>", screen pixels). Without
// the variable nothing is written and nothing runs.
void startScreenMap();
