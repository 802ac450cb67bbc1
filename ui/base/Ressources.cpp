/*
 * Draws the program's mouse cursors in code and keeps them in a table by number, from 1 to
 * NombreCurseurs. ChargerCurseurs fills the table when the use count is 0, and each picture goes
 * from its name to its number and then to the matching drawing case. CurseurEcran only reads the
 * table, so it has the special cursors only after a load. Releasing lowers the count but frees no
 * cursor.
 */
#include "ui/base/Ressources.h"

#include "runtime/TracerModule.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <array>
#include <map>

namespace {
namespace ressources {

// A name's position plus 1 is its cursor number and must match the case in Dessiner:
// "CurseurDoubleClic", at index 0, is number 1. Moving a name without its case would give it
// another picture.
constexpr std::array<std::string_view, NombreCurseurs> kNoms{
    "CurseurDoubleClic",
    "CurseurClicDroit",
    "CurseurFlecheAvecPoigneeVersLeBas",
    "CurseurFlecheAvecPoigneeVersLeHaut",
    "CurseurFlecheAvecPoigneeDoubleVerticale",
    "CurseurFlecheAvecPoigneeVersLaDroite",
    "CurseurFlecheAvecPoigneeVersLaGauche",
    "CurseurFlecheAvecPoigneeDoubleHorizontale",
    "CurDeplacerFichier",
    "CurRangerFichier",
    "CurDetruireFichier",
    "CurseurAbsence",
    "CurseurRetard",
    "CurseurEclusion",
    "CurseurSensInterdit",
    "CurseurPinceau",
    "CurseurPinceauBleu",
    "CurseurPinceauMagenta",
    "CurseurPinceauViolet",
    "CurseurPinceauBleuClair",
    "CurseurPinceauOrange",
    "CurseurPinceauRouge",
    "CurseurPinceauVert",
    "CurseurCliclong",
    "CurseurMainOuverte",
    "CurseurCreationCours",
    "CurseurInfirmerie",
    "CurseurClic",
};

// Loads minus releases; ChargerCurseurs fills the table only when this is 0.
int gCompteur = 0;
// Counts how often the table was filled, not how often a load was asked for.
int gChargements = 0;
// Never unloaded, and kept past the application object (a cursor picture
// must not be freed after it).
std::map<int, QCursor>& Table()
{
    // Allocated and never deleted, so no static destructor runs on the cursors at exit.
    static auto* table = new std::map<int, QCursor>;
    return *table;
}

// The arrow every cursor starts from (hot spot at its tip, 0, 0).
void Fleche(QPainter& p)
{
    QPainterPath f;
    f.moveTo(0, 0);
    f.lineTo(0, 16);
    f.lineTo(4, 12);
    f.lineTo(7, 18);
    f.lineTo(9, 17);
    f.lineTo(6, 11);
    f.lineTo(11, 11);
    f.closeSubpath();
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawPath(f);
}

// A small handle with arrows in the given directions (dx, dy pairs).
void Poignee(QPainter& p, std::initializer_list<QPoint> sens)
{
    const QPointF c(22, 22);
    p.setPen(QPen(Qt::black, 1.5));
    for (const QPoint& s : sens) {
        // The directions are unit steps. For (0, 1) the line ends at (22, 29), the arrow's tip is
        // (22, 31) and its base runs from (19, 29) to (25, 29), just inside the 32 x 32 picture.
        const QPointF bout = c + QPointF(s) * 7;
        p.drawLine(c, bout);
        const QPointF n(-s.y(), s.x());
        p.setBrush(Qt::black);
        p.drawPolygon(QPolygonF{bout + QPointF(s) * 2, bout + n * 3, bout - n * 3});
    }
    // Drawn last so that the knob covers the point where the lines meet.
    p.setBrush(Qt::white);
    p.drawEllipse(c, 2.5, 2.5);
}

void Pinceau(QPainter& p, const QColor& couleur)
{
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(0x8B, 0x5A, 0x2B));
    p.drawRect(QRectF(20, 12, 4, 12));
    // couleur fills only the bristles; the handle keeps its brown in every brush cursor.
    p.setBrush(couleur);
    QPainterPath poils;
    poils.moveTo(19, 24);
    poils.lineTo(25, 24);
    poils.lineTo(22, 31);
    poils.closeSubpath();
    p.drawPath(poils);
}

void Fichier(QPainter& p, const QColor& marque)
{
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(16, 16, 11, 14));
    p.setPen(QPen(marque, 2));
    p.drawLine(QPointF(19, 21), QPointF(24, 21));
    p.drawLine(QPointF(19, 25), QPointF(24, 25));
}

void Lettre(QPainter& p, const QString& lettre, const QColor& fond)
{
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(fond);
    p.drawEllipse(QRectF(15, 15, 15, 15));
    QFont police(QStringLiteral("Arial"));
    // A size in pixels keeps the letter fitted to its 15-pixel disc whatever the screen
    // resolution.
    police.setPixelSize(10);
    police.setBold(true);
    p.setFont(police);
    p.setPen(Qt::white);
    p.drawText(QRectF(15, 15, 15, 15), Qt::AlignCenter, lettre);
}

