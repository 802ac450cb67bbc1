// The list grid's in-place entry: a line created through the creation line
// or modified, cell after cell, and the entry field laid over a cell.
//
// TSaisieListe is owned by the grid. A creation walks the named columns in
// their creation order, a modification the editable columns from the cell
// clicked; each cell is entered by the grid's EditerColonne, and the next
// cell follows the key that validated the entry (DeplacementParDefaut, or
// what SurContinuerEdition answers). While a cell is entered it is shown
// blank, the grid neither scrolls nor selects, and a click only ends the
// entry. Every step is first asked (PeutCreer, PeutModifier) and the end is
// announced (SurTerminerCreation for each created line, SurTerminerEdition
// once).
#pragma once

#include "ui/grille/ChampsSaisie.h"
#include "ui/grille/RynCustomListGeometrie.h"

#include <string>

class TRynCustomList;

class TSaisieListe {
public:
    // The grid must outlive its entry.
    explicit TSaisieListe(TRynCustomList& liste) : l_(liste) {}
    TSaisieListe(const TSaisieListe&) = delete;
    TSaisieListe& operator=(const TSaisieListe&) = delete;

    // True while a cell is being entered.
    bool EnCours() const { return enCours_; }
    // The cell shown blank during its entry, or (-1, -1).
    TListCoord CelluleBlanche() const { return celluleBlanche_; }

    // The creation from a click on the creation line's cell, the
    // modification from a double click on a data cell.
    void SaisirCreation(TListCoord cellule);
    void SaisirModification(TListCoord cellule);

private:
    void EditerCellule(int colonne, int ligne, TypeToucheDeValidation& touche, bool& continuer, bool creation);
    void ChercherColonneEditable(int& colonne, int sens, bool& continuer) const;

    TRynCustomList& l_;
    bool enCours_ = false;
    TListCoord celluleBlanche_{-1, -1};
};

// Entry over cell (colonne, ligne) of the list, in its font and row height.
bool SaisirTexteCellule(TRynCustomList* liste, int typeDonnee, int colonne, int ligne, int longueurMax,
                        bool selectionnerTout, bool videAnnule, TypeGestionTouches gestion,
                        TypeToucheDeValidation& touche, std::string& texte);
// The same, the characters shown as "*", the whole text selected: typing
// replaces a masked password the user cannot read, never adds to it.
bool SaisirMotDePasseCellule(TRynCustomList* liste, int typeDonnee, int colonne, int ligne, int longueurMax,
                             bool videAnnule, TypeGestionTouches gestion, TypeToucheDeValidation& touche,
                             std::string& texte);
