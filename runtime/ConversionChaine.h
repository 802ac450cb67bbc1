// Booleans and integers to and from text.
#pragma once

#include <cstdint>
#include <string>

class TMethodesConversionChaine {
public:
    // "vrai" or "faux".
    static std::string BooleenEnChaine(bool b);
    // The integer of the text, 0 when it is not one.
    static int32_t ChaineEnEntier(const std::string& texte);
    // The value as an unsigned 32-bit number in decimal, with leading "0"
    // up to the width (a longer number is not cut): (7, 3) -> "007",
    // (-1, 1) -> "4294967295".
    static std::string EntierEnChaine(int32_t valeur, int largeur);
};
