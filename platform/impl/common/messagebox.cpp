// Message boxes through SDL, which shows them even before SDL_Init; without a
// display they go to stderr and take a preset answer. SDL is opened only when
// a box is to be shown on a display (in the game it is loaded already), so
// the programs that never draw do not load it at start-up.
#include <SDL.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/impl/common/charset.h"
#include "platform/kit.h"
#include "platform/os.h"
#include "platform/sjis.h"
#include "platform/testing_files.h"

namespace platform {
namespace {

// The button ids the game's boxes have always used.
constexpr int retryId = 4;
constexpr int cancelId = 2;
constexpr int okId = 1;

// One mutex for both lists: the answers waiting for boxes without a display, and the record of the
// boxes shown.
struct BoxState {
    std::mutex mutex;
    std::deque<Answer> queued;
    std::vector<testing::MessageBoxRecord> log;
};

// Never freed, so a box raised while static objects are being destroyed still finds its state.
BoxState& state() {
    static BoxState* instance = new BoxState;
    return *instance;
}

// The headless option wins over the environment. SDL's offscreen and dummy drivers show nothing,
// so they count as no display, and a display variable that is set but empty counts as unset.
bool hasDisplay() {
    if (CurrentPlatformOptions().headless) return false;
    if (const char* driver = std::getenv("SDL_VIDEODRIVER")) {
        if (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) return false;
    }
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

using ShowFunction = int (*)(const SDL_MessageBoxData*, int*);

// SDL's SDL_ShowMessageBox, or null when the library cannot be opened.
ShowFunction sdlShowMessageBox() {
    // The library is opened on the first call and the outcome is kept, a failure included, so
    // later boxes do not try again or repeat the message. It is not closed, because the function
    // pointer must stay valid.
    static const ShowFunction show = [] {
        void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_GLOBAL);
        if (!library) {
            std::fprintf(stderr, "message box: cannot open SDL (%s)\n", dlerror());
            return ShowFunction(nullptr);
        }
        return reinterpret_cast<ShowFunction>(dlsym(library, "SDL_ShowMessageBox"));
    }();
    return show;
}

// Returns false when SDL cannot be loaded or cannot show the box; the answer is then untouched and
// ShowMessageBox falls back to the preset one.
bool showWithSdl(const std::string& text, const std::string& caption, Buttons buttons, Answer* answer) {
    const ShowFunction show = sdlShowMessageBox();
    if (!show) return false;
    // Return stands for Retry and Escape for Cancel. In the single-button box below, both keys
    // press OK.
    SDL_MessageBoxButtonData retryCancel[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, retryId, "Retry"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, cancelId, "Cancel"},
    };
    SDL_MessageBoxButtonData ok[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, okId, "OK"},
    };
    const bool isRetry = buttons == Buttons::RetryCancel;
    // Zeroed first, so the box has no parent window and the default colours.
    SDL_MessageBoxData data{};
    data.flags = isRetry ? SDL_MESSAGEBOX_WARNING : SDL_MESSAGEBOX_ERROR;
    data.title = caption.c_str();
    data.message = text.c_str();
    data.numbuttons = isRetry ? 2 : 1;
    data.buttons = isRetry ? retryCancel : ok;
    // Holds a value that is no button's id, so a box closed without a choice cannot pass for
    // Retry.
    int pressed = -1;
    if (show(&data, &pressed) != 0) return false;
    if (!isRetry)
        *answer = Answer::Ok;
    else
        *answer = pressed == retryId ? Answer::Retry : Answer::Cancel;  // closed = Cancel
    return true;
}

// An OK box returns before the queue is looked at, so queued answers are used up by Retry/Cancel
// boxes only, oldest first. With nothing queued the answer is Cancel, which keeps an unattended
// run from retrying forever.
Answer presetAnswer(const std::string& text, const std::string& caption, Buttons buttons) {
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
    if (buttons != Buttons::RetryCancel) return Answer::Ok;
    std::lock_guard lock(state().mutex);
    if (state().queued.empty()) return Answer::Cancel;
    const Answer answer = state().queued.front();
    state().queued.pop_front();
    // A queued answer that such a box does not offer, such as Ok, becomes Cancel.
    return answer == Answer::Retry ? Answer::Retry : Answer::Cancel;
}

}  // namespace

Answer ShowMessageBox(const char* text, const char* caption, Buttons buttons) {
    const std::string rawText = text ? text : "";
    const std::string rawCaption = caption ? caption : "";
    const std::string utf8Text = impl::ToUtf8Lossy(rawText);
    const std::string utf8Caption = impl::ToUtf8Lossy(rawCaption);
    Answer answer = Answer::Ok;
    if (!hasDisplay() || !showWithSdl(utf8Text, utf8Caption, buttons, &answer))
        answer = presetAnswer(utf8Text, utf8Caption, buttons);
    // Locked only now: presetAnswer takes the same mutex, which is not recursive, and a box on
    // screen would hold it until the user answers.
    std::lock_guard lock(state().mutex);
    // The log keeps the text as the caller passed it, not the UTF-8 form that was displayed.
    state().log.push_back({rawText, rawCaption, buttons, answer});
    return answer;
}

void ConsoleOpen() {}
void ConsoleClose() {}

void ConsoleWrite(const char* text) {
    std::string_view bytes(text);
    if (CurrentPlatformOptions().consoleUtf8) {
        // Text that does not convert falls through and is written as its original bytes, so
        // nothing is lost.
        if (std::optional<std::string> utf8 = ToUtf8(bytes)) {
            std::fwrite(utf8->data(), 1, utf8->size(), stdout);
            return;
        }
    }
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

namespace testing {

void QueueMessageBoxAnswer(Answer answer) {
    std::lock_guard lock(state().mutex);
    state().queued.push_back(answer);
}

std::vector<MessageBoxRecord> MessageBoxLog() {
    std::lock_guard lock(state().mutex);
    return state().log;
}

// Also drops the answers still queued, so one test's leftovers do not reach the next.
void ClearMessageBoxLog() {
    std::lock_guard lock(state().mutex);
    state().log.clear();
    state().queued.clear();
}

}  // namespace testing

}  // namespace platform
