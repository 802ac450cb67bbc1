// The program's colour sets. Every picture of the skin and of the program
// is drawn in one family (Olive) and recoloured at run time into the set
// the user picked; until a skin is applied the toolkit paints in the grey
// set. Colours are 32-bit values with red in the low byte.
#pragma once

#include "runtime/ChainesRessources.h"

#include <array>
#include <cstdint>
#include <string>

using TColor = std::uint32_t;

// Seven shades from the lightest to the darkest, and the name shown to the
// user. A set whose seven colours are all 0 means "no set given yet".
struct TJeuxCouleurs {
    TColor Nuance1 = 0;
    TColor Nuance2 = 0;
    TColor Nuance3 = 0;
    TColor Nuance4 = 0;
    TColor Nuance5 = 0;
    TColor Nuance6 = 0;
    TColor Nuance7 = 0;
    std::string Nom;

    // Nuance(1) .. Nuance(7).
    TColor Nuance(int n) const;
    bool Vide() const;
    // The seven colours are equal (the names may differ).
    bool MemesCouleurs(const TJeuxCouleurs& autre) const;
};

// The 21 sets, in the program's order (0 Gris "Souris" .. 20 Azur); each
// name is the current text of its resource string.
constexpr int NombreJeuxCouleurs = 21;
const TJeuxCouleurs& JeuCouleurs(int numero);

const TJeuxCouleurs& JeuCouleursGris();
const TJeuxCouleurs& JeuCouleursArdoise();
const TJeuxCouleurs& JeuCouleursTomette();
const TJeuxCouleurs& JeuCouleursOlive();
const TJeuxCouleurs& JeuCouleursCaramel();
const TJeuxCouleurs& JeuCouleursIris();
const TJeuxCouleurs& JeuCouleursMenthe();
const TJeuxCouleurs& JeuCouleursGivre();
const TJeuxCouleurs& JeuCouleursViolette();
const TJeuxCouleurs& JeuCouleursChocolat();
const TJeuxCouleurs& JeuCouleursNoisette();
const TJeuxCouleurs& JeuCouleursAmande();
const TJeuxCouleurs& JeuCouleursBonbon();
const TJeuxCouleurs& JeuCouleursMauve();
const TJeuxCouleurs& JeuCouleursBleuet();
const TJeuxCouleurs& JeuCouleursMandarine();
const TJeuxCouleurs& JeuCouleursPrairie();
const TJeuxCouleurs& JeuCouleursFraise();
const TJeuxCouleurs& JeuCouleursChamois();
const TJeuxCouleurs& JeuCouleursBanquise();
const TJeuxCouleurs& JeuCouleursAzur();

// The resource strings of the 21 names (RS_OLConstantesCouleurGris ..).
const std::array<TChaineRessource, NombreJeuxCouleurs>& ChainesJeuxCouleurs();
// Registers them with the localisation layer's table (once).
void InitialiserOLConstantes();
