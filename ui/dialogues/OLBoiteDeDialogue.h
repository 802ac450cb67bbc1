// The base of every skinned dialog: a borderless modal window with a
// rounded outline, a title band at the top, a content frame in the middle
// and a row of buttons at the bottom, taken from a fixed list. Pressing a
// button records it (BoutonClique) and closes the dialog; ResultatBouton
// turns the recorded button into a modal result. Escape closes without
// recording anything (result 0); the band's close cross records the
// softest answer shown.
//
// Sizes: the dialog's "client" size is that of its window less the 8-pixel
// border all round; ClientWidth/ClientHeight of the content area add or
// take the band, the buttons row and the client panel's border.
#pragma once

#include "ui/base/OLConstantes.h"
#include "ui/style/OLSkinnable.h"

#include <QDialog>
#include <QImage>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QToolButton;
class TOLbsSkinButton;
class TOLbsSkinData;

enum TOLBDBouton : std::uint8_t {
    OLBAucun = 0,
    OLBYes = 1,
    OLBYesToAll = 2,
    OLBNo = 3,
    OLBNoToAll = 4,
    OLBCancel = 5,
    OLBOK = 6,
    OLBRetry = 7,
    OLBFermer = 8,
    OLBCreer = 9,
    OLBInterrompre = 10,
};
constexpr int NombreBoutonsDialogue = 11;

// A set of TOLBDBouton, one bit per value.
using TOLBDBoutons = std::uint16_t;
constexpr TOLBDBoutons BD(TOLBDBouton b) { return static_cast<TOLBDBoutons>(1u << b); }
constexpr bool Contient(TOLBDBoutons e, TOLBDBouton b) { return (e & BD(b)) != 0; }

// The modal result of a button: 6 Oui, 10 Oui pour tous, 7 Non, 9 Non pour
// tous, 2 Annuler, 1 Valider and Fermer, 4 Reessayer, 0 otherwise.
int ResultatBouton(TOLBDBouton bouton);
// Its caption (Windows-1252).
std::string LibelleBoutonDialogue(TOLBDBouton bouton);
// The button the band's close cross records: Annuler when shown, else Non
// pour tous, else Non, else Fermer.
TOLBDBouton BoutonFermetureTitre(TOLBDBoutons boutons);

// Buttons placed against the right edge of a row LargeurPanneau wide, in
// the order of the list from left to right; 2 pixels apart without skin
// data, touching with it. Largeurs is indexed by TOLBDBouton.
struct TPlacementBouton {
    TOLBDBouton Bouton;
    int Gauche;
};
std::vector<TPlacementBouton> PlacerBoutonsDialogue(TOLBDBoutons boutons, const std::array<int, NombreBoutonsDialogue>& largeurs,
                                                    int largeurPanneau, bool avecSkin);
// Width of the buttons row: 1 + the widths (+ 2 each without skin data);
// 0 without buttons.
int LargeurRangeeBoutons(TOLBDBoutons boutons, const std::array<int, NombreBoutonsDialogue>& largeurs, bool avecSkin);
// The width a button takes for its caption.
int LargeurPrefereeBouton(const QFont& police, const std::string& libelle);

// Text of the program (Windows-1252) for Qt.
QString TexteQt(const std::string& texte);

// Makes the content frame of a dialog, on the parent given.
using TFabriqueContenu = std::function<QWidget*(QWidget* parent)>;

class TOLCustomBoiteDeDialogue : public QDialog, public TOLSkinnableControle {
    Q_OBJECT
public:
    explicit TOLCustomBoiteDeDialogue(QWidget* proprietaire = nullptr);
    ~TOLCustomBoiteDeDialogue() override;

    // Builds the dialog; the concrete classes call it from their constructor.
    void Creer(TOLBDBoutons boutons, const std::string& caption, const TFabriqueContenu& contenu, const QImage* image,
               TOLbsSkinData* skinData);

    // Shows the dialog modally; answers ResultatBouton(BoutonClique()).
    virtual int Afficher();

