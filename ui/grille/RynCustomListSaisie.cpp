/*
 * Runs in-place entry as plain loops: EditerCellule returns once a cell is done, and the key and
 * go-on flag it hands back choose the next cell. TRynCustomList's methods start the entry,
 * directly or through LanceurSaisie, and turn a key into a move, which TSaisieListe's loops apply
 * as creation steps or as grid columns and rows. During an entry, operation_ and the swapped
 * goEditing and goRangeSelect options hold the grid in entry mode. The free functions at the end
 * lay a text field over a cell's rectangle.
 */
#include "ui/grille/RynCustomListSaisie.h"

#include "ui/grille/RynCustomList.h"

#include <algorithm>

// --- the grid's face ---------------------------------------------------------------

bool TRynCustomList::EditionPossible() const
{
    return ARynOption(AvecCreation) || ARynOption(AvecModification);
}

void TRynCustomList::SaisirCreation(TListCoord cellule)
{
    // The launcher receives a closure holding the grid's pointer and a copy of the cell, so the
    // grid must still exist whenever the closure runs.
    if (LanceurSaisie)
        LanceurSaisie([this, cellule] { saisie_.SaisirCreation(cellule); });
    else
        saisie_.SaisirCreation(cellule);
}

void TRynCustomList::SaisirModification(TListCoord cellule)
{
    if (LanceurSaisie)
        LanceurSaisie([this, cellule] { saisie_.SaisirModification(cellule); });
    else
        saisie_.SaisirModification(cellule);
}

TListCoord TRynCustomList::DeplacementApresCreation(TListCoord, TypeToucheDeValidation touche) const
{
    // X counts creation steps here, not grid columns: Return goes from step 2 to step 3, while
    // another key leaves the step as it is, so the same column is entered again unless
    // SurContinuerEdition changes the move.
    return touche == TypeToucheDeValidation::tvRetour ? TListCoord{1, 0} : TListCoord{0, 0};
}

TListCoord TRynCustomList::DeplacementApresModification(TListCoord, TypeToucheDeValidation touche) const
{
    using T = TypeToucheDeValidation;
    // X is a move in columns and Y in rows; {0, 0} enters the same cell again unless
    // SurContinuerEdition answers otherwise.
    switch (touche) {
    case T::tvAucune: return {0, 0};
    case T::tvRetour:
    case T::tvFlecheBas:
    case T::tvPageBas: return {0, 1};
    case T::tvTabulationArriere:
    case T::tvDebut:
    case T::tvFlecheGauche: return {-1, 0};
    case T::tvFlecheHaut:
    case T::tvPageHaut: return {0, -1};
    case T::tvTabulationAvant:
    case T::tvFin:
    case T::tvFlecheDroite: return {1, 0};
    }
    return {0, 0};
}

TListCoord TRynCustomList::DeplacementParDefaut(TListCoord cellule, TypeToucheDeValidation touche) const
{
    return operation_ == AvecCreation ? DeplacementApresCreation(cellule, touche)
                                      : DeplacementApresModification(cellule, touche);
}

// --- the entry of lines ---------------------------------------------------------------

void TSaisieListe::EditerCellule(int colonne, int ligne, TypeToucheDeValidation& touche, bool& continuer,
                                 bool creation)
{
    l_.DeplacerCourante(colonne, ligne, true);
    if (creation)
        l_.RendreVisible({colonne, ligne});
    celluleBlanche_ = {colonne, ligne};
    enCours_ = true;
    // repaint() draws at once, so the cell is already blank when EditerColonne starts; update()
    // would wait for the event loop.
    l_.viewport()->repaint();
    if (!creation)
        l_.SuspendreBulles(true);
    // A destructor does the reset so that the flag, the blank cell and the bubbles are restored
    // even if EditerColonne throws.
    struct Fin {
        TSaisieListe* s;
        bool creation;
        ~Fin()
        {
            s->enCours_ = false;
            s->celluleBlanche_ = {-1, -1};
            if (!creation)
                s->l_.SuspendreBulles(false);
            s->l_.viewport()->update();
        }
    } fin{this, creation};
    l_.EditerColonne(colonne, ligne, touche, continuer);
}

