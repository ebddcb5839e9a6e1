#pragma once
// The script host: how the game runs a script file. A host owns a machine
// over the one shared global object; loading a file compiles it, merges it
// into the global object and runs its top-level code, so files loaded one
// after another build up one program. Hosts are plain objects; the global
// object and everything defined in it outlive them.

#include <string>
#include <unordered_map>

#include "engine/string.h"
#include "script/values/variable.h"
#include "script/vm.h"

namespace Zorel {

class psl {
public:
    // Installs the built-in globals and libraries again (each host resets the
    // built-in names) and sets the C library's locale to the user's, with the
    // numeric part kept "C" so that number texts and "%f" read as scripts
    // expect.
    psl();
    // The global `this` is cleared when it still names this host's machine,
    // so that it never holds the address of a machine that is gone.
    virtual ~psl();
    psl(const psl&) = delete;
    psl& operator=(const psl&) = delete;

    // Loads, compiles and runs one script file, always through the kit's file
    // layer, whatever its size. A missing file loads as an empty script (with a
    // warning in the log). A file that does not compile shows "PARSE_ERROR"
    // with Retry (read and compile it again) and Cancel (the program ends with
    // status -1). Returns only after success; asynchronous loading is off
    // during the load and on after it.
    void load(const Zorel::String& path);

    // The global of that name, shared; a name no script defined is added to
    // the global object holding an empty object.
    PSL::variable get(const Zorel::String& name);
    // A new, empty thread made by calling the global `thread`: substitute a
    // function into it (=) and resume it with the call operators.
    PSL::variable newThread();

    // The game's registration of native-function groups ("battler", "font",
    // "effect", "core"), installed into the machine's global object. Unset
    // until start-up stores it; until then bind installs nothing.
    using BindHook = void (*)(PSL::PSLVM* machine, const char* group);
    static BindHook bindHook;
    // What the script global `bind` calls: the hook with the group's text (the
    // absent string gives ""). The machine argument is not followed; the hook
    // gets a machine of its own over the shared global object.
    static void bindNative(PSL::PSLVM* machine, PSL::variable::string group);

    // Compiled forms of scripts by path, consulted before a file is read: a
    // form that begins F1 00 is run in place of the file. Nothing in the game
    // adds entries, so every load compiles its file. destroyCache empties it.
    struct PathHash {
        size_t operator()(const Zorel::String& path) const { return std::hash<std::string>()(path); }
    };
    static std::unordered_map<Zorel::String, Zorel::Bytes, PathHash> cache;
    static void destroyCache();

    // Whether scripts may read the standard input (strlib getchar and gets):
    // set while a developer console is open, and by command-line runners.
    // Otherwise the input counts as closed and reads meet its end at once.
    static bool standardInput;

    Zorel::String path;  // the file loaded last
    PSL::PSLVM vm;
};

// Loads data/psl/define.psl and then data/psl/common.psl, each with a host
// of its own that is gone after its load.
void loadCommonScripts();

}  // namespace Zorel
