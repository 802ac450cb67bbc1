// The toolkit's style seam. The colour set of a skin travels as a palette
// (PaletteJeuCouleurs: the seven shades in seven roles, mapped here and
// nowhere else), and the drawings the controls share are primitives of one
// proxy style over the application's own: the bevel and frames in layers,
// the border framed along a rounded outline and the face of an outline, the
// framed face of the skinned controls, the box and mark of the check boxes
// and radio buttons, the dotted focus frame. The program makes that style
// the application's (InstallerStyleOL). A control fills an
// option with its colours and its rectangle and asks the style to draw:
//
//     TOptionBiseau o;  o.rect = r;  o.Clair = ...;
//     StyleOL(this).drawPrimitive(TOLStyle::PE_Biseau, &o, &peintre, this);
//
// Standard elements go to the application's style unchanged, except those
// of the skinned controls of a standard kind (IAspectSkin), which the style
// draws in the skinned look.
#pragma once

#include "ui/base/OLConstantes.h"

#include <QColor>
#include <QPalette>
#include <QProxyStyle>
#include <QRegion>
#include <QStyleOption>

#include <vector>

// The colour set in a palette, every colour group alike: Window Nuance1,
// Light Nuance2, Midlight Nuance3, Mid Nuance4, Dark Nuance5, Shadow
// Nuance6, BrightText Nuance7. The other roles are the given palette's.
QPalette PaletteJeuCouleurs(const TJeuxCouleurs& jeu, QPalette palette = QPalette());
// The colour set a palette carries, read from the same roles (active
// group; no name).
TJeuxCouleurs JeuCouleursPalette(const QPalette& palette);
// The colour one of those seven roles takes in the colour set's palette,
// for a control that keeps its colours as properties of its own (set from
// a colour set) rather than in its palette. Another role: the default
// palette's colour.
TColor CouleurJeu(const TJeuxCouleurs& jeu, QPalette::ColorRole role);
// The role that outlines the pictures of the list's picture buttons and
// draws their strokes (Nuance7): the darkest shade, no text of its own.
constexpr QPalette::ColorRole RoleTraitImage = QPalette::BrightText;

// Lines of Largeur pixels round rect: top and left in Clair, bottom and
// right in Ombre (swapped when Enfonce). The top and left lines stop one
// pixel short of the far corner, which the bottom and right lines take.
struct TOptionBiseau : QStyleOption {
    enum { Type = SO_CustomBase + 1, Version = 1 };
    TOptionBiseau() : QStyleOption(Version, Type) {}
    QColor Clair, Ombre;
    int Largeur = 1;
    bool Enfonce = false;
};

// The pixels of Region within Largeur pixels of its edges, in Couleur: the
// border along a rounded outline (CadreRegion).
struct TOptionContour : QStyleOption {
    enum { Type = SO_CustomBase + 2, Version = 1 };
    TOptionContour() : QStyleOption(Version, Type) {}
    QRegion Region;
    int Largeur = 1;
    QColor Couleur;
};

// rect filled with Fond (or, when Bas is valid, a vertical gradient from
// Fond at the top of rect to Bas at its bottom), and a one-pixel frame in
// Cadre on its edge.
struct TOptionFace : QStyleOption {
    enum { Type = SO_CustomBase + 3, Version = 1 };
    TOptionFace() : QStyleOption(Version, Type) {}
    QColor Fond, Bas, Cadre;
};

// The box of a check box or the circle of a radio button over rect: the
// outline in Cadre, the inside in Fond (none when invalid); the mark in
// Marque: for a box a 7 x 7 square in the middle, filled (Pleine) or
// hatched (Tramee); for a circle a dot of 5 pixels (Pleine), its edge in
// Cadre when ContourPoint.
struct TOptionCase : QStyleOption {
    enum { Type = SO_CustomBase + 4, Version = 1 };
    enum TMarque { Aucune, Pleine, Tramee };
    TOptionCase() : QStyleOption(Version, Type) {}
    QColor Cadre, Fond, Marque;
    TMarque Coche = Aucune;
    bool ContourPoint = false;
};

// The focus frame of the toolkit's buttons, check boxes and lists: one
// edge pixel of rect in two, round from the top left corner, each in
// Couleur whatever the painter's smoothing. The painter's pen, brush and
// hints are left as they were.
struct TOptionCadreFocus : QStyleOption {
    enum { Type = SO_CustomBase + 5, Version = 1 };
    TOptionCadreFocus() : QStyleOption(Version, Type) {}
    QColor Couleur;
};

