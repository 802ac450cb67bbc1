// TOLSelec: the small skinned pop-up that shows a list of choices and lets
// the user pick one or several, or tick them in a check column. It knows
// nothing of the data: a delegate (INotifiableSelec) fills it, gives each
// line's default tick state, reacts to "Nouveau" and to cell actions, and
// accepts or refuses the validated choice. TOLSelecAvecHandlers hands the
// cell texts, the owner drawing and the hints to three handlers.
//
// Lines given to the delegate are 0-based data lines (a header row is line
// -1); columns are 0-based among the dialog's own columns (the check column
// is -1).
//
// The selection set holds 0-based data lines; in check mode the entry ~n
// marks line n as unticked by the user. The set is ordered as unsigned
// 32-bit values, so the complement marks follow every line number.
//
// Main thread only.
#pragma once

#include "datastore/Index.h"
#include "ui/grille/RynCustomList.h"
#include "ui/dialogues/OLSkinFormArrondie.h"

#include <QBrush>
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QRect>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QEventLoop;
class TOLSkinListe;
class TOLbsSkinButton;
class TOLSelec;
class TRynStringList;

// Options of a run.
constexpr std::uint16_t SEL_Modale = 0x0001;
constexpr std::uint16_t SEL_SansAttente = 0x0002;
constexpr std::uint16_t SEL_MultiSelection = 0x0004;
constexpr std::uint16_t SEL_Coches = 0x0008;
constexpr std::uint16_t SEL_BoutonNouveau = 0x0010;
constexpr std::uint16_t SEL_LigneCreation = 0x0020;
constexpr std::uint16_t SEL_TexteCentre = 0x0040;
constexpr std::uint16_t SEL_SansLignesVerticales = 0x0080;
constexpr std::uint16_t SEL_ResteOuverte = 0x0100;
constexpr std::uint16_t SEL_SansRecherche = 0x0200;
constexpr std::uint16_t SEL_Modifiable = 0x0400;
constexpr std::uint16_t SEL_Redimensionnable = 0x0800;
constexpr std::uint16_t SEL_AvecHints = 0x1000;
constexpr std::uint16_t SEL_ClicGere = 0x2000;

// What a run gives back.
constexpr int SEL_ResultatValide = 1;
constexpr int SEL_ResultatAnnule = 2;
constexpr int SEL_ResultatAbandon = 3;

class INotifiableSelec {
public:
    virtual ~INotifiableSelec() = default;
    // The user validated; true ends the dialog with 1.
    virtual bool Valider(TOLSelec* selec, const std::vector<std::int32_t>& selection) = 0;
    // (Re)fills: the number of data lines and the selection to show. The
    // reason is false for the first fill and after a refused validation,
    // true after "Nouveau" or a cell action. True aborts the dialog (3).
    virtual bool Remplir(TOLSelec* selec, std::vector<std::int32_t>& selection, bool raison,
                         std::int32_t& nombreLignes) = 0;
    virtual void Initialiser(TOLSelec* selec) = 0;
    // Default tick state: 0 unticked, 1 ticked, 2 grey.
    virtual std::uint8_t EtatLigne(TOLSelec* selec, std::int32_t ligne) = 0;
    // "Nouveau" pressed; true reloads.
    virtual bool Nouveau(TOLSelec* selec) = 0;
    virtual void SelectionModifiee(TOLSelec* selec, const std::vector<std::int32_t>& selection) = 0;
    virtual bool LigneSelectionnable(TOLSelec* selec, std::int32_t ligne, std::int32_t colonne) = 0;
    // A cell clicked for action (rectangle in screen coordinates): 0 nothing
    // done, 1 reload, 2 repaint.
    virtual std::uint8_t ActionCellule(TOLSelec* selec, std::int32_t ligne, std::int32_t colonne,
                                       const QRect& rectangle) = 0;
    // The 0-based line for a typed text, -1 none, -2 the default search.
    virtual std::int32_t ChercherTexte(TOLSelec* selec, const std::string& texte) = 0;
};

// A rectangle in screen coordinates, right and bottom excluded; empty when
// it has no area.
struct TRectangleEcran {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool Vide() const { return Right <= Left || Bottom <= Top; }
};

