// The list grid made usable by a form (TRynDrawList: its overridable
// operations become events) and the list with named columns
// (TRynStringList). A named column is declared once with a name, a width,
// a hint and the procedures that draw its header, its creation-line cell and
// its data cells and that edit its cells; the screens never draw a list
// themselves. Column numbers and positions count from 1; display position p
// is grid column p - 1. Once columns exist, ColCount equals the number of
// displayed columns and each grid column has its displayed column's width.
#pragma once

#include "ui/grille/RynCustomList.h"

#include <string>
#include <vector>

class TRynDrawList;
using TRynDrawCellEvent = std::function<void(TRynDrawList*, int col, int row, QRect& rect, TListRynDrawState)>;
using TSelectCellEvent = std::function<void(TRynDrawList*, int col, int row, bool& peutSelectionner)>;
using TMovedEvent = std::function<void(TRynDrawList*, int de, int vers)>;
using TTopLeftEvent = std::function<void(TRynDrawList*, TListCoord ancien, TListCoord nouveau)>;
using TCountEvent = std::function<void(TRynDrawList*)>;

class TRynDrawList : public TRynCustomList {
public:
    explicit TRynDrawList(QWidget* parent = nullptr) : TRynCustomList(parent) {}

    // Row count = nombre + FixedRows; a line other than 0 becomes the top
    // row; mode 2 brings the selection into view.
    void DefinirNombreLignes(int nombre, int mode, int ligne);

    TRynDrawCellEvent OnDrawCell;
    TSelectCellEvent OnSelectCell;
    TMovedEvent OnColumnMoved, OnRowMoved;
    TNotifyEvent OnTopLeftChanged;
    TTopLeftEvent OnPreTopLeftChanged;
    TCountEvent OnRowCountChanged;

protected:
    void DrawCell(int colonne, int ligne, TListRynDrawState etat, const QRect& rectangle, QPainter& p) override;
    bool SelectCell(int colonne, int ligne) override;
    void ColonneDeplacee(int de, int vers) override;
    void LigneDeplacee(int de, int vers) override;
    void CoinDeplace() override;
    void AvantDeplacementCoin(TListCoord ancien, TListCoord nouveau) override;
    void NombreLignesChange() override;
};

class TRynStringList;
// Draws a cell: (list, grid column, grid row, rectangle, state, painter).
using TProcDessinColonne =
    std::function<void(TRynStringList*, int colonne, int ligne, const QRect&, TListRynDrawState, QPainter&)>;
// Edits a cell: (list, grid column, grid row, var key, var continue).
using TProcEditionColonne =
    std::function<void(TRynStringList*, int colonne, int ligne, TypeToucheDeValidation&, bool&)>;

class TRynStringList : public TRynDrawList {
public:
    explicit TRynStringList(QWidget* parent = nullptr);

    struct TColonne {
        int Numero = 0;
        int Largeur = 0;
        std::string Nom; // at most 30 characters
        bool Editable = true;
        TProcDessinColonne Entete, Creation, Cellule;
        TProcEditionColonne Edition;
        std::string Bulle; // at most 255 characters
    };

    int AjouterColonne(const std::string& nom, int largeur, TProcDessinColonne entete, TProcDessinColonne creation,
                       TProcDessinColonne cellule, TProcEditionColonne edition, const std::string& bulle);
    void SupprimerColonnes();
    int NombreColonnes() const { return static_cast<int>(colonnes_.size()); }
    int NumeroColonne(const std::string& nom) const;
    int ColonneAfficheeEnPosition(int position) const;
    int ColonneEnPosition(int position) const;
    int PositionColonne(int numero) const;
    void PlacerColonne(int numero, int position);
    bool ColonneAffichee(int numero) const;
    int LargeurColonne(int numero) const;
    void FixerLargeurColonne(int numero, int largeur);
    int LargeurColonneParNom(const std::string& nom) const;
    void FixerLargeurColonneParNom(const std::string& nom, int largeur);
    // The column's width: largeur, or more when its title, written in bold
    // in the list's font, needs it (its advance and marge pixels).
    void FixerLargeurColonneSelonTitre(const std::string& nom, int largeur, const QString& titre, int marge);
    std::string NomColonne(int numero) const;
    std::string NomColonneAffichee(int position) const;
    void FixerOrdreSaisieCreation(int numero, int etape);
    int OrdreSaisieCreation(int etape) const;
    int LargeurTotale() const;
    std::string NomColonneEnX(int abscisse) const;
    int AbscisseColonne(const std::string& nom) const;
    // The column record of a number (1..NombreColonnes), or nullptr.
    TColonne* Colonne(int numero);
    // The owner form of a list, nullptr for anything else.
    static QWidget* FicheProprietaire(QObject* objet);

    int HintCursor = 2;

    std::string BulleColonne(int position) override;

protected:
    void DrawCell(int colonne, int ligne, TListRynDrawState etat, const QRect& rectangle, QPainter& p) override;
    void LargeursChangees() override;
    void ColonneDeplacee(int de, int vers) override;
    int NombreColonnesNommees() const override { return NombreColonnes(); }
    bool ColonneEditable(int colonneGrille) const override;
    int ColonneGrilleDeCreation(int etape) const override;
    void EditerColonne(int colonneGrille, int ligne, TypeToucheDeValidation& touche, bool& continuer) override;
    bool EstListeChaines() const override { return true; }
    int NumeroCurseurBulle() const override { return HintCursor; }

private:
    void PousserLargeurs();

    std::vector<TColonne> colonnes_;
    std::vector<int> ordreTous_;   // column numbers among all columns
    std::vector<int> affichees_;   // column numbers displayed, in display order
    std::vector<int> ordreCreation_; // step n (index n - 1) -> column number
    bool gardeLargeurs_ = false;
};