    TOLBDBoutons Boutons() const { return boutons_; }
    void SetBoutons(TOLBDBoutons boutons);
    TOLBDBouton BoutonClique() const { return boutonClique_; }
    // The skinned push button of that answer; null when not shown.
    TOLbsSkinButton* Bouton(TOLBDBouton b) const { return boutonsCtl_[b]; }
    int LargeurBouton(TOLBDBouton b) const { return largeurs_[b]; }

    QWidget* Contenu() const { return contenu_; }
    void DefinirContenu(const TFabriqueContenu& fabrique);
    QWidget* PanelClient() const { return panelClient_; }
    QWidget* PanelBoutons() const { return panelBoutons_; }
    QWidget* PanelTitre() const { return panelTitre_; }
    QToolButton* BoutonFermerTitreCtl() const;

    // Size of the content area.
    int ClientLargeur() const;
    int ClientHauteur() const;
    void SetClientLargeur(int v);
    void SetClientHauteur(int v);
    // Size of the window inside its 8-pixel border.
    int FormeLargeur() const { return width() - 16; }
    int FormeHauteur() const { return height() - 16; }

    void AjusterTaille();
    void DefinirCouleurFond(TColor c);
    TColor CouleurFond() const { return couleurFond_; }
    void DefinirCouleurTitre(TColor c);
    TColor CouleurTitre() const;
    void DefinirCouleurBordure(TColor c);
    TColor CouleurBordure() const { return couleurBordure_; }
    int LargeurBordure() const { return largeurBordure_; }
    void DefinirLargeurBordure(int l);
    void FocaliserBouton(TOLBDBouton b);

    std::string Caption() const;
    void SetCaption(const std::string& c);
    bool BoutonFermerTitre() const;
    void SetBoutonFermerTitre(bool visible);
    void SetImage(const QImage& image);
    // Font of the band's caption.
    void DefinirPoliceTitre(int points, bool gras, TColor couleur);

    // Client panel: border width and whether it has rounded corners (then
    // its border counts in the content size), and its colour (none: the
    // dialog's).
    void DefinirPanelClient(int bordure, bool coinsArrondis, bool blanc);

    // Events of the band's buttons.
    std::function<void()> OnBoutonFermerTitreClick;

    static TOLCustomBoiteDeDialogue* BoiteDeDialogueDe(QWidget* controle);

protected:
    virtual void Initialiser(TOLBDBoutons boutons, const std::string& caption, const TFabriqueContenu& contenu,
                             const QImage* image, TOLbsSkinData* skinData);
    virtual void CreerPanelTitre();
    // Lays the children out (band, client panel, buttons row) and rebuilds
    // the outline.
    virtual void Disposer();
    void DimensionnerBoutons();
    void PlacerBoutons();
    void SurBouton(TOLBDBouton b);
    void SurFermerTitre();

    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void reject() override;

    // The band's font colour and bold state.
    QFont policeTitre_;
    TColor couleurPoliceTitre_ = 0xFFFFFF;

private:
    void creerBoutons();
    int hauteurExtra() const;
    QRect rectangleContenu() const;

    TOLBDBoutons boutons_ = 0;
    TOLBDBouton boutonClique_ = OLBAucun;
    std::array<TOLbsSkinButton*, NombreBoutonsDialogue> boutonsCtl_{};
    std::array<int, NombreBoutonsDialogue> largeurs_{};
    QWidget* panelTitre_ = nullptr;
    QWidget* panelClient_ = nullptr;
    QWidget* panelBoutons_ = nullptr;
    QWidget* contenu_ = nullptr;
    TColor couleurFond_ = 0;
    TColor couleurBordure_ = 0;
    int largeurBordure_ = 2;
    int bordureClient_ = 0;
    bool coinsClient_ = false;
    bool enDisposition_ = false;
};

class TOLBoiteDeDialogueGenerale : public TOLCustomBoiteDeDialogue {
    Q_OBJECT
public:
    using TOLCustomBoiteDeDialogue::TOLCustomBoiteDeDialogue;
};
