#pragma once
// What answers for a part of the game that is not there (no war map open yet,
// no party, no scene of a kind): each such stand-in writes
// "not built yet: <part>" to the log the first time it is asked anything.
namespace Zorel {

class MissingPart {
public:
    explicit MissingPart(const char* name) : name(name) {}
    // Logs once; a stand-in answers `return missing.note(), value;`.
    void note() const;
    // The part came and went: the next question is logged again.
    void forget() { noted = false; }
    const char* partName() const { return name; }

private:
    const char* name;
    mutable bool noted = false;
};

// For a part a library cannot do without (the units' war scene, their
// party): asked for while none is installed, it writes "not built yet: <part>"
// as an error and ends the program.
[[noreturn]] void notBuilt(const char* part);

}  // namespace Zorel