void TSaisieListe::SaisirCreation(TListCoord cellule)
{
    if (!l_.PeutCreer(cellule)) {
        l_.Click();
        return;
    }
    // Without named columns there are no steps to walk: the grid is left in creation mode on the
    // cell, and operation_ and the options are not reset here.
    if (l_.NombreColonnesNommees() == 0) {
        l_.AnnulerSelection();
        l_.operation_ = AvecCreation;
        l_.options_ = (l_.options_ & ~static_cast<TListOptions>(goRangeSelect)) | goEditing;
        l_.DeplacerCourante(cellule.X, cellule.Y, true);
        l_.Click();
        return;
    }
    const TListCoord courante = l_.Courante();
    TListCoord memoire{std::clamp(courante.X, 0, l_.ColCount() - 1), std::clamp(courante.Y, 0, l_.RowCount() - 1)};
    l_.operation_ = AvecCreation;
    l_.options_ = (l_.options_ & ~static_cast<TListOptions>(goRangeSelect)) | goEditing;
    bool continuer = true;
    const int ligne = l_.FixedRows() - 1;
    while (continuer) {
        l_.AnnulerSelection();
        int etape = 1;
        bool edite = false;
        TListCoord derniere = cellule;
        while (continuer) {
            // Reset at each step so that a column which cannot be edited counts as validated by
            // Return: if step 2 is skipped, the default move of 1 leads to step 3.
            TypeToucheDeValidation touche = TypeToucheDeValidation::tvRetour;
            // Stepping out of the range leaves continuer true, which marks the line as finished
            // rather than abandoned.
            if (etape < 1 || etape > l_.NombreColonnesNommees())
                break;
            const int colonne = l_.ColonneGrilleDeCreation(etape);
            if (colonne < 0)
                break;
            if (l_.ColonneEditable(colonne)) {
                EditerCellule(colonne, ligne, touche, continuer, true);
                edite = true;
                derniere = {colonne, ligne};
            }
            if (continuer) {
                TListCoord suivant = l_.DeplacementParDefaut(derniere, touche);
                if (l_.SurContinuerEdition)
                    l_.SurContinuerEdition(&l_, derniere, touche, suivant);
                etape += suivant.X;
            }
        }
        // Without this, a line with no editable column and no handler to stop it would restart
        // forever.
        if (!edite)
            continuer = false;
        if (continuer)
            continuer = l_.SurTerminerCreation ? l_.SurTerminerCreation(&l_) : true;
        // Clamped again because SurTerminerCreation may have changed the row or column count.
        memoire = {std::clamp(memoire.X, 0, l_.ColCount() - 1), std::clamp(memoire.Y, 0, l_.RowCount() - 1)};
        l_.DeplacerCourante(memoire.X, memoire.Y, true);
        l_.RendreVisible(memoire);
    }
    if (l_.SurTerminerEdition)
        l_.SurTerminerEdition(&l_);
    l_.operation_ = 0;
    l_.options_ = (l_.options_ & ~static_cast<TListOptions>(goEditing)) | goRangeSelect;
    l_.InvaliderLigne(ligne);
}

void TSaisieListe::ChercherColonneEditable(int& colonne, int sens, bool& continuer) const
{
    // With columns 0 to 4 and only 1 editable, a search from 3 with sens -1 stops at 1; with sens
    // 1 it runs to 5 and clears continuer.
    while (colonne >= 0 && colonne < l_.ColCount() && !l_.ColonneEditable(colonne))
        colonne += sens;
    continuer = colonne >= 0 && colonne < l_.ColCount();
}