// ---- The arithmetic of the dialog -------------------------------------------

// A column width as DefinirLargeursColonnes keeps it: magnitudes below 10
// become 10 with their sign, 0 stays 0.
std::int32_t LargeurColonneSelec(std::int32_t largeur);

// Spreads `largeur` pixels over the proportional (positive) columns after
// the fixed ones (the magnitude of every entry <= 0, plus `largeurCoche`)
// are taken out; the width is first raised to `largeurMinimale` and to the
// fixed part. Each proportional column gets largeur x weight div sum, the
// rounding remainder going to the last one. False, with the widths
// unchanged, when one would come out below 10 pixels.
bool RepartirLargeursSelec(std::vector<std::int32_t>& largeurs, int largeur, int largeurMinimale, int largeurCoche);

// Where a dialog of that size opens next to the anchor, on a monitor whose
// area is `ecran`: below right of the anchor, pulled back inside the
// monitor; when it overflows both ways, to the left of the anchor for a
// dialog wider than high, else above it.
QPoint PlacerPresDuCadre(const TRectangleEcran& cadre, QSize taille, const QRect& ecran);

// The tick state shown for line n: 1 when n is in the set, 0 when its
// complement is, else the default state.
std::uint8_t EtatCocheSelec(const TTableauIndices& selection, std::int32_t ligne, std::uint8_t defaut);
// Toggles line n against its default state: lines of state 0 or 1 flip,
// grey lines cycle grey, ticked, unticked, grey.
void BasculerLigneSelec(TTableauIndices& selection, std::int32_t ligne, std::uint8_t defaut);

// ---- The dialog -----------------------------------------------------------------

class TOLSelec : public TOLSkinFormArrondie {
    Q_OBJECT
public:
    // caption: the title; skinData may be null; an empty anchor centres the
    // dialog on its parent.
    TOLSelec(QWidget* proprietaire, const std::string& caption, TOLbsSkinData* skinData,
             const TRectangleEcran& cadre);
    ~TOLSelec() override;

    // 1 validated, 2 cancelled or closed, 3 aborted, 0 with SEL_SansAttente.
    int Executer(INotifiableSelec* notifiable, std::uint16_t options);
    void DefinirLargeursColonnes(const std::vector<std::int32_t>& largeurs);
    void DefinirNombreLignesVisibles(std::int32_t n) { NombreLignesVisibles = n; }
    void DefinirLignesFixes(const std::vector<double>& facteurs) { HauteursLignesFixes = facteurs; }
    void DefinirRecherche(bool triee, std::int32_t ligneDepart, std::int32_t colonne);
    // Redistributes over the frame's width first when asked, then docks the
    // frame at the top of the dialog.
    void AttacherDecoration(QWidget* frame, bool repartir);
    // Sets the result; without SEL_Modale also closes the form.
    void Terminer(int resultat);

    // Layout and column widths.
    void Agencer();
    bool RepartirLargeurs(int largeur, bool interieur);

    // The current selection set, as given to the delegate.
    std::vector<std::int32_t> SelectionCourante() const;
    // Toggles line n (check mode), then repaints and tells the delegate.
    void BasculerLigne(std::int32_t ligne);
    // The tick state shown for a line.
    std::uint8_t EtatCoche(std::int32_t ligne);

    // Overridable: the text, font, brush, rectangle and alignment of a cell;
    // owner drawing over it (column -1: the check column); the typed search;
    // the hint.
    virtual void TexteCellule(std::int32_t colonne, std::int32_t ligne, bool coche, QFont& police, QBrush& pinceau,
                              QRect& rectangle, unsigned& alignement, std::string& texte);
    virtual bool DessinerCellule(std::int32_t colonne, std::int32_t ligne, const QRect& rectangle, QPainter& canevas,
                                 bool coche);
    virtual std::int32_t ChercherTexte(const std::string& texte);
    virtual void TexteHint(std::int32_t colonne, std::int32_t ligne, std::string& texte);

    // Components.
    TOLSkinListe* ListeChoix = nullptr;
    QWidget* PanelBoutons = nullptr;
    TOLbsSkinButton* BoutonValider = nullptr;
    TOLbsSkinButton* BoutonFermer = nullptr;
    TOLbsSkinButton* BoutonNouveau = nullptr;

