// Texts of the shell's dictionary keys: the language module's text when it
// has one, else the built-in French text given here.
#pragma once

#include <string>
#include <string_view>

std::string TexteCle(std::string_view cle);
