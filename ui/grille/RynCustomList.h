// The toolkit's list grid. It holds no data: painting walks the owner's data
// through four cursor events (save the position, go to the first painted
// line, advance one line, restore the position) and every cell is drawn by
// DrawCell. Rows below the fixed rows are data lines numbered from 1; what
// is selected is a sorted set of data line numbers. The last fixed row can
// be a creation line; columns can be fixed on both sides; every user
// operation is first asked through a request event (granted when none is
// set) and then announced.
//
// Client coordinates are those of the viewport (inside the border and the
// scroll bars). Colours are TColor values (red in the low byte).
// Delays (the drag timer, the typed search) read HorlogeUI::Maintenant();
// the drag timer's QTimer only calls TickMinuterie(), which tests call
// themselves after moving a fake clock.
//
// The grid is made of four parts, each with its header: its geometry
// (ui/grille/RynCustomListGeometrie.h: rows, columns, cell rectangles, hit tests,
// scrolling extents), its painting (ui/grille/RynCustomListPeinture.h), its
// gestures (ui/grille/RynCustomListGestes.h: keyboard and mouse selection, column
// sizing, moving and drag) and its in-place entry (ui/grille/RynCustomListSaisie.h).
// This class keeps the properties, the scrolling, the current cell and the
// selection, answers the requests, and hands its events to the parts.
#pragma once

#include "runtime/EnsembleTrie.h"
#include "runtime/SysUtils.h"
#include "ui/base/OLConstantes.h"
#include "ui/grille/ChampsSaisie.h"
#include "ui/grille/RynCustomListGeometrie.h"
#include "ui/grille/RynCustomListSaisie.h"

#include <QAbstractScrollArea>
#include <QCursor>
#include <QPoint>
#include <QRect>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QMenu;
class QPainter;
class Stream;
class TGestesListe;

QZ_DECLARE_EXCEPTION(EInvalidListOperation, Exception)

// TListOptions
enum TListOption : std::uint32_t {
    goFixedVertLine = 1u << 0,
    goFixedHorzLine = 1u << 1,
    goVertLine = 1u << 2,
    goHorzLine = 1u << 3,
    goRangeSelect = 1u << 4,
    goRowSizing = 1u << 5,
    goColSizing = 1u << 6,
    goRowMoving = 1u << 7,
    goColMoving = 1u << 8,
    goEditing = 1u << 9,
    goTabs = 1u << 10,
    goThumbTracking = 1u << 11,
};
using TListOptions = std::uint32_t;

// TRynOptions; the values double as the codes of the operation in progress.
enum TRynOption : std::uint32_t {
    AvecMultiSelec = 1,
    AvecCreation = 2,
    AvecSuppression = 4,
    AvecModification = 8,
    SansSelection = 16,
    AvecToggle = 32,
    AvecDeplacement = 64,
};
using TRynOptions = std::uint32_t;

enum class TCreateBitmap { cbNone, cbIndicators, cbPlus, cbCustom };

// TListRynDrawState
constexpr std::uint32_t gdSelected = 1;
constexpr std::uint32_t gdFixed = 2;
using TListRynDrawState = std::uint32_t;

enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
enum class TBorderStyle { bsNone, bsSingle };

// Scroll bars and scroll codes of Defiler.
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_LINEUP = 0;
constexpr int SB_LINEDOWN = 1;
constexpr int SB_PAGEUP = 2;
constexpr int SB_PAGEDOWN = 3;
constexpr int SB_THUMBPOSITION = 4;
constexpr int SB_THUMBTRACK = 5;
constexpr int SB_TOP = 6;
constexpr int SB_BOTTOM = 7;
constexpr int SB_ENDSCROLL = 8;

enum class EtatGrille { Normal, Selection, TailleLigne, TailleColonne, DeplacementLigne, DeplacementColonne };

