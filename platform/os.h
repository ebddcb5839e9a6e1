#pragma once
// Operating-system services the game calls directly: message boxes and the
// developer console. Texts are Shift-JIS bytes.

namespace platform {

enum class Buttons { Ok, RetryCancel };
enum class Answer { Ok, Retry, Cancel };

// Shows a modal box and waits for the answer. Works before InitializeKit.
// Without a display (headless runs, the offscreen driver, or when the box
// cannot be shown) caption and text go to stderr and the answer is the next
// one queued by the tests for a Retry/Cancel box, else Cancel (Ok boxes answer
// Ok), so an unattended run never waits or retries forever.
Answer ShowMessageBox(const char* text, const char* caption, Buttons buttons);

// The developer console is the process's stdout and stdin, so opening and
// closing it does nothing.
void ConsoleOpen();
void ConsoleClose();
// Writes a Shift-JIS text to the console as it is, or converted to UTF-8 when
// the program asked for it (PlatformOptions::consoleUtf8); a text that does
// not convert goes out unchanged.
void ConsoleWrite(const char* text);

}  // namespace platform
