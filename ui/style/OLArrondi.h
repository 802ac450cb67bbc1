// Rounded outlines. The windows and panels of the program have rounded
// corners and a thin coloured border: the outline is a region given to the
// widget as its mask, rebuilt whenever the size, the radius or the corner
// set changes, and the border is painted by framing that region. A widget
// with an outline answers IArrondi so that the rounded widgets inside it can
// follow its radius and corners.
//
// The mask does not show in grab() nor on the offscreen platform: the
// border, which the widget paints itself, does.
#pragma once

#include "ui/base/UtilitairesCouleur.h"

#include <QRect>
#include <QRegion>

#include <cstdint>

class QPainter;
class QWidget;

// The corners of an outline; a set of them is held in one byte.
enum TCoinsArrondisKind : std::uint8_t {
    akHautGauche = 1,
    akBasGauche = 2,
    akHautDroit = 4,
    akBasDroit = 8,
};
using TCoinsArrondis = std::uint8_t;

// Every corner rounded but the top left.
constexpr TCoinsArrondis CoinsArrondisParDefaut = akBasGauche | akHautDroit | akBasDroit;
constexpr TCoinsArrondis TousLesCoins = akHautGauche | akBasGauche | akHautDroit | akBasDroit;

// The system's rounded-rectangle region over x1, y1 to x2, y2: the pixels
// from x1 to x2 - 2 and y1 to y2 - 2 (one column and row fewer than the
// rectangle), corner ellipses ellipseL wide and ellipseH high (at most that
// size).
QRegion RegionRectangleArrondi(int x1, int y1, int x2, int y2, int ellipseL, int ellipseH);

// The radius actually used for a rectangle: when the width or the height is
// below twice the radius, the smaller of the two.
int RayonBorne(int largeur, int hauteur, int rayon);

// The outline over left, top to right, bottom (exclusive): the rounded
// rectangle region over left, top, right + 1, bottom + 1 whose corner
// ellipses are 2r + 1 wide and high (r the bounded radius), each corner not
// in the set made square again by an r x r square.
QRegion CreerRegion(int gauche, int haut, int droite, int bas, int rayon, TCoinsArrondis coins);
// The same over a widget rectangle: right = x + width, bottom = y + height.
QRegion CreerRegion(const QRect& rectangle, int rayon, TCoinsArrondis coins);

// The pixels of a region that lie within width columns of its left or right
// edge or within height rows of its top or bottom edge: the frame drawn
// along an outline.
QRegion CadreRegion(const QRegion& region, int largeur, int hauteur);

// The outline of a skinned control of that size: a rounded rectangle with
// 5 x 5 corner ellipses when the control paints a skin face, none (an empty
// region: the whole rectangle) otherwise.
QRegion RegionControleSkin(int largeur, int hauteur, bool avecFaceSkin);

// The pair of colours (active, inactive) that rounded borders and skinned
// controls paint with; a change repaints the control when there is one.
class TOLCouleurActive {
public:
    // Inactive: the grey set's Mid.
    explicit TOLCouleurActive(QWidget* controle = nullptr);

    TColor CouleurActive() const { return actif_; }
    TColor CouleurInactive() const { return inactif_; }
    void SetCouleurActive(TColor c) { DefinirCouleur(true, c); }
    void SetCouleurInactive(TColor c) { DefinirCouleur(false, c); }
    TColor Couleur(bool actif) const { return actif ? actif_ : inactif_; }
    void DefinirCouleur(bool actif, TColor c);

    QWidget* Control;

private:
    TColor actif_ = 0;
    TColor inactif_;
};

class TOLCustomArrondi;

class IArrondi {
public:
    virtual ~IArrondi() = default;
    virtual int RayonCourbure() const = 0;
    virtual void SetRayonCourbure(int valeur) = 0;
    virtual bool ParentRayonCourbure() const = 0;
    virtual void SetParentRayonCourbure(bool valeur) = 0;
    virtual TCoinsArrondis CoinsArrondis() const = 0;
    virtual void SetCoinsArrondis(TCoinsArrondis valeur) = 0;
    virtual bool ParentCoinsArrondis() const = 0;
    virtual void SetParentCoinsArrondis(bool valeur) = 0;
    virtual bool Bordure() const = 0;
    virtual void SetBordure(bool valeur) = 0;
    virtual unsigned LargeurBordure() const = 0;
    virtual void SetLargeurBordure(unsigned valeur) = 0;
    virtual TOLCouleurActive& CouleurBordure() = 0;
    // Takes both colours of the given pair.
    virtual void SetCouleurBordure(const TOLCouleurActive& valeur) = 0;
    virtual bool ARecalculer() const = 0;
    virtual void SetARecalculer(bool valeur) = 0;
    virtual void DessinerContour(bool appliquerRegion, QPainter& peintre, const QRect& rectangle, QRegion& region) = 0;
    virtual void RafraichirCadre() = 0;
};

// The outline settings of one widget, and the work on them.
class TOLCustomArrondi {
public:
    // The widget is borrowed and must outlive the object.
    explicit TOLCustomArrondi(QWidget* controle);
    TOLCustomArrondi(const TOLCustomArrondi&) = delete;
    TOLCustomArrondi& operator=(const TOLCustomArrondi&) = delete;

