// The skinned list of the administration screens: a panel that holds an
// inner TRynStringList (Liste) without scroll bars of its own, a vertical
// scroll panel on the right (with optional side and level buttons), a
// horizontal scroll panel at the bottom (with the two information labels)
// and a sort band across the top (hidden while NombreTris is 0). It takes
// its colours from the skin's colour set (JeuCouleursOlive until a skin is
// applied), shows cell hints only when a text does not fit its cell, and
// forwards every event of the inner list under the same name with itself
// as sender.
//
// The pictures of the buttons and cursors are drawn in code, in the shades
// of the current colour set, so they follow a skin change directly.
#pragma once

#include "ui/controles/OLPanelArrondi.h"
#include "ui/grille/RynStringList.h"
#include "ui/style/OLSkinnable.h"

#include <QEvent>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QMenu;
class QScrollBar;
class QAbstractButton;
class TOLSkinListe;

// The layout of the parts, in the skinned list's coordinates.
struct TGeometrieSkinListe {
    QRect Bandeau, PanneauV, PanneauH, Liste;
};
// W x H the list; bande / v / h: the sort band, the vertical panel and the
// horizontal panel are visible.
TGeometrieSkinListe CalculerAgencement(int W, int H, bool bande, bool v, bool h);

// One of the two labels of the horizontal panel.
class TInfosLibelle {
public:
    TInfosLibelle(TOLSkinListe* liste, QLabel* libelle) : liste_(liste), libelle_(libelle) {}
    std::string Caption() const;
    void FixerTexte(const std::string& texte);
    int Width() const;
    void SetWidth(int largeur);
    bool Visible() const;
    void SetVisible(bool visible);
    bool Automatique = true;
    bool Autosize() const { return autosize_; }
    void SetAutosize(bool valeur);
    QLabel* Libelle() const { return libelle_; }

private:
    TOLSkinListe* liste_;
    QLabel* libelle_;
    bool autosize_ = false;
};

// A scroll panel: one bar kept in step with the inner list both ways. The
// bar counts like the system's: minimum 1, maximum the total extent in
// pixels, a page of the visible extent; positions run 1..maximum - page + 1.
class TOLAscenseurListe : public QWidget {
public:
    TOLAscenseurListe(TOLSkinListe* liste, bool horizontal);
    QScrollBar* Barre() const { return barre_; }
    int Maximum() const { return maximum_; }
    int Page() const { return page_; }
    int Position() const;
    bool SuiviBarre = false;

    virtual void Disposer() = 0;
    virtual void MettreAJourVisibilite() = 0;
    // Sends a scroll code to the inner list; false when nothing was sent.
    bool Defiler(int code);
    void MettreAJourBarre();
    void SynchroniserPosition();
    void BarreChange();

    static int EtendueColonnes(const TRynCustomList& l);
    static int EtendueVisibleColonnes(const TRynCustomList& l);
    static int EtendueLignes(const TRynCustomList& l);
    static int EtendueVisibleLignes(const TRynCustomList& l);

protected:
    void resizeEvent(QResizeEvent*) override { Disposer(); }
    void paintEvent(QPaintEvent*) override;
    TOLSkinListe* liste_;
    QScrollBar* barre_;
    bool horizontal_;
    int maximum_ = 1, page_ = 1;
};

class TOLAscenseurHListe : public TOLAscenseurListe {
public:
    explicit TOLAscenseurHListe(TOLSkinListe* liste);
    void Disposer() override;
    void MettreAJourVisibilite() override;
    QLabel* LibelleLarge;  // 50 pixels, LibelleExtraction
    QLabel* LibelleEtroit; // 20 pixels, LibelleSelection
};

class TOLAscenseurVListe : public TOLAscenseurListe {
public:
    explicit TOLAscenseurVListe(TOLSkinListe* liste);
    void Disposer() override;
    void MettreAJourVisibilite() override;
    QAbstractButton* BoutonCle = nullptr;
    QAbstractButton* BoutonDeploiement = nullptr;
    QAbstractButton* BoutonStat = nullptr;
    // Level buttons 0 to 4, then the no-level button (slot 5).
    std::array<QAbstractButton*, 6> Niveaux{};
};


// Sort cursors. TypeTris is 1 or 2; TypeTrisChanges a set of them (bit 1
// for cursor 1, bit 2 for cursor 2).
using TypeTrisChanges = std::uint8_t;
constexpr TypeTrisChanges TriBit(int numero) { return static_cast<TypeTrisChanges>(1u << (numero - 1)); }
using TTrisChangesEvent = std::function<void(QWidget*, TypeTrisChanges)>;

