// The plain sortable string list: a sort band with two sort cursors above
// an inner TRynStringList that keeps its own scroll bars. No skin, no
// hints, no information label. It forwards the inner list's events under
// the same names with itself as sender, so a form treats it as the list.
#pragma once

#include "ui/grille/OLSkinListe.h"

class QFrame;

// Owns no data of its own beyond the sort state: columns, rows and selection live in the inner
// list, and the column and row methods here are forwarded to it.
class TRynSortedStringList : public QWidget, public IHoteTri {
public:
    explicit TRynSortedStringList(QWidget* parent = nullptr);

    // For calls on the list itself. Its events are to be set on this control, whose LierEvenements
    // occupies the list's own handlers.
    TRynStringList* Liste() const { return liste_; }
    QWidget* Bandeau() const;
    // Limited to 0..2; 0 hides the band and gives its height to the list.
    void SetNombreTris(int valeur);
    int NombreTris() const override { return nombreTris_; }
    // 1 or 2, otherwise null. A cursor is returned even while it is hidden, since both exist from
    // construction.
    TCurseurTri* Curseur(int numero) const { return CurseurExistant(numero); }

    // The returned value is the inner list's.
    int AjouterColonne(const std::string& nom, int largeur, TProcDessinColonne entete, TProcDessinColonne creation,
                       TProcDessinColonne cellule, TProcEditionColonne edition, const std::string& bulle);
    void SupprimerColonnes() { liste_->SupprimerColonnes(); }
    void DefinirNombreLignes(int nombre, int mode, int ligne) { liste_->DefinirNombreLignes(nombre, mode, ligne); }
    int LargeurTotale() const { return liste_->LargeurTotale(); }
    // Can be called at any time after construction; it recomputes everything from the current size
    // and the band's visibility.
    void Agencer();

    // Events (the control as sender).
    std::function<void(TRynSortedStringList*)> OnClick, OnDblClick, OnMouseEnter, OnMouseLeave, OnColWidthsChanged,
        OnRowCountChanged, OnRowHeightsChanged, OnTopLeftChanged, SurAfficherInfos, SurModification,
        SurRestaurerPointeurs, SurSauverPointeurs, SurSelection, SurSuppression;
    // Raised after the layout for columns; a row move leaves the layout alone.
    std::function<void(TRynSortedStringList*, int, int)> OnColumnMoved, OnRowMoved;
    std::function<void(TRynSortedStringList*, int)> SurTailleColonneChangee;
    // touche is a reference, so a handler can change the key.
    std::function<void(TRynSortedStringList*, int& touche, Qt::KeyboardModifiers)> OnKeyDown;
    std::function<void(TRynSortedStringList*, Qt::MouseButton, Qt::KeyboardModifiers, int, int)> OnMouseDown,
        OnMouseUp;
    std::function<void(TRynSortedStringList*, int, int, QRect&, TListRynDrawState)> OnDrawCell;
    // The handler answers through the bool reference.
    std::function<void(TRynSortedStringList*, int, int, bool&)> OnSelectCell;
    std::function<void(TRynSortedStringList*, TListCoord, TListCoord)> OnPreTopLeftChanged;
    std::function<std::string(TRynSortedStringList*, int, int)> OnRynHint, SurAccederInfoFantome;
    std::function<bool(TRynSortedStringList*, TListCoord)> SurAccederAuPremier, SurAvancer, SurRequeteCreation,
        SurRequeteDeplacement, SurRequeteModification, SurRequeteSelection, SurRequeteSuppression;
    std::function<bool(TRynSortedStringList*)> SurCreation;
    std::function<void(TRynSortedStringList*, TColor&, TColor&)> SurAccederCouleursFantome;
    std::function<void(TRynSortedStringList*, Qt::MouseButton, Qt::KeyboardModifiers, int, int)> SurDeplacement;
    std::function<int(TRynSortedStringList*, const std::string&)> SurParseur;
    TRynContinuerEditionProc SurContinuerEdition;
    TRynTerminerEditionProc SurTerminerEdition;
    TRynTerminerCreationProc SurTerminerCreation;
    // AnnoncerTri raises one or the other: SurInverserTri for a reversal, SurTrierColonnes
    // otherwise.
    TTrisChangesEvent SurTrierColonnes, SurInverserTri;

    // IHoteTri
    TRynStringList* ListeTri() const override { return liste_; }
    QWidget* BandeauTri() const override;
    TCurseurTri* CurseurExistant(int numero) const override;
    // Returned by reference, like TriEnCours, so the sorting code changes the state kept here
    // directly.
    TypeTrisChanges& TrisChanges() override { return trisChanges_; }
    bool& TriEnCours() override { return triEnCours_; }
    void DefilerTri(int code) override;
    void AnnoncerTri(bool inverser, TypeTrisChanges tris) override;
    void RepeindreApresTri() override;

protected:
    // Children are placed by hand, without a Qt layout, so each resize has to recompute them.
    void resizeEvent(QResizeEvent*) override { Agencer(); }

private:
    // Called once, by the constructor, after liste_ is created and before the first Agencer.
    void LierEvenements();

    TypeTrisChanges trisChanges_ = 0;
    int nombreTris_ = 0;
    // Index 0 holds cursor 1. The null values matter until the constructor has filled them.
    TCurseurTri* curseurs_[2] = {nullptr, nullptr};
    QFrame* bandeau_ = nullptr;
    TRynStringList* liste_ = nullptr;
    bool triEnCours_ = false;
};
