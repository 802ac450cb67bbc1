// Message texts of the web service, looked up by key ("EcrSvcWPrincipalErreur403").
//
// The localisation layer installs its look-up with InstallerTraductionCles;
// a key it does not know (empty text), or any key before it is installed,
// gives the program's built-in French text, and a key without one gives "".
// Texts are Windows-1252. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <string_view>

using TTraductionCles = std::function<std::string(std::string_view cle)>;

std::string TexteCleSvcW(std::string_view cle);

// Installs (or, with an empty function, removes) the look-up; returns the
// previous one.
TTraductionCles InstallerTraductionCles(TTraductionCles traduction);