class TCurseurTri;

// What the sort cursors need of the list that carries them (the skinned
// list and the sortable string list).
class IHoteTri {
public:
    virtual ~IHoteTri() = default;
    virtual TRynStringList* ListeTri() const = 0;
    virtual QWidget* BandeauTri() const = 0;
    virtual int NombreTris() const = 0;
    // The cursor of that number, or nullptr when it does not exist yet.
    virtual TCurseurTri* CurseurExistant(int numero) const = 0;
    virtual TypeTrisChanges& TrisChanges() = 0;
    virtual bool& TriEnCours() = 0;
    // Scrolls one column (SB_LINEUP or SB_LINEDOWN) when the list shows a
    // horizontal bar; used when a dragged cursor reaches an end of the band.
    virtual void DefilerTri(int code) = 0;
    // Fires SurInverserTri or SurTrierColonnes.
    virtual void AnnoncerTri(bool inverser, TypeTrisChanges tris) = 0;
    virtual void RepeindreApresTri() = 0;

    // Band abscissas and unscrolled list abscissas.
    int AbscisseListe(int x) const;
    int AbscisseBandeau(int x) const;
    void SignalerChangementTri(TCurseurTri* curseur, bool doubleClic, int nouvelle, int ancienne);
    void ActualiserCurseursTri();

private:
    int DecalageTri() const;
    int LargeurFixesTri() const;
};

// A cursor of the sort band: a picture, optionally followed by a label,
// dragged along the band and dropped over a column header.
class TCurseurTri : public QWidget {
public:
    // ecart: pixels between the picture and the label; labelVisible: the
    // label shows (it then holds the cursor's caption).
    TCurseurTri(QWidget* bandeau, IHoteTri* hote, int numero, std::string image, int ecart, bool libelleVisible);
    int Numero() const { return numero_; }
    int Colonne = 0;
    int ColonneExclue = 0;
    bool EnDeplacement = false;
    QLabel* Libelle() const { return libelle_; }
    int LargeurImage() const { return 11; }
    int HauteurImage() const { return 9; }

    void Positionner();
    void FixerColonne(int numero);
    void PlacerSurColonne(const std::string& nom);
    void Disposer();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override { Disposer(); }
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    int CentreSurBandeau(int xLocal) const;
    IHoteTri* hote_;
    int numero_;
    std::string image_;
    int ecart_;
    QLabel* libelle_;
    int decalage_ = 0;
};

// A drag as the skinned list reports it: entering, leaving or moving over
// one of its parts.
enum class TDragState { dsDragEnter, dsDragLeave, dsDragMove };

// The end of a drag, sent to the widget the drag started from by the code
// that ran it (the platform answers only to that code): the widget the drop
// landed on (nullptr when none took it) and the drop point in that
// widget's coordinates.
class TEvenementFinGlisser : public QEvent {
public:
    TEvenementFinGlisser(QObject* cible, QPoint point) : QEvent(Type()), Cible(cible), Point(point) {}
    static QEvent::Type Type();
    QObject* Cible;
    QPoint Point;
};

class TOLSkinListe : public TOLPanelArrondi, public TOLSkinnableControle, public IHoteTri {
public:
    explicit TOLSkinListe(QWidget* parent = nullptr);
    ~TOLSkinListe() override;

    TRynStringList* Liste = nullptr;
    TOLAscenseurVListe* PanneauV() const { return panneauV_; }
    TOLAscenseurHListe* PanneauH() const { return panneauH_; }
    QWidget* Bandeau() const { return bandeau_; }
    TInfosLibelle& LibelleExtraction() { return *libelleExtraction_; }
    TInfosLibelle& LibelleSelection() { return *libelleSelection_; }

    TScrollStyle ScrollBars() const;
    void SetScrollBars(TScrollStyle valeur);
    // The bottom-right corner is rounded (radius 8) only while both scroll
    // panels show.
    bool CoinArrondi() const { return CoinsArrondis() == akBasDroit; }

    // Side buttons and levels of the vertical panel.
    bool AvecBoutonCle() const;
    void SetAvecBoutonCle(bool valeur);
    bool AvecBoutonDeploiement() const;
    void SetAvecBoutonDeploiement(bool valeur);
    bool AvecBoutonStat() const;
    void SetAvecBoutonStat(bool valeur);
    bool EstDeployee() const;
    void SetEstDeployee(bool valeur);
    bool EstStatistique() const;
    void SetEstStatistique(bool valeur);
    int NombreNiveaux() const { return nombreNiveaux_; }
    void SetNombreNiveaux(int valeur);
    int NiveauCourant() const { return niveauCourant_; }
    void SetNiveauCourant(int valeur);
    bool AvecBoutonSansCumul() const;
    void SetAvecBoutonSansCumul(bool valeur);

