// The program's named mouse cursors, put in the screen's cursor table at
// their numbers (1 to 28) when first asked for. The pictures are the
// program's own, drawn in code under their resource names.
#pragma once

#include <QCursor>

#include <string>
#include <string_view>

inline constexpr int NombreCurseurs = 28;

// The resource name of the cursor at that number ("" outside 1 .. 28).
std::string_view NomCurseur(int numero);

// Loads the cursors into the table when no caller holds them (the counter
// at 0); every call counts.
void ChargerCurseurs();
// Counts one call less; cursors are never unloaded.
void LibererCurseurs();
int CompteurCurseurs();
// How many times the table was filled.
int ChargementsCurseurs();

// The cursor at that number in the screen's table (the arrow when none).
QCursor CurseurEcran(int numero);
// The picture of a cursor by resource name (32 x 32, transparent around);
// a null image for an unknown name.
QImage ImageCurseur(std::string_view nom);

// Announces the unit (module start-up).
void InitialiserRessources();
