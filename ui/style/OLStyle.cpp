/*
 * Paints the program's own look from a style layered over an ordinary Qt style. A caller fills an
 * option structure and asks for an element; drawPrimitive checks the option's type and hands it to
 * a drawing function, and elements it does not know go to the base style. Some composite elements
 * call back through proxy(), so that an outer style can still take over their parts. Colours come
 * from a set of seven shades laid on seven palette roles, convertible both ways. StyleOL finds
 * this style for a control, or falls back to one shared instance owned by the application.
 */
#include "ui/style/OLStyle.h"

#include "ui/base/UtilitairesCouleur.h"
#include "ui/style/OLArrondi.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QPolygonF>
#include <QStyleFactory>
#include <QWidget>

#include <algorithm>

namespace {

// The roles of the seven shades, lightest first.
constexpr QPalette::ColorRole RolesNuances[] = {QPalette::Window, QPalette::Light, QPalette::Midlight, QPalette::Mid,
                                                QPalette::Dark,   QPalette::Shadow, QPalette::BrightText};

void DessinerBiseau(QPainter& p, const TOptionBiseau& o)
{
    QRect r = o.rect;
    const QColor hautGauche = o.Enfonce ? o.Ombre : o.Clair;
    const QColor basDroite = o.Enfonce ? o.Clair : o.Ombre;
    // Each turn draws a ring one pixel further in. The top and left lines stop a pixel short, so
    // the two shared corners take the bottom-right colour: in a 10 by 10 rectangle at 0,0 the top
    // line covers x 0 to 8.
    for (int i = 0; i < o.Largeur; ++i) {
        p.setPen(hautGauche);
        p.drawLine(r.left(), r.top(), r.right() - 1, r.top());
        p.drawLine(r.left(), r.top(), r.left(), r.bottom() - 1);
        p.setPen(basDroite);
        p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        p.drawLine(r.right(), r.top(), r.right(), r.bottom());
        r.adjust(1, 1, -1, -1);
    }
}

void DessinerFace(QPainter& p, const TOptionFace& o)
{
    // A valid Bas asks for a vertical gradient from Fond down to it; an invalid one gives a flat
    // face. Here pen and brush stay changed on the painter, while the flat case puts the brush
    // back.
    if (o.Bas.isValid()) {
        QLinearGradient degrade(0, o.rect.top(), 0, o.rect.top() + o.rect.height());
        degrade.setColorAt(0, o.Fond);
        degrade.setColorAt(1, o.Bas);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(o.Cadre);
        p.setBrush(degrade);
        p.drawRect(o.rect.adjusted(0, 0, -1, -1));
        return;
    }
    p.fillRect(o.rect, o.Fond);
    // Only the frame: the painter's brush would fill over the face.
    const QBrush brosse = p.brush();
    p.setBrush(Qt::NoBrush);
    p.setPen(o.Cadre);
    p.drawRect(o.rect.adjusted(0, 0, -1, -1));
    p.setBrush(brosse);
}

// A diagonal hatch: strokes of `longueur` pixels separated by `ecart`.
void DessinerTrame(QPainter& p, const QRect& r, const QColor& couleur, int longueur, int ecart)
{
    // With 3 and 1 the period is 4: the first row leaves out the fourth pixel, the next row the
    // third, which slants the gaps. The minimum of 1 prevents a division by zero when both lengths
    // are 0.
    const int periode = std::max(1, longueur + ecart);
    p.save();
    p.setClipRect(r);
    p.setPen(couleur);
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (((x - r.left()) + (y - r.top())) % periode < longueur)
                p.drawPoint(x, y);
    p.restore();
}

void DessinerCase(QPainter& p, const TOptionCase& o)
{
    const QRect& cadre = o.rect;
    p.setPen(o.Cadre);
    p.setBrush(Qt::NoBrush);
    p.drawRect(cadre.adjusted(0, 0, -1, -1));
    if (o.Fond.isValid())
        p.fillRect(cadre.adjusted(1, 1, -1, -1), o.Fond);
    if (o.Coche == TOptionCase::Aucune)
        return;
    const int marque = 7;
    // Centred with the remainder rounded down: 13 pixels leave 3 on each side, 16 leave 4 on the
    // left and 5 on the right.
    const QRect r(cadre.left() + (cadre.width() - marque) / 2, cadre.top() + (cadre.height() - marque) / 2, marque,
                  marque);
    if (o.Coche == TOptionCase::Pleine)
        p.fillRect(r, o.Marque);
    else
        DessinerTrame(p, r, o.Marque, 3, 1);
}

void DessinerRadio(QPainter& p, const TOptionCase& o)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(o.Cadre);
    if (o.Fond.isValid())
        p.setBrush(o.Fond);
    else
        p.setBrush(Qt::NoBrush);
    // Half a pixel in, since a smoothed pen straddles its path: a 13 pixel circle runs from 0.5 to
    // 12.5 and its line fills 0 to 13.
    p.drawEllipse(QRectF(o.rect).adjusted(0.5, 0.5, -0.5, -0.5));
    if (o.Coche != TOptionCase::Aucune) {
        const double point = 5;
        if (o.ContourPoint)
            p.setPen(o.Cadre);
        else
            p.setPen(Qt::NoPen);
        p.setBrush(o.Marque);
        p.drawEllipse(QRectF(o.rect).center(), point / 2, point / 2);
    }
    p.setRenderHint(QPainter::Antialiasing, false);
}

