#pragma once
// Which protocols an HTTP request may be redirected to.

namespace platform::impl {

// A request made over https may only be redirected to https: stepping down to
// plain http would hand the reply to anyone on the way. Others may go to
// either.
const char* RedirectProtocolsFor(const char* url);

}  // namespace platform::impl
