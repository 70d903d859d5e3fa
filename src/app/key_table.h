// The keys of a run in one table: it drives the key handling of the frame
// loop, the Keys part of --help and the key lines of the H panel, so the three
// cannot disagree.
#pragma once

#include "loop_state.h"
#include "shell.h"
#include "talvineCL.h"

#include <span>
#include <string>
#include <string_view>

namespace Talvine {

// What the keys act on.
struct KeyTargets {
    LoopState& state;
    Room& room;
    Shell& shell;
    // The key whose action runs: which of a run of keys went down.
    int key = 0;
};

struct KeyBinding {
    int key;                 // raylib key code; 0 for an input that is not a key
    std::string_view label;  // the key as the help writes it
    std::string_view action; // what it does, in a few words
    // Nothing for an input handled elsewhere: the mouse, or Esc, raylib's own exit key.
    void (*act)(KeyTargets&);
    // Acts only with Ctrl held, as a plain key acts only without it.
    bool withControl = false;
    // Past 0, the binding covers the keys from `key` to this one (the number keys).
    int lastKey = 0;
};

// Every input of a run, in the order its actions run within a frame.
std::span<const KeyBinding> keyBindings();

// The binding as one line of help: its label, then its action.
std::string keyHelpLine(const KeyBinding& binding);

// Runs the action of every key pressed since the last frame, once each, in table order.
void handleKeys(KeyTargets targets);

} // namespace Talvine