void DessinerCadreFocus(QPainter& p, const TOptionCadreFocus& o)
{
    // One pixel in two round the outline, each in the colour itself: a
    // pen's dotted line is sparser, and a painter that smooths its lines
    // spreads it over two rows of pale grey.
    const QRect r = o.rect;
    if (r.isEmpty())
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    // Counts pixels round the whole outline, corners once each, so the alternation carries over
    // from side to side. A 4 by 3 rectangle has 10 and gets 5 dots; from 2 by 2 upward the count
    // is even, so the end meets the start without breaking the pattern.
    int rang = 0;
    const auto point = [&](int x, int y) {
        if (rang++ % 2 == 0)
            p.fillRect(x, y, 1, 1, o.Couleur);
    };
    for (int x = r.left(); x <= r.right(); ++x)
        point(x, r.top());
    if (r.height() > 1) {
        for (int y = r.top() + 1; y <= r.bottom(); ++y)
            point(r.right(), y);
        if (r.width() > 1) {
            for (int x = r.right() - 1; x >= r.left(); --x)
                point(x, r.bottom());
            for (int y = r.bottom() - 1; y > r.top(); --y)
                point(r.left(), y);
        }
    }
    p.restore();
}

void DessinerFaceContour(const TOLStyle& style, QPainter& p, const TOptionFaceContour& o, const QWidget* controle)
{
    for (const QRect& r : o.Region)
        p.fillRect(r, o.Fond);
    if (!o.Cadre.isValid())
        return;
    TOptionContour contour;
    // The base part only: the border's option keeps its own type and version.
    static_cast<QStyleOption&>(contour) = o;
    contour.Region = o.Region;
    contour.Largeur = o.Largeur;
    contour.Couleur = o.Cadre;
    style.proxy()->drawPrimitive(TOLStyle::PE_Contour, &contour, &p, controle);
}

void DessinerBiseaux(QPainter& p, const TOptionBiseaux& o)
{
    TOptionBiseau biseau;
    biseau.rect = o.rect;
    for (const TOptionBiseaux::TCouche& couche : o.Couches) {
        // Each layer starts inside the previous one: widths 1, 0 and 2 draw rings at offset 0,
        // then at 1 and 2. An empty layer takes no room.
        if (couche.Largeur <= 0)
            continue;
        biseau.Clair = couche.Clair;
        biseau.Ombre = couche.Ombre;
        biseau.Largeur = couche.Largeur;
        biseau.Enfonce = couche.Enfonce;
        DessinerBiseau(p, biseau);
        biseau.rect.adjust(couche.Largeur, couche.Largeur, -couche.Largeur, -couche.Largeur);
    }
}

// The face of a rectangle (PE_Face) in fond framed in cadre.
void DessinerFaceEncadree(const TOLStyle& style, QPainter& p, const QStyleOption& option, const QRect& rect,
                          const QColor& fond, const QColor& cadre, const QWidget* controle)
{
    TOptionFace face;
    static_cast<QStyleOption&>(face) = option;
    face.rect = rect;
    face.Fond = fond;
    face.Cadre = cadre;
    style.proxy()->drawPrimitive(TOLStyle::PE_Face, &face, &p, controle);
}

