// Message texts of the HTTP front end, looked up by key
// ("EcrSvcWPrincipalErreur403") in the text dictionary; the program's French
// texts are in its language module (resources/lang). A key the dictionary
// lacks gives the key itself. Texts are Windows-1252.
#pragma once

#include <string>
#include <string_view>

std::string TexteCleSvcW(std::string_view cle);