    // Column operations with the horizontal bar kept in step.
    int AjouterColonne(const std::string& nom, int largeur, TProcDessinColonne entete, TProcDessinColonne creation,
                       TProcDessinColonne cellule, TProcEditionColonne edition, const std::string& bulle);
    void SetColCount(int valeur);
    void RedessinerLigne(int ligne);
    int PremiereLigneVisible() const { return Liste->TopRow(); }
    int LargeurColonneGrille(int colonne) const { return Liste->ColWidths(colonne); }
    void FixerLargeurColonneGrille(int colonne, int largeur);
    int HauteurLigne(int ligne) const { return Liste->RowHeights(ligne); }
    void FixerHauteurLigne(int ligne, int hauteur) { Liste->SetRowHeights(ligne, hauteur); }
    int LargeurTotaleColonnes() const;
    int LargeurHorsColonnes() const;
    int LargeurColonneAjustee(int numero) const;
    int LargeurColonneAjusteeParNom(const std::string& nom) const;
    // Nuance2 of the skin's set for a list inside a skinned list with the
    // colour block on (grey without skin data), white for any other list.
    static TColor CouleurSecondaire(TRynCustomList* liste);

    // Layout and the panels' callbacks.
    void Agencer();
    void AjusterCoins();
    void LimiterDefilement();
    bool AvecSkin() const { return ADesSkinData(); }
    const TJeuxCouleurs& JeuCouleurs() const;
    void CouleursFantomeParDefaut(TColor& fond, TColor& texte) const;
    // Cell hints (run on each mouse move over the inner list).
    void GererBulle(const QPoint& pointListe);
    TListCoord DerniereCelluleBulle() const { return derniereBulle_; }
    bool ShowHint = true;
    QMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(QMenu* menu);

    // Sort band and cursors.
    void SetNombreTris(int valeur);
    int NombreTris() const override { return nombreTris_; }
    TCurseurTri* CurseurTri(int numero);
    std::string LibelleTri(int numero) const;
    void ConstruireMenuTri();
    QMenu* MenuTri() const { return menuTri_; }
    std::string NomColonneCliquee;
    TTrisChangesEvent SurTrierColonnes, SurInverserTri;

    // IHoteTri
    TRynStringList* ListeTri() const override { return Liste; }
    QWidget* BandeauTri() const override { return bandeau_; }
    TCurseurTri* CurseurExistant(int numero) const override;
    TypeTrisChanges& TrisChanges() override { return trisChanges_; }
    bool& TriEnCours() override { return triEnCours_; }
    void DefilerTri(int code) override;
    void AnnoncerTri(bool inverser, TypeTrisChanges tris) override;
    void RepeindreApresTri() override { update(); }

    // Overridable parts.
    virtual TRynStringList* CreerListe();
    virtual TColor CouleurLigneCreation() const { return 0x00FFFFFF; }
    virtual TColor CouleurTexteLigneCreation() const { return Liste->CouleurTexteCreation(); }

