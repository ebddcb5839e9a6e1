#pragma once
// The parts of the game the program installs into the shell's seams.
void installGameParts();
