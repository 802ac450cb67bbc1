// Message texts of the HTTP front end, looked up by key
// ("EcrSvcWPrincipalErreur403") through the program's key look-up
// (TraduireCle); a key the dictionary lacks gives the built-in French text
// below. Texts are Windows-1252.
#pragma once

#include <string>
#include <string_view>

std::string TexteCleSvcW(std::string_view cle);