    // Events (the skinned list as sender).
    std::function<void(TOLSkinListe*)> OnClick, OnDblClick, OnMouseEnter, OnMouseLeave, SurModification,
        SurRestaurerPointeurs, SurSauverPointeurs, SurSelection, SurSuppression, OnColWidthsChanged,
        OnRowCountChanged, OnRowHeightsChanged, OnTopLeftChanged, SurAfficherInfos, OnBoutonCleClick,
        OnBoutonDeploiementClick, OnBoutonStatClick, OnBoutonNiveauClick;
    std::function<void(TOLSkinListe*, int x, int y)> OnMouseMove;
    // The inner list's keys and buttons, in its client coordinates.
    std::function<void(TOLSkinListe*, int& touche, Qt::KeyboardModifiers)> OnKeyDown;
    std::function<void(TOLSkinListe*, Qt::MouseButton, Qt::KeyboardModifiers, int, int)> OnMouseDown, OnMouseUp;
    std::function<void(TOLSkinListe*, int, int, QRect&, TListRynDrawState)> OnDrawCell;
    std::function<void(TOLSkinListe*, TListCoord, TListCoord)> OnPreTopLeftChanged;
    std::function<void(TOLSkinListe*, int, int)> OnRowMoved, OnColumnMoved;
    std::function<void(TOLSkinListe*, int, int, bool&)> OnSelectCell;
    std::function<std::string(TOLSkinListe*, int, int)> SurAccederInfoFantome, OnRynHint;
    std::function<void(TOLSkinListe*, Qt::MouseButton, Qt::KeyboardModifiers, int, int)> SurDeplacement;
    std::function<void(TOLSkinListe*, int)> SurTailleColonneChangee;
    std::function<bool(TOLSkinListe*, TListCoord)> SurAccederAuPremier, SurAvancer, SurRequeteSelection,
        SurRequeteSuppression, SurRequeteDeplacement, SurRequeteModification, SurRequeteCreation;
    std::function<bool(TOLSkinListe*)> SurCreation;
    std::function<int(TOLSkinListe*, const std::string&)> SurParseur;
    std::function<void(TOLSkinListe*, TColor&, TColor&)> SurAccederCouleursFantome;
    TRynContinuerEditionProc SurContinuerEdition;
    TRynTerminerEditionProc SurTerminerEdition;
    TRynTerminerCreationProc SurTerminerCreation;
    // Hints: the text of a cell (AColonne, ALigne from 1; the column's name
    // and the extra width of the cell's drawing come back), and whether a
    // hint is shown even when the text fits.
    std::function<std::string(TOLSkinListe*, unsigned, unsigned, std::string& nomColonne, int& largeurSup)>
        SurAccederHint;
    std::function<bool(TOLSkinListe*, unsigned, const std::string&)> SurAutoriserHint;

    // Drag and drop treat the list and its parts as one control: a drag
    // over a part, a drop on it and the end of a drag started from it come
    // here with the list as sender, and a source (or target) that is a part
    // of the list (EstInterne: its parent chain reaches the list) is given
    // as the list itself. Drag points are in the list's coordinates; drop
    // and end points stay in the part's. A drop comes only when the last
    // drag over the list was accepted.
    std::function<void(TOLSkinListe*, QObject* source, int x, int y, TDragState, bool& accepte)> OnDragOver;
    std::function<void(TOLSkinListe*, QObject* source, int x, int y)> OnDragDrop;
    std::function<void(TOLSkinListe*, QObject* cible, int x, int y)> OnEndDrag;
    bool EstInterne(const QObject* objet) const;
    // The list for one of its parts, anything else as it is.
    QObject* SourceGlisser(QObject* objet) { return EstInterne(objet) ? this : objet; }
    // The list's own handling: accepte is false without OnDragOver, else
    // true unless the handler refuses.
    void DragOver(QObject* source, int x, int y, TDragState etat, bool& accepte);
    void DragDrop(QObject* source, int x, int y);
    void EndDrag(QObject* cible, int x, int y);

protected:
    void resizeEvent(QResizeEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    bool eventFilter(QObject* objet, QEvent* e) override;
    bool event(QEvent* e) override;

private:
    // Gives every part of the list made so far the list's drag handling.
    void RedirigerGlisser();
    // The drag events of one part (or of the list itself); true when the
    // event was a drag event.
    bool TraiterGlisser(QWidget* partie, QEvent* e);
    void AppliquerSkin(TOLbsSkinData* donnees);
    void AppliquerCouleurs(const TJeuxCouleurs& jeu);
    void AfficherInfos();
    void AnnulerBulle();
    void LierEvenements();
    QAbstractButton* CreerBouton(QWidget* parent, const char* image);
    void BoutonNiveauClick(int tag);
    void MenuTriClick(int numero);

    TOLAscenseurVListe* panneauV_ = nullptr;
    TOLAscenseurHListe* panneauH_ = nullptr;
    QWidget* bandeau_ = nullptr;
    TInfosLibelle* libelleExtraction_ = nullptr;
    TInfosLibelle* libelleSelection_ = nullptr;
    int nombreNiveaux_ = 0, niveauCourant_ = 0;
    bool agencement_ = false;
    TListCoord derniereBulle_{0, 0};
    QMenu* popupMenu_ = nullptr;
    TJeuxCouleurs jeu_;
    int nombreTris_ = 0;
    TCurseurTri* curseurs_[2] = {nullptr, nullptr};
    QMenu* menuTri_ = nullptr;
    TypeTrisChanges trisChanges_ = 0;
    bool triEnCours_ = false;
    std::vector<QPointer<QWidget>> partiesGlisser_;
    QPointer<QObject> sourceGlisser_;
    QPoint pointGlisser_;
    bool accepteGlisser_ = false;

    friend class TOLAscenseurVListe;
    friend class TOLAscenseurHListe;
};