class TRynCustomList;
using TSelectEvent = std::function<void(TRynCustomList*)>;
using TSizeEvent = std::function<void(TRynCustomList*, int numero)>;
using TRequeteEvent = std::function<bool(TRynCustomList*, TListCoord)>;
using TCreationEvent = std::function<bool(TRynCustomList*)>;
using TDeplacementEvent = std::function<void(TRynCustomList*, Qt::MouseButton, Qt::KeyboardModifiers, int, int)>;
using TChaineEvent = std::function<std::string(TRynCustomList*, int, int)>;
using TColorEvent = std::function<void(TRynCustomList*, TColor& fond, TColor& forme)>;
using TParseurEvent = std::function<int(TRynCustomList*, const std::string&)>;
using TRynContinuerEditionProc =
    std::function<void(TRynCustomList*, TListCoord cellule, TypeToucheDeValidation touche, TListCoord& suivant)>;
using TRynTerminerEditionProc = std::function<void(TRynCustomList*)>;
using TRynTerminerCreationProc = std::function<bool(TRynCustomList*)>;
using THintEvent = std::function<std::string(TRynCustomList*, int, int)>;
using TNotifyEvent = std::function<void(TRynCustomList*)>;
// A key going down (the handler may set the key to 0 to stop the list's own
// handling of it) and a mouse button going down or up, in client
// coordinates.
using TKeyEvent = std::function<void(TRynCustomList*, int& touche, Qt::KeyboardModifiers)>;
using TMouseEvent = std::function<void(TRynCustomList*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y)>;

class TRynCustomList : public QAbstractScrollArea {
public:
    explicit TRynCustomList(QWidget* parent = nullptr);
    ~TRynCustomList() override;
    TRynCustomList(const TRynCustomList&) = delete;
    TRynCustomList& operator=(const TRynCustomList&) = delete;

    // Counts and sizes
    int ColCount() const { return colCount_; }
    void SetColCount(int valeur);
    int RowCount() const { return rowCount_; }
    void SetRowCount(int valeur);
    int FixedCols() const { return fixedCols_; }
    void SetFixedCols(int valeur);
    int FixedRows() const { return fixedRows_; }
    void SetFixedRows(int valeur);
    int RightFixedCols() const { return rightFixedCols_; }
    void SetRightFixedCols(int valeur);
    int DefaultColWidth() const { return defaultColWidth_; }
    void SetDefaultColWidth(int valeur);
    int DefaultRowHeight() const { return defaultRowHeight_; }
    void SetDefaultRowHeight(int valeur);
    int DefaultMinColWidth() const { return defaultMinColWidth_; }
    void SetDefaultMinColWidth(int valeur);
    int ColWidths(int colonne) const;
    void SetColWidths(int colonne, int largeur);
    int RowHeights(int ligne) const;
    void SetRowHeights(int ligne, int hauteur);
    bool LargeursIndividuelles() const { return !colWidths_.empty(); }
    bool HauteursIndividuelles() const { return !rowHeights_.empty(); }
    // The sizes kept with a form's description (docs/formats/list-sizes.md):
    // "ColWidths", the ColCount widths, when the widths are individual and
    // differ from those of the ancestor (the list the form inherits; nullptr
    // for none), then "RowHeights" likewise; an empty name ends them.
    void EcrireTaillesFiche(Stream& flux, const TRynCustomList* ancetre) const;
    // Reads them back onto a list that has the form's counts: the first
    // ColCount widths (raised to DefaultMinColWidth) and RowCount heights
    // become individual, then the change events fire once each. A damaged
    // description (cut short, an unknown name, a negative count or height)
    // answers false and changes nothing.
    bool LireTaillesFiche(Stream& flux);
    int ListLineWidth() const { return lineWidth_; }
    void SetListLineWidth(int valeur);