void DessinerBarreDefilementSkin(const TOLStyle& style, QPainter& p, const QStyleOptionSlider& o,
                                 const QWidget* controle)
{
    const QPalette& pal = o.palette;
    DessinerFaceEncadree(style, p, o, o.rect, pal.color(QPalette::Window), pal.color(QPalette::Mid), controle);
    if (!(o.state & QStyle::State_Enabled))
        return;
    const QStyle* proxy = style.proxy();
    const QRect curseur = proxy->subControlRect(QStyle::CC_ScrollBar, &o, QStyle::SC_ScrollBarSlider, controle);
    const QRect moins = proxy->subControlRect(QStyle::CC_ScrollBar, &o, QStyle::SC_ScrollBarSubLine, controle);
    const QRect plus = proxy->subControlRect(QStyle::CC_ScrollBar, &o, QStyle::SC_ScrollBarAddLine, controle);
    const QColor fleches = pal.color(QPalette::Shadow);
    for (const QRect& fleche : {moins, plus}) {
        p.fillRect(fleche.adjusted(1, 1, -1, -1), pal.color(QPalette::Light));
        p.setPen(fleches);
        p.setBrush(fleches);
        const QPointF c = QRectF(fleche).center();
        // The line-up button's triangle points up (left), the other's down (right).
        const double s = fleche == moins ? -1 : 1;
        QPolygonF triangle;
        // For the line-up button of a vertical bar s is -1: the 6 pixel base lies 1.5 below the
        // centre and the tip 1.5 above. The other button mirrors it.
        if (o.orientation == Qt::Vertical)
            triangle << QPointF(c.x() - 3, c.y() - 1.5 * s) << QPointF(c.x() + 3, c.y() - 1.5 * s)
                     << QPointF(c.x(), c.y() + 1.5 * s);
        else
            triangle << QPointF(c.x() - 1.5 * s, c.y() - 3) << QPointF(c.x() - 1.5 * s, c.y() + 3)
                     << QPointF(c.x() + 1.5 * s, c.y());
        p.drawPolygon(triangle);
    }
    DessinerFaceEncadree(style, p, o, curseur.adjusted(1, 1, -1, -1), pal.color(QPalette::Midlight),
                         pal.color(QPalette::Dark), controle);
}

// Whether the control asks for its standard element in the skinned look.
bool AspectSkin(const QWidget* controle)
{
    const auto* skin = dynamic_cast<const IAspectSkin*>(controle);
    return skin && skin->AspectSkin();
}

} // namespace

QPalette PaletteJeuCouleurs(const TJeuxCouleurs& jeu, QPalette palette)
{
    // Shade n goes to entry n - 1: 1 to Window, 4 to Mid, 7 to BrightText. setColor without a
    // group writes active, inactive and disabled alike; the roles outside the table keep what the
    // given palette had.
    for (int n = 1; n <= 7; ++n)
        palette.setColor(RolesNuances[n - 1], VersQColor(jeu.Nuance(n)));
    return palette;
}

TJeuxCouleurs JeuCouleursPalette(const QPalette& palette)
{
    TColor n[7];
    // Reading the active group is enough to undo PaletteJeuCouleurs, which gives the three groups
    // one colour.
    for (int i = 0; i < 7; ++i)
        n[i] = DepuisQColor(palette.color(QPalette::Active, RolesNuances[i]));
    TJeuxCouleurs jeu;
    jeu.Nuance1 = n[0];
    jeu.Nuance2 = n[1];
    jeu.Nuance3 = n[2];
    jeu.Nuance4 = n[3];
    jeu.Nuance5 = n[4];
    jeu.Nuance6 = n[5];
    jeu.Nuance7 = n[6];
    return jeu;
}

TColor CouleurJeu(const TJeuxCouleurs& jeu, QPalette::ColorRole role)
{
    for (int n = 1; n <= 7; ++n)
        if (RolesNuances[n - 1] == role)
            return jeu.Nuance(n);
    return DepuisQColor(PaletteJeuCouleurs(jeu).color(role));
}

TOLStyle::TOLStyle(QStyle* base) : QProxyStyle(base) {}

void TOLStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* peintre,
                             const QWidget* controle) const
{
    // qstyleoption_cast gives null for an option of another type or too old a version: the element
    // then draws nothing and is not passed on to the base style.
    switch (static_cast<int>(element)) {
    case PE_Biseau:
        if (const auto* o = qstyleoption_cast<const TOptionBiseau*>(option))
            DessinerBiseau(*peintre, *o);
        return;
    case PE_Contour:
        if (const auto* o = qstyleoption_cast<const TOptionContour*>(option); o && o->Largeur > 0)
            for (const QRect& r : CadreRegion(o->Region, o->Largeur, o->Largeur))
                peintre->fillRect(r, o->Couleur);
        return;
    case PE_Face:
        if (const auto* o = qstyleoption_cast<const TOptionFace*>(option))
            DessinerFace(*peintre, *o);
        return;
    case PE_CaseACocher:
        if (const auto* o = qstyleoption_cast<const TOptionCase*>(option))
            DessinerCase(*peintre, *o);
        return;
    case PE_BoutonRadio:
        if (const auto* o = qstyleoption_cast<const TOptionCase*>(option))
            DessinerRadio(*peintre, *o);
        return;
    case PE_CadreFocus:
        if (const auto* o = qstyleoption_cast<const TOptionCadreFocus*>(option))
            DessinerCadreFocus(*peintre, *o);
        return;
    case PE_FaceContour:
        if (const auto* o = qstyleoption_cast<const TOptionFaceContour*>(option))
            DessinerFaceContour(*this, *peintre, *o, controle);
        return;
    case PE_Biseaux:
        if (const auto* o = qstyleoption_cast<const TOptionBiseaux*>(option))
            DessinerBiseaux(*peintre, *o);
        return;
    default:
        QProxyStyle::drawPrimitive(element, option, peintre, controle);
    }
}

