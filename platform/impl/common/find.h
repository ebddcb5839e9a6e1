#pragma once
// Folder searches of the plain file layer.
#include "platform/types.h"

namespace platform::impl {

// A search handle (handle table, kind Find) with the first entry filled, or -1.
int FindFirstLoose(const char* pattern, FindEntry* entry);
int FindNextLoose(int handle, FindEntry* entry);
int FindCloseLoose(int handle);
bool IsLooseFindHandle(int handle);

// Wildcard match on Shift-JIS names: '*' any run, '?' one character (a
// double-byte character counts as one), ASCII letters without case.
bool WildcardMatch(const char* name, const char* pattern);

}  // namespace platform::impl