// The face of an outline (a tab, a band, a rounded hint): the pixels of
// Region in Fond and, when Cadre is valid, the border along it (PE_Contour,
// Largeur pixels) in Cadre.
struct TOptionFaceContour : QStyleOption {
    enum { Type = SO_CustomBase + 6, Version = 1 };
    TOptionFaceContour() : QStyleOption(Version, Type) {}
    QRegion Region;
    QColor Fond, Cadre;
    int Largeur = 1;
};

// Frames one inside the other, from the edge of rect inwards (a panel's or
// a button's single border, bevels, border rings): each layer is drawn as
// PE_Biseau over the rectangle the layers before it leave. A layer of width
// 0 or less draws nothing and takes no room; a flat ring has Clair and
// Ombre alike.
struct TOptionBiseaux : QStyleOption {
    enum { Type = SO_CustomBase + 7, Version = 1 };
    struct TCouche {
        QColor Clair, Ombre;
        int Largeur = 1;
        bool Enfonce = false;
    };
    TOptionBiseaux() : QStyleOption(Version, Type) {}
    std::vector<TCouche> Couches;
    // What the layers leave inside rect.
    QRect Interieur() const;
};

// A control of a standard kind that paints through its style: while
// AspectSkin() holds, TOLStyle draws its standard element in the skinned
// look, from the colours the control puts in the option's palette (the
// roles of PaletteJeuCouleurs); otherwise the base style draws it as it
// draws any control. The elements so drawn:
// - CC_ScrollBar: the face in Nuance1 framed in Nuance4 over the whole
//   control; when enabled, the two arrow buttons in Nuance2 with a
//   triangle in Nuance6, and the slider's face in Nuance3 framed in
//   Nuance5, one pixel inside the slider's rectangle.
// - CE_ShapedFrame: the face in Nuance1 framed in Nuance4 over the
//   option's rectangle (a panel).
// Such a control draws with StyleOL (AdopterStyleOL in its constructor).
class IAspectSkin {
public:
    virtual bool AspectSkin() const = 0;

protected:
    ~IAspectSkin() = default;
};

class TOLStyle : public QProxyStyle {
public:
    // The toolkit's primitives, each with its option.
    static constexpr PrimitiveElement PE_Biseau = PrimitiveElement(PE_CustomBase + 1);      // TOptionBiseau
    static constexpr PrimitiveElement PE_Contour = PrimitiveElement(PE_CustomBase + 2);     // TOptionContour
    static constexpr PrimitiveElement PE_Face = PrimitiveElement(PE_CustomBase + 3);        // TOptionFace
    static constexpr PrimitiveElement PE_CaseACocher = PrimitiveElement(PE_CustomBase + 4); // TOptionCase
    static constexpr PrimitiveElement PE_BoutonRadio = PrimitiveElement(PE_CustomBase + 5); // TOptionCase
    static constexpr PrimitiveElement PE_CadreFocus = PrimitiveElement(PE_CustomBase + 6);  // TOptionCadreFocus
    static constexpr PrimitiveElement PE_FaceContour = PrimitiveElement(PE_CustomBase + 7); // TOptionFaceContour
    static constexpr PrimitiveElement PE_Biseaux = PrimitiveElement(PE_CustomBase + 8);     // TOptionBiseaux

    // Over the given style (owned); none: over a new instance of the
    // application's style.
    explicit TOLStyle(QStyle* base = nullptr);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* peintre,
                       const QWidget* controle = nullptr) const override;
    void drawComplexControl(ComplexControl element, const QStyleOptionComplex* option, QPainter* peintre,
                            const QWidget* controle = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* peintre,
                     const QWidget* controle = nullptr) const override;
};

// The framed face (PE_Face) of a control with StyleOL(controle): over
// rectangle, the whole control when none is given; a gradient down to bas
// when valid. The painter's pen is left in cadre.
void PeindreFaceEncadree(const QWidget* controle, QPainter& p, const QColor& fond, const QColor& cadre,
                         const QColor& bas = QColor(), const QRect& rectangle = QRect());

// The style a control draws the toolkit's primitives with: its own style
// (without a control, the application's) when that is (or proxies) a
// TOLStyle, else one shared by the program (made on first use, owned by the
// application).
const TOLStyle& StyleOL(const QWidget* controle);
// Gives the control the style StyleOL(controle) returns as its own when its
// own is not (and does not proxy) a TOLStyle, so that the standard elements
// it asks for reach a TOLStyle whatever the application's style; the
// control's other elements look as before (the shared style is over the
// application's kind of style). Nothing when it already draws with one.
void AdopterStyleOL(QWidget* controle);
// Makes a TOLStyle over the application's style the application's style,
// once (nothing without a widget application). The program calls it when
// it sets up its windows.
void InstallerStyleOL();