void TOLStyle::drawComplexControl(ComplexControl element, const QStyleOptionComplex* option, QPainter* peintre,
                                  const QWidget* controle) const
{
    if (element == CC_ScrollBar && AspectSkin(controle)) {
        if (const auto* o = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            DessinerBarreDefilementSkin(*this, *peintre, *o, controle);
            return;
        }
    }
    QProxyStyle::drawComplexControl(element, option, peintre, controle);
}

void TOLStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* peintre,
                           const QWidget* controle) const
{
    if (element == CE_ShapedFrame && AspectSkin(controle)) {
        DessinerFaceEncadree(*this, *peintre, *option, option->rect, option->palette.color(QPalette::Window),
                             option->palette.color(QPalette::Mid), controle);
        return;
    }
    QProxyStyle::drawControl(element, option, peintre, controle);
}

void PeindreFaceEncadree(const QWidget* controle, QPainter& p, const QColor& fond, const QColor& cadre,
                         const QColor& bas, const QRect& rectangle)
{
    TOptionFace face;
    // Takes palette, state and full rectangle from the control, which must therefore exist; an
    // invalid rectangle argument keeps the whole area.
    face.initFrom(controle);
    if (rectangle.isValid())
        face.rect = rectangle;
    face.Fond = fond;
    face.Bas = bas;
    face.Cadre = cadre;
    StyleOL(controle).drawPrimitive(TOLStyle::PE_Face, &face, &p, controle);
}

namespace {

// False without an application or with one that has no widgets, where there is no application
// style to ask for.
bool applicationFenetree() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

const TOLStyle* styleOLDe(const QStyle* s)
{
    // Follows a chain of proxies down through their bases, so a TOLStyle wrapped in another proxy
    // is found. A style that is neither ends the search.
    while (s) {
        if (const auto* style = dynamic_cast<const TOLStyle*>(s))
            return style;
        const auto* proxy = dynamic_cast<const QProxyStyle*>(s);
        s = proxy ? proxy->baseStyle() : nullptr;
    }
    return nullptr;
}

} // namespace

const TOLStyle& StyleOL(const QWidget* controle)
{
    const QStyle* propre = controle ? controle->style() : (applicationFenetree() ? QApplication::style() : nullptr);
    if (const TOLStyle* style = styleOLDe(propre))
        return *style;
    // Belongs to the application object and dies with it; the QPointer then turns null and the
    // next call builds a new one instead of returning a dangling style.
    static QPointer<TOLStyle> partage;
    if (!partage) {
        // A new instance of the same style by name: TOLStyle takes ownership of its base, and the
        // application's current style already has an owner.
        QStyle* base = QApplication::style() ? QStyleFactory::create(QApplication::style()->name()) : nullptr;
        partage = new TOLStyle(base);
        partage->setParent(qApp);
    }
    return *partage;
}

void AdopterStyleOL(QWidget* controle)
{
    if (!controle || !applicationFenetree() || styleOLDe(controle->style()))
        return;
    // Widgets do not own the style set on them; this one is the shared instance, kept alive by the
    // application. Afterwards StyleOL finds it on the control itself.
    controle->setStyle(const_cast<TOLStyle*>(&StyleOL(controle)));
}

void InstallerStyleOL()
{
    if (!applicationFenetree() || styleOLDe(QApplication::style()))
        return;
    // setStyle deletes the style it replaces, so the new one is built on a fresh base of the same
    // name and not on the current object.
    QApplication::setStyle(new TOLStyle(QStyleFactory::create(QApplication::style()->name())));
}

QRect TOptionBiseaux::Interieur() const
{
    // Same steps as DessinerBiseaux, so the result is what its rings leave free: 20 by 20 with
    // layers of 1 and 2 gives 14 by 14 at offset 3.
    QRect r = rect;
    for (const TCouche& couche : Couches)
        if (couche.Largeur > 0)
            r.adjust(couche.Largeur, couche.Largeur, -couche.Largeur, -couche.Largeur);
    return r;
}