    TListOptions Options() const { return options_; }
    void SetOptions(TListOptions valeur);
    TRynOptions RynOptions() const { return rynOptions_; }
    void SetRynOptions(TRynOptions valeur);
    bool ARynOption(TRynOption o) const { return (rynOptions_ & o) != 0; }
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle valeur);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle valeur);

    TColor Color() const;
    void SetColor(TColor c);
    TColor FixedColor() const;
    void SetFixedColor(TColor c);
    TColor CreateColor() const { return createColor_; }
    void SetCreateColor(TColor c);
    TCreateBitmap CreateBitmap() const { return createBitmap_; }
    void SetCreateBitmap(TCreateBitmap b);
    void SetImageCreation(const QPixmap& image);
    std::string LibelleCreationCourt, LibelleCreationLong;
    bool DefaulTRynDrawing = true;
    bool Editable = true;
    bool ShowRynHint = false;
    bool ShowRynLigne = false;

    // The six colours of the skinned colour block; built-in values while
    // the block is off, and writes are kept only while it is on.
    TColor CouleurSelection() const;
    TColor CouleurFond() const;
    TColor CouleurLignes() const;
    TColor CouleurLignesFixes() const;
    TColor CouleurTexteFixe() const;
    TColor CouleurTexteCreation() const;
    void FixerCouleurSelection(TColor c);
    void FixerCouleurFond(TColor c);
    void FixerCouleurLignes(TColor c);
    void FixerCouleurLignesFixes(TColor c);
    void FixerCouleurTexteFixe(TColor c);
    void FixerCouleurTexteCreation(TColor c);
    bool CouleursSkin() const { return couleursSkin_; }
    void SetCouleursSkin(bool valeur);

    // Positions
    int LeftCol() const { return coin_.X; }
    int TopRow() const { return coin_.Y; }
    TListCoord Courante() const { return courante_; }
    TListCoord Ancre() const { return ancre_; }
    int DecalageHorizontal() const { return decalageX_; }
    std::function<void(TRynCustomList*, int)> NotificationDecalage;
    QWidget* FicheProprietaire() const { return ficheProprietaire_; }
    int OperationEnCours() const { return operation_; }
    EtatGrille EtatCourant() const;
    const std::string& TexteRecherche() const;
    bool EditionCelluleEnCours() const { return saisie_.EnCours(); }

    // Geometry
    void CalculerInfosDessin(TypeInfosDessin& infos) const;
    void CalculerCelluleAuPoint(int x, int y, const TypeInfosDessin& infos, int& colonne, int& ligne) const;
    void CelluleAuPoint(int x, int y, TListCoord& cellule) const;
    void PointVersCellule(int x, int y, int& colonne, int& ligne) const;
    void RectangleBloc(int gauche, int haut, int droite, int bas, QRect& rectangle) const;
    void RectangleCellule(int colonne, int ligne, QRect& rectangle) const;
    void RectangleCelluleEcran(int colonne, int ligne, QRect& rectangle) const;
    int VisibleColCount() const;
    int VisibleRowCount() const;
    // The largest top-left keyboard, wheel and scroll bars reach.
    TListCoord CoinMaximal() const;

    // Invalidation
    void InvaliderCellule(int colonne, int ligne);
    void InvaliderLigne(int ligne);
    void InvaliderLignes(const TypeEnsembleTrie& lignes);
    void InvaliderBloc(int gauche, int haut, int droite, int bas);
    void InvaliderGrille();

    // Scrolling
    void DeplacerCoin(int gauche, int haut);
    void RendreVisible(TListCoord cellule);
    void FixerPremiereLigne(int ligne);
    void FixerPremiereColonne(int colonne);
    void Defiler(int barre, int code, int position);

    // Current cell
    void DeplacerCourante(int colonne, int ligne, bool deplacerAncre);
    void FocaliserCellule(int colonne, int ligne, bool deplacerAncre);

    void ViderRecherche();

    // Selection
    int LigneSelectionnee(int rang) const;
    int NombreLignesSelectionnees() const { return selection_.Nombre; }
    void SelectionnerLigne(int ligne);
    bool EstLigneSelectionnee(int ligne) const;
    void ViderSelection();
    void AnnulerSelection();
    void SelectionnerSeulement(TListCoord cellule);
    void MontrerSelection();
    void SignalerSelection();
    void SuspendreBulles(bool suspendre);
    std::string TexteBulle(int colonne, int ligne);
    virtual std::string BulleColonne(int position);
    void CouleursFantomeParDefaut(TColor& fond, TColor& texte) const;

    // Gestures: the drag timer's tick (also run by its QTimer).
    void TickMinuterie();
    bool MinuterieEnAttente() const;
    bool FantomeGlisserVisible() const;
    bool FantomeBulleVisible() const;
    QWidget* Fantome() const;
    // Where the mouse was last seen over the list, in screen coordinates.
    QPoint DernierPointEcran() const;

    // Creation and modification
    virtual bool EditionPossible() const;
    virtual void SaisirCreation(TListCoord cellule);
    virtual void SaisirModification(TListCoord cellule);
    // Runs an entry of SaisirCreation or SaisirModification (its in-place
    // editors and what its handlers do once each ends), when set: a screen
    // whose handlers wait for the data server runs it on a fiber of its
    // own, so that their wait suspends instead of holding the list below a
    // window opened meanwhile. Empty: the entry runs at once, here.
    std::function<void(std::function<void()>)> LanceurSaisie;
    TListCoord DeplacementApresCreation(TListCoord cellule, TypeToucheDeValidation touche) const;
    TListCoord DeplacementApresModification(TListCoord cellule, TypeToucheDeValidation touche) const;
    TListCoord DeplacementParDefaut(TListCoord cellule, TypeToucheDeValidation touche) const;

    // Events
    TSelectEvent OnColWidthsChanged, OnRowHeightsChanged;
    TSizeEvent SurTailleColonneChangee;
    TRequeteEvent SurRequeteSelection, SurRequeteSuppression, SurRequeteDeplacement, SurRequeteModification,
        SurRequeteCreation;
    TSelectEvent SurSelection, SurAfficherInfos;
    TCreationEvent SurCreation;
    TSelectEvent SurModification, SurSuppression;
    TDeplacementEvent SurDeplacement;
    TSelectEvent SurSauverPointeurs, SurRestaurerPointeurs;
    TRequeteEvent SurAccederAuPremier, SurAvancer;
    TChaineEvent SurAccederInfoFantome;
    TColorEvent SurAccederCouleursFantome;
    TParseurEvent SurParseur;
    TRynContinuerEditionProc SurContinuerEdition;
    TRynTerminerEditionProc SurTerminerEdition;
    TRynTerminerCreationProc SurTerminerCreation;
    THintEvent OnRynHint;
    TNotifyEvent OnMouseEnter, OnMouseLeave, OnDblClick, OnClick;
    // Before the list's own key handling; after a button press that reached
    // the list (not one that only ended an entry or started a column
    // resizing); after a button release (not the one that closes a header
    // hint).
    TKeyEvent OnKeyDown;
    TMouseEvent OnMouseDown, OnMouseUp;
    // The platform's own double-click notification (runs before OnDblClick).
    TNotifyEvent DblClickInterne;
    // Opened by a right click on a selected line of a string list.
    QMenu* PopupMenu = nullptr;
    // Colours of the drag or hint window.
    TColor CouleurFondFantome() const;
    TColor CouleurTexteFantome() const;
    std::string TexteFantome() const;