void TSaisieListe::SaisirModification(TListCoord cellule)
{
    if (!l_.PeutModifier(cellule)) {
        l_.DblClickPlateforme();
        return;
    }
    l_.SignalerModification();
    l_.operation_ = AvecModification;
    l_.options_ = (l_.options_ & ~static_cast<TListOptions>(goRangeSelect)) | goEditing;
    if (l_.NombreColonnesNommees() == 0) {
        l_.InvaliderLignes(l_.selection_);
        EnsembleReinitialiser(l_.selection_);
        l_.SelectionnerLigne(cellule.Y - l_.FixedRows() + 1);
        l_.InvaliderLigne(cellule.Y);
        return;
    }
    int colonne = cellule.X, ligne = cellule.Y;
    // A double click on a column that cannot be edited skips the loop, so SurTerminerEdition is
    // not called, but the mode is still reset below.
    bool continuer = l_.ColonneEditable(colonne);
    TypeToucheDeValidation touche = TypeToucheDeValidation::tvRetour;
    while (continuer) {
        EditerCellule(colonne, ligne, touche, continuer, false);
        if (continuer) {
            TListCoord d = l_.DeplacementParDefaut({colonne, ligne}, touche);
            if (l_.SurContinuerEdition)
                l_.SurContinuerEdition(&l_, {colonne, ligne}, touche, d);
            int c = colonne + d.X;
            const int r = ligne + d.Y;
            // Fixed rows are excluded, so moving up from the first data row ends the entry.
            continuer = c >= 0 && c < l_.ColCount() && r >= l_.FixedRows() && r < l_.RowCount();
            if (continuer) {
                // A move of one column searches on past columns that cannot be edited; a longer
                // jump must land on an editable one. With no sideways move, the column has just
                // been edited and needs no test.
                if (d.X == 1 || d.X == -1)
                    ChercherColonneEditable(c, d.X, continuer);
                else if (d.X != 0)
                    continuer = l_.ColonneEditable(c);
            }
            if (continuer) {
                colonne = c;
                ligne = r;
                l_.InvaliderLignes(l_.selection_);
                EnsembleReinitialiser(l_.selection_);
                l_.SelectionnerLigne(ligne - l_.FixedRows() + 1);
                l_.InvaliderLigne(ligne);
                l_.DeplacerCourante(colonne, ligne, true);
                l_.MontrerSelection();
                l_.SignalerSelection();
            }
        }
        if (!continuer && l_.SurTerminerEdition)
            l_.SurTerminerEdition(&l_);
    }
    l_.operation_ = 0;
    l_.options_ = (l_.options_ & ~static_cast<TListOptions>(goEditing)) | goRangeSelect;
    l_.DblClickPlateforme();
}

// --- the entry field over a cell ------------------------------------------------------

namespace {

bool SaisirDansCelluleListe(TRynCustomList* liste, int colonne, int ligne, int longueurMax, bool selectionnerTout,
                            bool videAnnule, TypeGestionTouches gestion, TypeToucheDeValidation& touche,
                            std::string& texte, bool motDePasse)
{
    QRect rectangle;
    liste->RectangleCellule(colonne, ligne, rectangle);
    return SaisirTexteSurZone(liste->viewport(), liste->font(), rectangle, longueurMax, selectionnerTout, videAnnule,
                              gestion, touche, texte, motDePasse);
}

} // namespace

// The unnamed second parameter takes no part in the entry.
bool SaisirTexteCellule(TRynCustomList* liste, int, int colonne, int ligne, int longueurMax, bool selectionnerTout,
                        bool videAnnule, TypeGestionTouches gestion, TypeToucheDeValidation& touche,
                        std::string& texte)
{
    return SaisirDansCelluleListe(liste, colonne, ligne, longueurMax, selectionnerTout, videAnnule, gestion, touche,
                                  texte, false);
}

bool SaisirMotDePasseCellule(TRynCustomList* liste, int, int colonne, int ligne, int longueurMax, bool videAnnule,
                             TypeGestionTouches gestion, TypeToucheDeValidation& touche, std::string& texte)
{
    return SaisirDansCelluleListe(liste, colonne, ligne, longueurMax, true, videAnnule, gestion, touche, texte, true);
}
