/*
 * Works out which colour kind belongs to each leading column of the four service lists and keeps
 * the result in one 20-byte table. A fill first clears the table, then looks up each column by
 * list and identifier and stores its kind at the entry derived from its position. Readers get a
 * reference to that same table, so a later fill changes what they see.
 */
#include "model/preferences/SupServices.h"

#include "model/preferences/SupColon.h"

#include <string>

uint8_t ReglageServices = 0;

namespace {

std::array<uint8_t, 4 * NombreColonnesCouleurs> gCouleurs{};

constexpr uint8_t ListeSM = 16, ListeSP = 18, ListeSC = 20, ListeSS = 22;

// The position of a column in its list (0 when it is not there).
int32_t Position(uint8_t liste, const char* id)
{
    // The lookup moves the current column, so the position is read before the stack restores the
    // caller's column.
    EmpilerColonne();
    const int32_t p = SelectionnerColonne(liste, id) ? static_cast<int32_t>(ColonneCourant().Position) : 0;
    DepilerColonne();
    return p;
}

// Entry `indice` (0..4) of group `groupe`; nothing outside.
void Poser(int groupe, int32_t indice, uint8_t genre)
{
    // Callers rely on this test to drop results such as -1 for a missing column. Group 2, entry 3
    // lands in byte 13.
    if (indice >= 0 && indice < NombreColonnesCouleurs)
        gCouleurs[static_cast<size_t>(groupe * NombreColonnesCouleurs + indice)] = genre;
}

} // namespace

const std::array<uint8_t, 4 * NombreColonnesCouleurs>& ColonnesCouleurs()
{
    return gCouleurs;
}

void InitialiserColonnesCouleurs(bool colonneMatiere)
{
    // Entries that no column claims must read as no colour, so values from an earlier fill are
    // cleared first.
    gCouleurs.fill(CouleurAucune);

    // Summary by subject: entry i is column position i + 1.
    Poser(0, Position(ListeSM, "ColFamilleSM") - 1, CouleurFamille);
    if (colonneMatiere) {
        Poser(0, Position(ListeSM, "ColMatiereSM") - 1, CouleurMatiere);
        Poser(0, Position(ListeSM, "ColProfesseurSM") - 1, CouleurProfesseur);
        Poser(0, Position(ListeSM, "ColDiplomeSM") - 1, CouleurDiplome);
    } else {
        // Without the subject column the subject colour takes fixed entry 1, and the two columns
        // below use their position unshifted.
        Poser(0, 1, CouleurMatiere);
        Poser(0, Position(ListeSM, "ColProfesseurSM"), CouleurProfesseur);
        Poser(0, Position(ListeSM, "ColDiplomeSM"), CouleurDiplome);
    }

    Poser(1, Position(ListeSP, "ColFamilleSP"), CouleurFamille);
    Poser(1, Position(ListeSP, "ColProfesseurSP"), CouleurProfesseur);
    Poser(1, Position(ListeSP, "ColMatiereSP"), CouleurMatiere);
    Poser(1, Position(ListeSP, "ColDiplomeSP"), CouleurDiplome);

    Poser(2, Position(ListeSC, "ColFamilleSC"), CouleurFamille);
    Poser(2, Position(ListeSC, "ColDiplomeSC"), CouleurDiplome);
    const int32_t matiere = Position(ListeSC, "ColMatiereSC");
    const int32_t professeur = Position(ListeSC, "ColProfesseurSC");
    // Subject and teacher are shifted together: if either lies outside 1..4, both move down by
    // one. Positions 2 and 5 give entries 1 and 4, while 2 and 4 stay as they are.
    const bool dedans = matiere >= 1 && matiere <= 4 && professeur >= 1 && professeur <= 4;
    Poser(2, dedans ? matiere : matiere - 1, CouleurMatiere);
    Poser(2, dedans ? professeur : professeur - 1, CouleurProfesseur);

    Poser(3, Position(ListeSS, "ColFamilleSS"), CouleurFamille);
    Poser(3, Position(ListeSS, "ColSalleSS"), CouleurSalle);
    Poser(3, Position(ListeSS, "ColMatiereSS"), CouleurMatiere);
    Poser(3, Position(ListeSS, "ColProfesseurSS"), CouleurProfesseur);
    Poser(3, Position(ListeSS, "ColDiplomeSS"), CouleurDiplome);
}