protected:
    // Overridable operations
    virtual void DrawCell(int colonne, int ligne, TListRynDrawState etat, const QRect& rectangle, QPainter& p);
    virtual bool SelectCell(int colonne, int ligne);
    virtual void NombreLignesChange() {}
    virtual void SignalerModification();
    virtual void SignalerSuppression();
    virtual void SignalerDeplacement(Qt::MouseButton bouton, Qt::KeyboardModifiers shift, int x, int y);
    virtual bool PeutSupprimer(TListCoord cellule);
    virtual bool PeutDeplacer(TListCoord cellule);
    virtual bool PeutSelectionner(TListCoord cellule);
    virtual bool PeutCreer(TListCoord cellule);
    virtual bool PeutModifier(TListCoord cellule);
    virtual void AvantDeplacementCoin(TListCoord /*ancien*/, TListCoord /*nouveau*/) {}
    virtual void ColonneDeplacee(int /*de*/, int /*vers*/) {}
    virtual void LigneDeplacee(int /*de*/, int /*vers*/) {}
    virtual void TailleChangee(int /*ancienColonnes*/, int /*ancienLignes*/) {}
    virtual void CoinDeplace() {}
    virtual void LargeursChangees();
    virtual void HauteursChangees();
    // Named columns (overridden by the string list): the edit procedure of
    // the column at grid column c, and the creation order.
    virtual int NombreColonnesNommees() const { return 0; }
    virtual bool ColonneEditable(int /*colonneGrille*/) const { return false; }
    virtual int ColonneGrilleDeCreation(int /*etape*/) const { return -1; }
    virtual void EditerColonne(int /*colonneGrille*/, int /*ligne*/, TypeToucheDeValidation& /*touche*/,
                               bool& /*continuer*/)
    {
    }
    virtual bool EstListeChaines() const { return false; }
    // The number of the program's cursor shown over a header with a hint.
    virtual int NumeroCurseurBulle() const { return 0; }
    // The platform's own click and double-click notifications.
    void Click();
    void DblClickPlateforme();

    QFont PoliceCanevas() const { return font(); }
    // The creation line's marker pictures (null when none).
    QPixmap ImageCreation(bool droite) const;
    // RightFixedCols to 0 without the property's checks.
    void AnnulerColonnesFixesDroite() { rightFixedCols_ = 0; }
    TColor CouleurPolice() const;

    // Qt
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    bool focusNextPrevChild(bool next) override;
    bool viewportEvent(QEvent* e) override;
    void scrollContentsBy(int, int) override {}

