#pragma once
// Small scoped helpers for fixtures that change something global: each puts
// the previous state back when it goes out of scope, on every exit (a failed
// ASSERT returns from the test body early and still runs them).
#include <filesystem>
#include <utility>

namespace testsupport {

// The working folder, changed for the helper's lifetime.
class ScopedWorkingFolder {
public:
    explicit ScopedWorkingFolder(const std::filesystem::path& folder) : previous(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~ScopedWorkingFolder() {
        std::error_code ignored;
        std::filesystem::current_path(previous, ignored);
    }
    ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
    ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

private:
    std::filesystem::path previous;
};

// A global variable set to a value for the helper's lifetime.
template <class T>
class ScopedValue {
public:
    ScopedValue(T& slot, T value) : slot(slot), previous(std::exchange(slot, std::move(value))) {}
    ~ScopedValue() { slot = std::move(previous); }
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;

private:
    T& slot;
    T previous;
};

// Runs `undo` when the helper goes out of scope: for an installation that
// has its own removal call.
template <class Undo>
class ScopedUndo {
public:
    explicit ScopedUndo(Undo undo) : undo(std::move(undo)) {}
    ~ScopedUndo() { undo(); }
    ScopedUndo(const ScopedUndo&) = delete;
    ScopedUndo& operator=(const ScopedUndo&) = delete;

private:
    Undo undo;
};

}  // namespace testsupport