    // Fields.
    INotifiableSelec* Notifiable = nullptr;
    TTableauIndices Selection{16};
    std::int32_t NombreLignes = 0;
    std::vector<double> HauteursLignesFixes;
    std::int32_t NombreLignesVisibles = 25;
    std::vector<std::int32_t> LargeursColonnes;
    QImage CocheGrise, CocheVerte;
    std::uint16_t Options = 0;
    TRectangleEcran Cadre;
    bool RechercheTriee = true;
    std::int32_t LigneDepartRecherche = 0;
    std::int32_t ColonneRecherche = 0;
    bool CelluleSelectionnable = false;
    // The decoration frame docked at the top, while one is attached.
    QPointer<QWidget> Decoration;

    // The list's typed search (the answer given to the list).
    int ListeChoixSurParseur(const std::string& texte);
    // The default typed search over the cell texts; -1 when nothing matches.
    std::int32_t RechercherTexte(const std::string& texte);
    // The buttons.
    void BoutonValiderClick();
    void BoutonFermerClick() { Terminer(SEL_ResultatAnnule); }
    void BoutonNouveauClick();
    // A click (double or not) on the list at a point of its viewport; only
    // with SEL_ClicGere.
    void ListeChoixMouseDown(const QPoint& point, bool doubleClic);
    void ListeChoixDblClick(Qt::KeyboardModifiers modificateurs);

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void changeEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* objet, QEvent* e) override;

private:
    void Recharger(bool raison);
    bool ActionCelluleChoix(std::int32_t ligne, std::int32_t colonne, const QRect& rectangle);
    void ListeChoixSurSelection();
    void DessinerCelluleChoix(int colonne, int ligne, const QRect& rectangle, TListRynDrawState etat, QPainter& p);
    void DessinerCaseCoche(int ligne, const QRect& rectangle, QPainter& p);
    void EditerCelluleChoix(int colonne, int ligne, bool& continuer);
    int LargeurCoche() const { return CocheVerte.width() + 2; }
    bool Coches() const { return (Options & SEL_Coches) != 0; }
    int LignesFixes() const { return static_cast<int>(HauteursLignesFixes.size()); }
    void PrendreSelection(const std::vector<std::int32_t>& selection);

    QEventLoop* boucle_ = nullptr;
    bool gardeTouche_ = false;
    bool agencement_ = false;
    bool etaitActive_ = false;
    bool fermeture_ = false;
    std::vector<std::uint32_t> avantPression_;
    bool celluleAvantPression_ = false;
};

class TOLSelecAvecHandlers : public TOLSelec {
    Q_OBJECT
public:
    using TSurTexteCellule = std::function<void(TOLSelec*, std::int32_t colonne, std::int32_t ligne, bool coche,
                                                QFont&, QBrush&, QRect&, unsigned&, std::string&)>;
    using TSurDessinerCellule =
        std::function<bool(TOLSelec*, std::int32_t colonne, std::int32_t ligne, const QRect&, QPainter&, bool)>;
    using TSurTexteHint = std::function<void(TOLSelec*, std::int32_t colonne, std::int32_t ligne, std::string&)>;

    TOLSelecAvecHandlers(QWidget* proprietaire, const std::string& caption, TOLbsSkinData* skinData,
                         const TRectangleEcran& cadre, TSurTexteCellule surTexteCellule,
                         TSurDessinerCellule surDessinerCellule, TSurTexteHint surTexteHint);

    TSurTexteCellule SurTexteCellule;
    TSurDessinerCellule SurDessinerCellule;
    TSurTexteHint SurTexteHint;

    void TexteCellule(std::int32_t colonne, std::int32_t ligne, bool coche, QFont& police, QBrush& pinceau,
                      QRect& rectangle, unsigned& alignement, std::string& texte) override;
    bool DessinerCellule(std::int32_t colonne, std::int32_t ligne, const QRect& rectangle, QPainter& canevas,
                         bool coche) override;
    void TexteHint(std::int32_t colonne, std::int32_t ligne, std::string& texte) override;
};

// The pictures of the check column ("CocheGrise", "COCHEVERTE"), drawn.
void DeclarerImagesSelec();
