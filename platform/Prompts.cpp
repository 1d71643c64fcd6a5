/*
 * Sends every prompt through the installed prompter, or through the real one when none is
 * installed, and counts the input holds that are alive.
 */
#include "Prompts.h"

namespace {

// Not owned; nullptr means realPrompter().
Prompter* g_installed = nullptr;

}  // namespace

Prompter& prompter() {
    return g_installed ? *g_installed : realPrompter();
}

void setPrompter(Prompter* p) {
    g_installed = p;
}

MsgButton showMessage(const QString& caption, const QString& text, MsgIcon icon, MsgButtons buttons,
                      MsgButton defaultButton) {
    MessageRequest r;
    r.caption = caption;
    r.text = text;
    r.icon = icon;
    r.buttons = buttons;
    r.defaultButton = defaultButton;
    return prompter().message(r);
}

QObject* showProgressWindow(const QString& caption, const QString& text,
                            std::function<void()> onCancel) {
    return prompter().progressWindow(caption, text, std::move(onCancel));
}

// The default for prompters that show no progress window, such as a scripted one.
QObject* Prompter::progressWindow(const QString&, const QString&, std::function<void()>) {
    return nullptr;
}

namespace {
// Holds nest: each live InputHold adds one, and inputHeld() stays true until the last one is
// destroyed.
int g_inputHolds = 0;  // interface thread only
}

InputHold::InputHold() {
    ++g_inputHolds;
}

InputHold::~InputHold() {
    --g_inputHolds;
}

bool inputHeld() {
    return g_inputHolds > 0;
}