// The arrow is drawn first, so each symbol lies over it in the lower right. An unknown number
// leaves the arrow alone.
void Dessiner(QPainter& p, int numero)
{
    Fleche(p);
    switch (numero) {
    case 1: Lettre(p, QStringLiteral("2"), QColor(0x30, 0x60, 0xC0)); break;
    case 2: Lettre(p, QStringLiteral("D"), QColor(0x30, 0x60, 0xC0)); break;
    case 3: Poignee(p, {{0, 1}}); break;
    case 4: Poignee(p, {{0, -1}}); break;
    case 5: Poignee(p, {{0, 1}, {0, -1}}); break;
    case 6: Poignee(p, {{1, 0}}); break;
    case 7: Poignee(p, {{-1, 0}}); break;
    case 8: Poignee(p, {{1, 0}, {-1, 0}}); break;
    case 9: Fichier(p, QColor(0x30, 0x60, 0xC0)); break;
    case 10: Fichier(p, QColor(0x20, 0x90, 0x20)); break;
    case 11: Fichier(p, QColor(0xD0, 0x20, 0x20)); break;
    case 12: Lettre(p, QStringLiteral("A"), QColor(0x90, 0x50, 0x10)); break;
    case 13: Lettre(p, QStringLiteral("R"), QColor(0xD0, 0x80, 0x10)); break;
    case 14: Lettre(p, QStringLiteral("E"), QColor(0x60, 0x60, 0x60)); break;
    case 15:
        p.setPen(QPen(QColor(0xD0, 0x20, 0x20), 3));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(16, 16, 13, 13));
        p.drawLine(QPointF(19, 22.5), QPointF(26, 22.5));
        break;
    case 16: Pinceau(p, QColor(0x40, 0x40, 0x40)); break;
    case 17: Pinceau(p, QColor(0x00, 0x00, 0xFF)); break;
    case 18: Pinceau(p, QColor(0xFF, 0x00, 0xFF)); break;
    case 19: Pinceau(p, QColor(0x80, 0x00, 0x80)); break;
    case 20: Pinceau(p, QColor(0x80, 0xC0, 0xFF)); break;
    case 21: Pinceau(p, QColor(0xFF, 0x80, 0x00)); break;
    case 22: Pinceau(p, QColor(0xFF, 0x00, 0x00)); break;
    case 23: Pinceau(p, QColor(0x00, 0xA0, 0x00)); break;
    case 24: Lettre(p, QStringLiteral("L"), QColor(0x30, 0x60, 0xC0)); break;
    case 25:
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QColor(0xFF, 0xE0, 0xC0));
        p.drawRoundedRect(QRectF(15, 17, 14, 12), 4, 4);
        // The fingers start at x = 15, 18.5, 22 and 25.5, each 3 wide, and reach down to y = 19,
        // overlapping the palm that begins at 17.
        for (int i = 0; i < 4; ++i)
            p.drawRoundedRect(QRectF(15 + i * 3.5, 12, 3, 7), 1.5, 1.5);
        break;
    case 26: Lettre(p, QStringLiteral("+"), QColor(0x20, 0x90, 0x20)); break;
    case 27:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xD0, 0x20, 0x20));
        p.drawRect(QRectF(20, 15, 5, 15));
        p.drawRect(QRectF(15, 20, 15, 5));
        break;
    case 28: Lettre(p, QStringLiteral("1"), QColor(0x30, 0x60, 0xC0)); break;
    default: break;
    }
}

// The comparison is exact, including case. Since numbers start at 1, 0 is free to mean "not
// found".
int Numero(std::string_view nom)
{
    for (int i = 0; i < NombreCurseurs; ++i)
        if (kNoms[i] == nom)
            return i + 1;
    return 0;
}

} // namespace ressources
} // namespace

std::string_view NomCurseur(int numero)
{
    return numero >= 1 && numero <= NombreCurseurs ? ressources::kNoms[numero - 1] : std::string_view();
}

QImage ImageCurseur(std::string_view nom)
{
    using namespace ressources;
    const int numero = Numero(nom);
    if (numero == 0)
        return {};
    QImage image(32, 32, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so it must be cleared before the painter draws with
    // transparency around the shapes.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    Dessiner(p, numero);
    return image;
}

// The application object must exist first, because QPixmap and QCursor depend on it. Two loads,
// two releases and a third load leave the count at 1 and the number of fillings at 2.
void ChargerCurseurs()
{
    using namespace ressources;
    if (gCompteur == 0) {
        // The hot spot (0, 0) is the tip of the arrow in Fleche; moving one means moving the
        // other.
        for (int numero = 1; numero <= NombreCurseurs; ++numero)
            Table()[numero] = QCursor(QPixmap::fromImage(ImageCurseur(ressources::kNoms[numero - 1])), 0, 0);
        ++gChargements;
    }
    ++gCompteur;
}

// Each call must answer an earlier ChargerCurseurs, since the count is not held at 0 and only a
// count of exactly 0 triggers a filling.
void LibererCurseurs() { --ressources::gCompteur; }

int CompteurCurseurs() { return ressources::gCompteur; }

int ChargementsCurseurs() { return ressources::gChargements; }

// A number outside the table, or any number before the first load, gives the standard arrow.
QCursor CurseurEcran(int numero)
{
    using namespace ressources;
    const auto it = Table().find(numero);
    return it != Table().end() ? it->second : QCursor(Qt::ArrowCursor);
}

// Resets the count alone: the table and the number of fillings stay, and the next ChargerCurseurs
// draws all the cursors again.
void InitialiserRessources()
{
    ressources::gCompteur = 0;
    TracerModule("Initialisation du module Ressources.");
}