private:
    // The parts (see their headers): they read the grid's state, the
    // gestures and the in-place entry keep their own.
    friend class TGestesListe;
    friend class TPeintreListe;
    friend class TSaisieListe;

    // The geometry of the grid as it stands.
    TGeometrieListe Geometrie() const { return TGeometrieListe(*this); }
    void MettreAJourBarres();
    void MettreAJourPositions();
    void AppliquerCoin(TListCoord nouveau);
    void ReinitialiserPositions();
    void ModifierTailles(int colonnes, int lignes);
    // Column or row `de` taken to `vers` (sizes, current cell and anchor
    // follow), then announced.
    void DeplacerColonneOuLigne(bool colonne, int de, int vers);

    int colCount_ = 5, rowCount_ = 5, fixedCols_ = 1, fixedRows_ = 1, rightFixedCols_ = 0;
    int defaultColWidth_ = 64, defaultRowHeight_ = 24, defaultMinColWidth_ = 5;
    std::vector<int> colWidths_, rowHeights_, tabStops_;
    int lineWidth_ = 1;
    TListOptions options_ =
        goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect | goThumbTracking;
    TRynOptions rynOptions_ = AvecMultiSelec;
    TScrollStyle scrollBars_ = TScrollStyle::ssBoth;
    TBorderStyle borderStyle_ = TBorderStyle::bsSingle;
    std::int64_t color_ = -1, fixedColor_ = -1; // -1: the platform's colour
    TColor createColor_ = 0x00FFFF80;
    TCreateBitmap createBitmap_ = TCreateBitmap::cbIndicators;
    QPixmap* imageCreation_ = nullptr;
    bool couleursSkin_ = false;
    TColor couleurs_[6] = {};
    TListCoord coin_{1, 1}, courante_{1, 1}, ancre_{1, 1};
    int decalageX_ = 0;
    QWidget* ficheProprietaire_ = nullptr;
    int operation_ = 0;
    TypeEnsembleTrie selection_{};
    bool barreHVisible_ = false, barreVVisible_ = false;
    bool majBarres_ = false;

    std::unique_ptr<TGestesListe> gestes_;
    TSaisieListe saisie_{*this};
};

