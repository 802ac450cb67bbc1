// The list grid's gestures: selection by the keyboard, the typed search and
// the mouse, column sizing and the moving of columns and rows, the drag of
// lines out of the list (deletion) or within it (moving), and the header
// hints of a string list.
//
// TGestesListe is owned by the grid, which hands it its key and mouse
// events. It keeps the state of a gesture in progress: the drag timer and
// its ghost window, the hint window, the column being sized or the column
// or row being moved, the typed search. What a gesture does goes through
// the grid: a selection, a move or a deletion is asked first (PeutSelectionner,
// PeutDeplacer, PeutSupprimer) and then announced, as every user operation
// of the grid. Delays (the drag timer, the typed search) read
// HorlogeUI::Maintenant().
#pragma once

#include "ui/grille/RynCustomListGeometrie.h"

#include <QCursor>
#include <QPoint>

#include <cstdint>
#include <memory>
#include <string>

class QContextMenuEvent;
class QKeyEvent;
class QMouseEvent;
class QWidget;
class TRynCustomList;
enum class EtatGrille;

// The small frameless window that follows the mouse during a drag or shows
// a header hint.
class TFantomeListe;

class TGestesListe {
public:
    // The grid must outlive its gestures.
    explicit TGestesListe(TRynCustomList& liste);
    ~TGestesListe();
    TGestesListe(const TGestesListe&) = delete;
    TGestesListe& operator=(const TGestesListe&) = delete;

    // The grid's events. Mouvement and Relacher answer whether the grid's
    // own end of the event follows (the default handling, OnMouseUp).
    void Touche(QKeyEvent* e);
    void Appui(QMouseEvent* e);
    void DoubleClic(QMouseEvent* e);
    bool Mouvement(QMouseEvent* e);
    bool Relacher(QMouseEvent* e);
    void Sortie();
    void FocusPerdu();
    void MenuContextuel(QContextMenuEvent* e);

    EtatGrille Etat() const { return etat_; }
    // The x of the dotted line of the column being sized; the column or row
    // before which the one being moved would go.
    int PositionTaille() const { return positionTaille_; }
    int CibleDeplacement() const { return deplacementCible_; }

    const std::string& TexteRecherche() const { return recherche_; }
    void ViderRecherche() { recherche_.clear(); }

    // The drag timer's tick; the drag starts once the delay has passed.
    void TickMinuterie();
    bool MinuterieEnAttente() const { return minuterie_ != nullptr; }
    bool FantomeGlisserVisible() const { return fantomeGlisser_; }
    bool FantomeBulleVisible() const { return fantomeBulle_; }
    // The drag or hint window, nullptr when none.
    QWidget* Fantome() const;
    TFantomeListe* FantomeListe() const { return fantome_; }
    // Closes the drag or hint window.
    void FermerFantome();
    QPoint DernierPointEcran() const { return dernierPointEcran_; }
    void SuspendreBulles(bool suspendre);

private:
    struct Minuterie;
    int LigneCourante() const;
    void SelectionnerCommeBas(int ancienneLigne, int nouvelleLigne, bool forcer);
    void ChercherTexte(const QString& caractere, bool retourArriere);
    void PreparerMinuterie(int delai, QPoint pointEcran, TListCoord cellule);
    void LibererMinuterie();
    void DebuterGlisser();
    void ColorerFantome(const QPoint& pointEcran);
    void ExtensionPlage(TListCoord cellule);
    void Basculer(TListCoord cellule);
    bool ZoneRedimensionnement(int x, int y, int& colonne, int& bord) const;
    void PositionnerBulle(TListCoord cellule, const std::string& texte);
    // The end of a button press: the focus, then OnMouseDown.
    void TerminerAppui(QMouseEvent* e);

    TRynCustomList& l_;
    EtatGrille etat_;
    std::string recherche_;
    std::int64_t tempsRecherche_ = 0;
    std::unique_ptr<Minuterie> minuterie_;
    TFantomeListe* fantome_ = nullptr;
    bool fantomeGlisser_ = false, fantomeBulle_ = false;
    bool bullesSuspendues_ = false, showHintAvant_ = false;
    TListCoord celluleFantome_{};
    int colonneTaille_ = -1, positionTaille_ = 0, decalageTaille_ = 0;
    int deplacementDepart_ = 0, deplacementCible_ = 0;
    bool curseurSauve_ = false;
    QCursor curseurAvantBulle_;
    QPoint dernierPointEcran_;
};
