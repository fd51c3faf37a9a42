// Whether a web address answers: the help item opens the office's help page
// only when it does, and the installed guide otherwise.
#pragma once

#include <string>

namespace korvane {

// True when an http(s) address gives a response that is not an error (a
// redirect followed) within timeoutSeconds. Any other scheme, a name that
// does not resolve, a refused connection, an error status or a timeout give
// false. Blocks: call it off the window thread.
bool webAddressAnswers(const std::string& url, long timeoutSeconds);

} // namespace korvane
