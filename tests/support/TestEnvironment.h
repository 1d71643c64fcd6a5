#pragma once

#include <QString>

// Puts a test process into a clean, predictable environment: Russian formats, the settings store
// in a private temporary folder (never the user's own), the offscreen platform.
// Call at the start of main() before the application object exists.
void prepareTestEnvironment();

// Removes the settings store file so that the next read sees a first start.
void clearSettingsStore();

// A test-local temporary folder that lives until the process ends.
QString testTempDir();