    int RayonCourbure() const { return rayon_; }
    // When it changes: the widget stops following its parent's radius
    // (unless it is being built, or the value is its parent's own), the
    // rounded children that follow it take the value, the outline is to be
    // rebuilt and the widget repainted.
    void SetRayonCourbure(int valeur);
    bool ParentRayonCourbure() const { return parentRayon_; }
    // Stored; on true, outside building, the nearest rounded parent's radius
    // is taken (not passed to the children).
    void SetParentRayonCourbure(bool valeur);
    TCoinsArrondis CoinsArrondis() const { return coins_; }
    // As the radius; the parent flag is cleared only when the parent's set
    // differs from the new one.
    void SetCoinsArrondis(TCoinsArrondis valeur);
    bool ParentCoinsArrondis() const { return parentCoins_; }
    void SetParentCoinsArrondis(bool valeur);
    bool Bordure() const { return bordure_; }
    void SetBordure(bool valeur);
    unsigned LargeurBordure() const { return largeurBordure_; }
    void SetLargeurBordure(unsigned valeur);
    TOLCouleurActive& CouleurBordure() { return couleurBordure_; }
    const TOLCouleurActive& CouleurBordure() const { return couleurBordure_; }
    void SetCouleurBordure(const TOLCouleurActive& valeur);
    bool ARecalculer() const { return aRecalculer_; }
    void SetARecalculer(bool valeur) { aRecalculer_ = valeur; }

    // While set (the widget being built from its own description), the
    // radius and corner setters keep the parent flags and the flags do not
    // copy the parent's values.
    bool Chargement() const { return chargement_; }
    void SetChargement(bool valeur) { chargement_ = valeur; }

    // With appliquerRegion, rebuilds the region into `region` when asked to
    // and gives it to the widget as its mask; the border (when there is one)
    // is then framed along that region in the border colour of the widget's
    // enabled state. Without, only the border is framed, along `region`
    // (rebuilt when asked to). The painter paints on the widget.
    void DessinerContour(bool appliquerRegion, QPainter& peintre, const QRect& rectangle, QRegion& region);
    // The widget recomputes and repaints its frame.
    void RafraichirCadre();

    QWidget* Controle() const { return controle_; }

    // The nearest ancestor (from the widget's parent up) that has an outline
    // gives its value; false when there is none.
    static bool RayonParent(const QWidget* controle, int& rayon);
    static bool CoinsParent(const QWidget* controle, TCoinsArrondis& coins);
    // Each direct child in order: a rounded child that follows its parent
    // takes the value through its setter and is not entered; a rounded
    // child that does not follow is left alone; any other child is entered.
    static void AppliquerRayonAuxEnfants(QWidget* controle, int rayon);
    static void AppliquerCoinsAuxEnfants(QWidget* controle, TCoinsArrondis coins);

private:
    void Invalider();

    int rayon_ = 8;
    TCoinsArrondis coins_ = CoinsArrondisParDefaut;
    bool bordure_ = false;
    unsigned largeurBordure_ = 2;
    TOLCouleurActive couleurBordure_;
    bool parentRayon_ = true;
    bool parentCoins_ = true;
    bool aRecalculer_ = true;
    bool enCours_ = false;
    bool chargement_ = false;
    QWidget* controle_;
};

// A rounded widget's side of IArrondi: inherit it next to the QWidget base
// and pass the widget to the constructor.
class TOLArrondiControle : public IArrondi {
public:
    explicit TOLArrondiControle(QWidget* controle) : Arrondi(controle) {}

    int RayonCourbure() const override { return Arrondi.RayonCourbure(); }
    void SetRayonCourbure(int v) override { Arrondi.SetRayonCourbure(v); }
    bool ParentRayonCourbure() const override { return Arrondi.ParentRayonCourbure(); }
    void SetParentRayonCourbure(bool v) override { Arrondi.SetParentRayonCourbure(v); }
    TCoinsArrondis CoinsArrondis() const override { return Arrondi.CoinsArrondis(); }
    void SetCoinsArrondis(TCoinsArrondis v) override { Arrondi.SetCoinsArrondis(v); }
    bool ParentCoinsArrondis() const override { return Arrondi.ParentCoinsArrondis(); }
    void SetParentCoinsArrondis(bool v) override { Arrondi.SetParentCoinsArrondis(v); }
    bool Bordure() const override { return Arrondi.Bordure(); }
    void SetBordure(bool v) override { Arrondi.SetBordure(v); }
    unsigned LargeurBordure() const override { return Arrondi.LargeurBordure(); }
    void SetLargeurBordure(unsigned v) override { Arrondi.SetLargeurBordure(v); }
    TOLCouleurActive& CouleurBordure() override { return Arrondi.CouleurBordure(); }
    void SetCouleurBordure(const TOLCouleurActive& v) override { Arrondi.SetCouleurBordure(v); }
    bool ARecalculer() const override { return Arrondi.ARecalculer(); }
    void SetARecalculer(bool v) override { Arrondi.SetARecalculer(v); }
    void DessinerContour(bool appliquer, QPainter& peintre, const QRect& rectangle, QRegion& region) override
    {
        Arrondi.DessinerContour(appliquer, peintre, rectangle, region);
    }
    void RafraichirCadre() override { Arrondi.RafraichirCadre(); }

    TOLCustomArrondi Arrondi;
};