// Forwards the events of an inner list to the control built around it (the
// skinned list, the sortable string list), for every event both forward
// without work of their own: the control's handler of the same name runs
// with the control as sender, or the default runs when it has none. The
// defaults: false for SurAccederAuPremier, SurAvancer and SurCreation; true
// for the five requests; -1 for SurParseur; an empty text for OnRynHint and
// SurAccederInfoFantome; the ghost colours of couleursParDefaut (given the
// inner list). The entry events keep the inner list as sender; without a
// handler, the next cell of an entry is the list's DeplacementParDefaut and
// a creation ends (true). Hote has members of these names, taking Hote* as
// sender; it must outlive the list's use of them.
template <class Hote>
void RelayerEvenementsListe(TRynCustomList& liste, Hote& hote,
                            std::function<void(TRynCustomList&, TColor& fond, TColor& forme)> couleursParDefaut)
{
    Hote* h = &hote;
    auto simple = [h](auto Hote::*evenement) {
        return [h, evenement](TRynCustomList*) {
            if (h->*evenement)
                (h->*evenement)(h);
        };
    };
    liste.OnClick = simple(&Hote::OnClick);
    liste.OnDblClick = simple(&Hote::OnDblClick);
    liste.OnMouseLeave = simple(&Hote::OnMouseLeave);
    liste.SurModification = simple(&Hote::SurModification);
    liste.SurRestaurerPointeurs = simple(&Hote::SurRestaurerPointeurs);
    liste.SurSauverPointeurs = simple(&Hote::SurSauverPointeurs);
    liste.SurSelection = simple(&Hote::SurSelection);
    liste.SurSuppression = simple(&Hote::SurSuppression);
    liste.OnKeyDown = [h](TRynCustomList*, int& touche, Qt::KeyboardModifiers shift) {
        if (h->OnKeyDown)
            h->OnKeyDown(h, touche, shift);
    };
    auto bouton = [h](auto Hote::*evenement) {
        return [h, evenement](TRynCustomList*, Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y) {
            if (h->*evenement)
                (h->*evenement)(h, b, m, x, y);
        };
    };
    liste.OnMouseDown = bouton(&Hote::OnMouseDown);
    liste.OnMouseUp = bouton(&Hote::OnMouseUp);
    liste.SurDeplacement = bouton(&Hote::SurDeplacement);
    auto texte = [h](auto Hote::*evenement) {
        return [h, evenement](TRynCustomList*, int c, int r) {
            return h->*evenement ? (h->*evenement)(h, c, r) : std::string();
        };
    };
    liste.SurAccederInfoFantome = texte(&Hote::SurAccederInfoFantome);
    liste.OnRynHint = texte(&Hote::OnRynHint);
    auto requete = [h](auto Hote::*evenement, bool defaut) {
        return [h, evenement, defaut](TRynCustomList*, TListCoord c) {
            return h->*evenement ? (h->*evenement)(h, c) : defaut;
        };
    };
    liste.SurAccederAuPremier = requete(&Hote::SurAccederAuPremier, false);
    liste.SurAvancer = requete(&Hote::SurAvancer, false);
    liste.SurRequeteSelection = requete(&Hote::SurRequeteSelection, true);
    liste.SurRequeteSuppression = requete(&Hote::SurRequeteSuppression, true);
    liste.SurRequeteDeplacement = requete(&Hote::SurRequeteDeplacement, true);
    liste.SurRequeteModification = requete(&Hote::SurRequeteModification, true);
    liste.SurRequeteCreation = requete(&Hote::SurRequeteCreation, true);
    liste.SurCreation = [h](TRynCustomList*) { return h->SurCreation ? h->SurCreation(h) : false; };
    liste.SurParseur = [h](TRynCustomList*, const std::string& t) { return h->SurParseur ? h->SurParseur(h, t) : -1; };
    liste.SurAccederCouleursFantome = [h, couleursParDefaut](TRynCustomList* l, TColor& fond, TColor& forme) {
        if (h->SurAccederCouleursFantome)
            h->SurAccederCouleursFantome(h, fond, forme);
        else
            couleursParDefaut(*l, fond, forme);
    };
    liste.SurContinuerEdition = [h](TRynCustomList* l, TListCoord c, TypeToucheDeValidation t, TListCoord& suivant) {
        if (h->SurContinuerEdition)
            h->SurContinuerEdition(l, c, t, suivant);
        else
            suivant = l->DeplacementParDefaut(c, t);
    };
    liste.SurTerminerEdition = [h](TRynCustomList* l) {
        if (h->SurTerminerEdition)
            h->SurTerminerEdition(l);
    };
    liste.SurTerminerCreation = [h](TRynCustomList* l) {
        return h->SurTerminerCreation ? h->SurTerminerCreation(l) : true;
    };
}
