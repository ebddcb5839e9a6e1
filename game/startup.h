#pragma once
// Start-up: the first act of the frame loop, before any window exists.
#include "engine/string.h"

struct GameParts;

// The one word the program accepts on its command line.
enum class CommandLineWord { Fullscreen, Window, Steam, Refused };

// Compared whole and case-sensitively: "fullscreen", "window" or "steam".
CommandLineWord readCommandLineWord(const Zorel::String& commandLine);

// Installs the game services over the environment (createGameEnv), then
// false when the command line is refused (nothing else is then done). The
// top-level scene is built with the given parts.
bool startUp(const GameParts& parts);

// The window shows gameEnv->windowTitle, marked " [Test]" in developer mode.
void applyWindowTitle();
