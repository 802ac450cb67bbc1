// The ghost: a small borderless window on top of the others that follows
// the mouse during a list's gestures, either as the drag image of a line
// ("Sélection", coloured by where the mouse is) or as a column header's
// hint, a speech bubble whose tail points at the header in the skinned
// style. One ghost at a time, reached through Fantome; it is created when
// a gesture starts and freed when it ends.
#pragma once

#include "ui/base/OLConstantes.h"

#include <QFont>
#include <QRegion>
#include <QWidget>

// What the ghost takes from the list it serves.
struct TListeFantome {
    bool BlocCouleurSkin = false;     // the list's skinned colour block is on
    bool SuppressionEnCours = false;  // the gesture in progress is the deletion drag
    int DefaultColWidth = 64;
    int DefaultRowHeight = 18;
    QFont Police;                     // the list's painting font
    TColor CouleurPinceau = 0xFFFFFF; // its brush
    TColor CouleurCrayon = 0;         // its pen
};

// Where the ghost goes for a mouse point: its rectangle and its tail side.
struct TEntreePlacement {
    bool Skin = false;
    bool ModeBulle = false;
    QPoint Point;
    QRect Ecran;          // the monitor nearest to the point (skinned) or the desktop (plain)
    QSize Taille;         // the ghost's size before placing
    int LargeurTexte = 0;
    bool VerificationFinale = false;
};
struct TPlacementFantome {
    QRect Rectangle;
    bool QueueADroite = false;
};
TPlacementFantome PlacerFantome(const TEntreePlacement& e);

// The bubble's corner radius: 16, or the smaller side below 16.
int RayonFantome(int largeur, int hauteur);
// The ghost's outline in the skinned style: a rounded bubble with its tail
// (hint) or a rounded rectangle (drag).
QRegion RegionFantome(int largeur, int hauteur, bool modeBulle, bool queueADroite);

class TFantome : public QWidget {
public:
    TFantome();

    bool StyleSkin = false;
    bool ModeBulle = false;
    bool QueueADroite = false;
    bool RegionARefaire = true;

    QString Texte() const { return texte_; }
    void SetTexte(const QString& t);
    TColor CouleurFond() const { return fond_; }
    TColor CouleurTexte() const { return couleurTexte_; }
    void SetCouleurs(TColor fond, TColor texte);

    // The outline last built (skinned style).
    const QRegion& Region() const { return region_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    // A hint is sized on its word-wrapped text.
    void DimensionnerBulle();

    QString texte_;
    TColor fond_;
    TColor couleurTexte_ = 0;
    QRegion region_;
};

// The ghost, null when there is none.
extern TFantome* Fantome;

// A drag ghost for the list, hidden, at 0, 0.
void PreparerFantomeGlisser(const TListeFantome& liste);
// A hint ghost for the list, hidden.
void PreparerFantomeBulle(const TListeFantome& liste);
// Placed at the point; yellow with black text inside the list's client
// rectangle, red with white text outside.
void ColorerFantomeSelonPosition(QPoint ecran, QPoint client, int largeurListe, int hauteurListe);
void PositionnerFantome(QPoint ecran, bool verificationFinale);
// Hides and frees the ghost (nothing when there is none).
void LibererFantome();
