/*
 * Measures and paints menu items in place of Qt's style. During layout, TOLMenuDessine notes the
 * action concerned, and its private style then returns the size computed by MesurerElement. During
 * painting, paintEvent builds a TPlaceElementMenu for each visible item and hands it to Dessiner
 * with the settings of the IDessinMenu. Measuring and painting share the same rules for kind, font
 * and first item, so a change to one side has to be made on the other. Click handlers are stored
 * as named child objects of the actions, and their presence also decides whether an item is a
 * title.
 */
#include "ui/controles/MenuUtilitaires.h"

#include "platform/CodePage.h"
#include "platform/MessageLoop.h"
#include "ui/base/UtilitairesCouleur.h"
#include "ui/controles/OLFlatBoutonImage.h"
#include "ui/style/OLArrondi.h"
#include "ui/style/OLStyle.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPointer>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

#include <memory>

namespace {

// The click handler of an item, kept with it.
class TClicElement : public QObject {
public:
    // Being a child of the action, the handler is destroyed with it. The class declares no
    // Q_OBJECT, so lookups tell it from other children by its object name.
    TClicElement(QObject* parent, std::function<void()> f) : QObject(parent), clic(std::move(f))
    {
        setObjectName(QStringLiteral("qzOnClick"));
    }
    std::function<void()> clic;
};

// The menus' measures: no frame or margin of the style's own, and the
// program's item sizes.
class TStyleMenu : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metrique, const QStyleOption* option, const QWidget* widget) const override
    {
        // With these at zero, QMenu adds no space of its own around the items, so their sizes are
        // those given by Mesurer.
        switch (metrique) {
        case PM_MenuPanelWidth:
        case PM_MenuHMargin:
        case PM_MenuVMargin:
        case PM_MenuDesktopFrameWidth:
        case PM_MenuTearoffHeight:
            return 0;
        default:
            return QProxyStyle::pixelMetric(metrique, option, widget);
        }
    }
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& taille,
                           const QWidget* widget) const override;
};

// QMenu captions may carry shortcut text after a tab; only the part before it is kept, as the
// shortcut is drawn separately from the action's key sequence.
QString partieTexte(const QString& texte) { return texte.section(QLatin1Char('\t'), 0, 0); }

} // namespace

// The header's friend declaration can only name a class outside the anonymous namespace, so this
// one passes the private member on to TStyleMenu.
class TStyleMenuDessine {
public:
    static const QAction* ElementMesure(const TOLMenuDessine* menu) { return menu->elementMesure_; }
};

QSize TStyleMenu::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& taille,
                                   const QWidget* widget) const
{
    // The style option does not say which action it describes, so the one recorded by
    // initStyleOption is used. The size Qt proposes is then ignored. Other widgets and other
    // contents keep the base style's answer.
    if (type == CT_MenuItem)
        if (const auto* menu = qobject_cast<const TOLMenuDessine*>(widget))
            if (const QAction* element = TStyleMenuDessine::ElementMesure(menu))
                return menu->MesurerElement(element);
    return QProxyStyle::sizeFromContents(type, option, taille, widget);
}

TProprietesMenu::TProprietesMenu() : FontMenuTitre(QStringLiteral("Arial"))
{
    FontMenuTitre.setPointSize(8);
    FontMenuTitre.setBold(true);
}

void TMenuUtilitaires::Remplir(QPainter& p, const QRect& r, TColor c) { p.fillRect(r, VersQColor(c)); }

void TMenuUtilitaires::Encadrer(QPainter& p, const QRect& r, TColor c)
{
    if (r.isEmpty())
        return;
    // A flat frame: a bevel of one colour, on whole pixels; the painter
    // keeps its pen.
    TOptionBiseau cadre;
    cadre.rect = r;
    cadre.Clair = cadre.Ombre = VersQColor(c);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    StyleOL(nullptr).drawPrimitive(TOLStyle::PE_Biseau, &cadre, &p, nullptr);
    p.restore();
}

void TMenuUtilitaires::Separateur(QPainter& p, const QRect& r, TColor c, int largeurBarre, bool gaucheADroite)
{
    const int y = (r.top() + r.top() + r.height()) / 2;
    // One past the last pixel, unlike QRect::right(). For left 0, width 100 and a bar of 20, the
    // line runs from 24 up to 98 left to right, or from 2 up to 76 right to left: 74 pixels both
    // ways. An item too narrow gets no line.
    const int droite = r.left() + r.width();
    const int debut = gaucheADroite ? r.left() + largeurBarre + 4 : r.left() + 2;
    const int fin = gaucheADroite ? droite - 2 : droite - largeurBarre - 4;
    if (fin > debut)
        p.fillRect(QRect(debut, y, fin - debut, 1), VersQColor(c));
}

QFont TMenuUtilitaires::PoliceSysteme() { return QApplication::font("QMenu"); }

QFont TMenuUtilitaires::PoliceElement(const TProprietesMenu& m, TGenreElementMenu genre)
{
    // Titles are decided first, so UseSystemFont does not affect them.
    if (genre == TGenreElementMenu::Titre)
        return m.FontMenuTitre;
    if (m.UseSystemFont)
        return PoliceSysteme();
    QFont police(QString::fromStdString(platform::windows1252ToUtf8(m.FontName)));
    police.setPointSize(m.FontSize);
    AppliquerJeuCaracteres(police, m.FontCharset);
    return police;
}

bool TMenuUtilitaires::Surligne(const TPlaceElementMenu& place)
{
    return place.selectionne && place.actif && place.genre != TGenreElementMenu::Titre &&
           place.genre != TGenreElementMenu::Separateur;
}

QRect TMenuUtilitaires::RectangleTexte(const TProprietesMenu& m, QRect r, const TPlaceElementMenu& place)
{
    const bool barreDeMenu = place.genre == TGenreElementMenu::Barre;
    const int b = barreDeMenu ? 0 : LargeurBarre(m, place.avecImage);
    const bool ltr = !place.droiteAGauche;
    // Skips the 4 extra rows of a first item; setTop keeps the bottom, so 25 rows become 21. A
    // caller that has already moved the rectangle must clear `premier`, or the text moves twice.
    if (place.premier && !barreDeMenu)
        r.setTop(r.top() + 4);
    if (place.genre == TGenreElementMenu::Titre)
        return ltr ? r.adjusted(b, 0, 0, 0) : r.adjusted(0, 0, -b, 0);
    return ltr ? QRect(r.left() + b + 4, r.top(), r.width() - b - 4, r.height())
               : QRect(r.left(), r.top() + 4, r.width() - b, r.height() - 4);
}

int TMenuUtilitaires::PlaceRaccourci(const QFontMetrics& police, const QString& raccourci)
{
    return raccourci.isEmpty() ? 0 : police.horizontalAdvance(raccourci) + 16;
}

int TMenuUtilitaires::DernierVisible(const QMenu* menu)
{
    if (!menu)
        return 0;
    // Hidden items are counted, so the result can be compared with actions().indexOf(). A result
    // of 0 does not prove that item 0 is visible, or even exists.
    const auto elements = menu->actions();
    for (int i = static_cast<int>(elements.size()) - 1; i >= 0; --i)
        if (elements[i]->isVisible())
            return i;
    return 0;
}

int TMenuUtilitaires::PremierVisible(const QMenu* menu)
{
    if (!menu)
        return 0;
    const auto elements = menu->actions();
    for (int i = 0; i < static_cast<int>(elements.size()); ++i)
        if (elements[i]->isVisible())
            return i;
    return 0;
}

void TMenuUtilitaires::DefinirOnClick(QAction* element, std::function<void()> clic)
{
    if (!element)
        return;
    if (auto* ancien = element->findChild<TClicElement*>(QStringLiteral("qzOnClick"), Qt::FindDirectChildrenOnly)) {
        // The handler replaced may be the one running: it goes once no
        // handler can be under way.
        ancien->setObjectName(QString());
        platform::MessageLoop::releaseLater(ancien);
    }
    // An empty function stores nothing: the action is left without handler and, if it has no
    // sub-menu, becomes a title.
    if (clic)
        new TClicElement(element, std::move(clic));
}

const std::function<void()>* TMenuUtilitaires::OnClick(const QAction* element)
{
    if (!element)
        return nullptr;
    // The pointer leads into the child object, so it must not be kept beyond the action's life or
    // a later DefinirOnClick.
    auto* c = element->findChild<TClicElement*>(QStringLiteral("qzOnClick"), Qt::FindDirectChildrenOnly);
    return c ? &c->clic : nullptr;
}

void TMenuUtilitaires::Choisir(QAction* element)
{
    const std::function<void()>* clic = OnClick(element);
    if (!clic || !*clic)
        return;
    // The QPointer becomes null if the action is deleted, and going through Choisir again looks up
    // the handler of that moment instead of keeping `clic`. The command object stays in scope
    // while the handler runs.
    platform::MessageLoop::Command commande([element = QPointer<QAction>(element)] {
        if (element && element->isEnabled())
            Choisir(element);
    });
    (*clic)();
}

TGenreElementMenu TMenuUtilitaires::Genre(const QAction* element, bool elementDeBarre)
{
    if (elementDeBarre)
        return TGenreElementMenu::Barre;
    // Tested before the title case: a separator usually has neither handler nor sub-menu and would
    // otherwise count as a title.
    if (element->isSeparator())
        return TGenreElementMenu::Separateur;
    if (!OnClick(element) && !element->menu())
        return TGenreElementMenu::Titre;
    return TGenreElementMenu::Ordinaire;
}

QString TMenuUtilitaires::SansEsperluettes(const QString& texte)
{
    QString t = texte;
    t.remove(QLatin1Char('&'));
    return t;
}

QSize TMenuUtilitaires::Mesurer(const TProprietesMenu& m, const QFontMetrics& police, const QString& texte,
                                const QString& raccourci, TGenreElementMenu genre, bool premier, bool menuPrincipal)
{
    int hauteur = genre == TGenreElementMenu::Separateur ? m.SeparatorHeight : m.MenuItemHeight;
    // These 4 rows are the ones Dessiner skips above a first item: 21 becomes 25 with the default
    // height. A separator that comes first in a main menu's drop-down does not get them.
    if (premier && !(menuPrincipal && genre == TGenreElementMenu::Separateur))
        hauteur += 4;
    int largeur = police.horizontalAdvance(texte);
    // With a caption of 80, a shortcut of 30 and a bar of 20, a pop-up item is 150 wide and a main
    // menu one 170.
    if (genre != TGenreElementMenu::Barre)
        largeur += police.horizontalAdvance(raccourci) + m.BarWidth + (menuPrincipal ? 40 : 20);
    return {largeur, hauteur};
}

int TMenuUtilitaires::LargeurBarre(const TProprietesMenu& m, bool avecImage)
{
    const int image = avecImage ? m.LargeurImages : 0;
    // With a BarWidth of 20, a 16-pixel picture leaves the bar at 20, and a 24-pixel one widens it
    // to 26.
    return image > m.BarWidth ? image + 2 : m.BarWidth;
}

QImage TMenuUtilitaires::Coche(int cote, bool grisee)
{
    QImage image(cote, cote, QImage::Format_ARGB32);
    // A new QImage has undefined contents, so it is cleared before the strokes are drawn.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(grisee ? QColor(0x80, 0x80, 0x80) : QColor(Qt::black), 2));
    // The strokes scale with the side: for 13, u is 2 and the mark goes from (2,6) down to (5,9),
    // then up to (11,3).
    const int u = cote / 6;
    p.drawLine(QPoint(u, cote / 2), QPoint(2 * u + 1, cote - 2 * u));
    p.drawLine(QPoint(2 * u + 1, cote - 2 * u), QPoint(cote - u, u + 1));
    return image;
}

void TMenuUtilitaires::Dessiner(const TProprietesMenu& m, QPainter& p, QRect r, const TPlaceElementMenu& place,
                                const QString& texte, const QString& raccourci, const QIcon& image)
{
    const bool barreDeMenu = place.genre == TGenreElementMenu::Barre;
    const int b = barreDeMenu ? 0 : LargeurBarre(m, place.avecImage);
    const bool ltr = !place.droiteAGauche;
    const bool degrade = m.Degrade && !barreDeMenu;
    // The strip above a first item belongs to no highlight. With a gradient it is painted here,
    // over the full height; otherwise it keeps the fill already made by paintEvent.
    if (place.premier && !barreDeMenu) {
        if (degrade)
            TOLDessinerObjet::Degrade(p, r, true, {m.Color, m.EndGradientColor});
        r.setTop(r.top() + 4);
    }
    auto fond = [&] {
        // QRect::right() is the last pixel inside, hence the + 1: with right at 99 and a bar of
        // 20, the right-to-left bar covers 80 to 99.
        if (b > 0)
            Remplir(p, ltr ? QRect(r.left(), r.top(), b, r.height()) : QRect(r.right() - b + 1, r.top(), b, r.height()),
                    m.BarColor);
        if (degrade)
            TOLDessinerObjet::Degrade(p, r, true, {m.Color, m.EndGradientColor});
        else
            Remplir(p, ltr ? r.adjusted(b, 0, 0, 0) : r.adjusted(0, 0, -b, 0), m.Color);
    };
    if (place.genre == TGenreElementMenu::Separateur) {
        fond();
        Separateur(p, r, m.SeparatorColor, b, ltr);
        return;
    }
    const bool titre = place.genre == TGenreElementMenu::Titre;
    // The highlight replaces the whole background, bar included; text, check mark and picture are
    // drawn over it afterwards.
    if (Surligne(place)) {
        Remplir(p, r, m.SelectedColor);
        Encadrer(p, r, m.SelectedBorderColor);
    } else {
        fond();
    }

    QFont police = PoliceElement(m, place.genre);
    p.setBackgroundMode(Qt::TransparentMode);
    TPlaceElementMenu placeTexte = place;
    placeTexte.premier = false;   // the rectangle has already moved
    const QRect zoneTexte = RectangleTexte(m, r, placeTexte);
    // A title ends here: it shows no shortcut, check mark or picture, and keeps FontColor even
    // when disabled.
    if (titre) {
        p.setFont(police);
        p.setPen(VersQColor(m.FontColor));
        p.drawText(zoneTexte, Qt::AlignCenter | Qt::TextSingleLine, SansEsperluettes(texte));
        return;
    }
    TColor couleur = m.FontColor;
    // Disabled comes before selected, so a disabled current item stays grey, in line with Surligne
    // refusing it the highlight.
    if (!place.actif)
        couleur = 0x808080;
    else if (place.selectionne)
        couleur = m.SelectedFontColor;
    // The sign has to be tested before the bits, since -1 has them all set. A value of 3 adds bold
    // and italic; 0 adds nothing and also takes away the bold of a default item.
    if (place.stylesAjoutes >= 0) {
        if (place.stylesAjoutes & fsBold)
            police.setBold(true);
        if (place.stylesAjoutes & fsItalic)
            police.setItalic(true);
        if (place.stylesAjoutes & fsUnderline)
            police.setUnderline(true);
        if (place.stylesAjoutes & fsStrikeOut)
            police.setStrikeOut(true);
    } else if (place.parDefaut) {
        police.setBold(true);
    }
    p.setFont(police);
    p.setPen(VersQColor(couleur));
    p.drawText(zoneTexte, (ltr ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter | Qt::TextSingleLine |
                              Qt::TextShowMnemonic,
               texte);
    if (!raccourci.isEmpty()) {
        // Measured with the styles already applied, because bold changes the width. In an item 150
        // wide from 0, a shortcut of 30 starts at 104 and leaves 16 pixels at its right.
        const int w = QFontMetrics(police).horizontalAdvance(raccourci);
        const int x = ltr ? r.left() + r.width() - w - 16 : r.left() + 16;
        p.drawText(QRect(x, r.top(), w, r.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, raccourci);
    }
    // Left edge of a 16-pixel slot, 4 pixels in from the item's side: in an item 100 wide from 0,
    // that is 4 left to right and 80 right to left.
    const int x0 = ltr ? r.left() + 4 : r.left() + r.width() - 20;
    if (place.coche) {
        // The frame and its filling go down before the picture, which is then drawn over them.
        // Without a picture, the check mark takes the slot itself.
        if (place.avecImage) {
            Encadrer(p, QRect(x0 - 2, r.top() + 1, 19, 19), 0x000000);
            Remplir(p, QRect(x0 - 1, r.top() + 2, 17, 17), m.CheckedColor);
        } else {
            const int cote = place.menuPrincipal ? 16 : 13;
            p.drawImage(x0, r.top() + 3, Coche(cote, !place.actif));
        }
    }
    if (place.avecImage) {
        const QPixmap pixmap = image.pixmap(m.LargeurImages, m.LargeurImages, place.actif ? QIcon::Normal : QIcon::Disabled);
        // QIcon may return a pixmap smaller than asked for, so the centring uses its real height:
        // 16 in a row of 21 starts 2 rows down.
        const int y = place.menuPrincipal ? r.top() + (r.height() - pixmap.height()) / 2 : r.top() + 3;
        p.drawPixmap(x0, y, pixmap);
    }
}

QRegion TMenuUtilitaires::RegionMenu(const QSize& taille, int rayon)
{
    if (rayon <= 0)
        return QRegion(QRect(QPoint(0, 0), taille));
    // Adding the square at the origin gives back what the rounding cut from the top-left corner,
    // leaving the other three rounded.
    return RegionRectangleArrondi(0, 0, taille.width() + 1, taille.height() + 1, 2 * rayon, 2 * rayon) +
           QRegion(0, 0, rayon, rayon);
}

TOLMenuDessine::TOLMenuDessine(IDessinMenu* dessin, QWidget* parent) : QMenu(parent), dessin_(dessin)
{
    auto* style = new TStyleMenu;
    // QWidget::setStyle does not take ownership; the parent makes the style go with the menu.
    style->setParent(this);
    setStyle(style);
    // Reserves the rows that RectangleDessin gives to the last visible item.
    setContentsMargins(0, 0, 0, MargeBas);
}

TOLMenuDessine::~TOLMenuDessine() = default;

TOLMenuDessine* TOLMenuDessine::AjouterSousMenu(const QString& titre)
{
    // The sub-menu takes the drawer in use now; a later DefinirDessin on this menu does not reach
    // it. This menu owns it as its parent.
    auto* sous = new TOLMenuDessine(dessin_, this);
    sous->setTitle(titre);
    addMenu(sous);
    return sous;
}

QAction* TOLMenuDessine::AjouterElement(const QString& texte, std::function<void()> clic)
{
    QAction* element = addAction(texte);
    // Left without a handler, the item is drawn as a title until it gets one or a sub-menu.
    TMenuUtilitaires::DefinirOnClick(element, std::move(clic));
    return element;
}

QAction* TOLMenuDessine::AjouterTitre(const QString& texte) { return addAction(texte); }

QSize TOLMenuDessine::MesurerElement(const QAction* element) const
{
    // Gives an invalid size (-1 by -1) when there is no drawer to take the settings from.
    if (!dessin_)
        return {};
    const TProprietesMenu& m = dessin_->ProprietesDessin();
    const QString texte = element->text();
    const QString raccourci = element->shortcut().toString(QKeySequence::NativeText);
    const int indice = static_cast<int>(actions().indexOf(const_cast<QAction*>(element)));
    const bool principal = dessin_->DessinMenuPrincipal();
    // A main menu's drop-down gives the extra rows to its first visible item, a pop-up only to
    // index 0, so a pop-up whose item 0 is hidden has none. Place must follow the same rule, or
    // Dessiner would skip rows that were not measured.
    const bool premier = principal ? indice == TMenuUtilitaires::PremierVisible(this) : indice == 0;
    const TGenreElementMenu genre = TMenuUtilitaires::Genre(element);
    return TMenuUtilitaires::Mesurer(m, QFontMetrics(TMenuUtilitaires::PoliceElement(m, genre)), texte, raccourci, genre,
                                     premier, principal);
}

TPlaceElementMenu TOLMenuDessine::Place(const QAction* element, bool selectionne) const
{
    TPlaceElementMenu place;
    const int indice = static_cast<int>(actions().indexOf(const_cast<QAction*>(element)));
    const bool principal = dessin_ && dessin_->DessinMenuPrincipal();
    place.genre = TMenuUtilitaires::Genre(element);
    place.premier = principal ? indice == TMenuUtilitaires::PremierVisible(this) : indice == 0;
    place.dernier = indice == TMenuUtilitaires::DernierVisible(this);
    place.selectionne = selectionne;
    place.actif = element->isEnabled();
    place.coche = element->isChecked();
    place.parDefaut = defaultAction() == element;
    place.avecImage = !element->icon().isNull();
    place.droiteAGauche = isRightToLeft();
    place.menuPrincipal = principal;
    return place;
}

QRect TOLMenuDessine::RectangleDessin(const QAction* element) const
{
    QRect r = actionGeometry(const_cast<QAction*>(element));
    // An item on rows 100 to 120 is drawn down to 127 when it is the last visible one. An item
    // without geometry is left empty so that paintEvent skips it.
    if (!r.isEmpty() && actions().indexOf(const_cast<QAction*>(element)) == TMenuUtilitaires::DernierVisible(this))
        r.setBottom(r.bottom() + MargeBas);
    return r;
}

void TOLMenuDessine::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const
{
    QMenu::initStyleOption(option, action);
    // Kept for the sizeFromContents call that follows, and mutable because this override is const.
    // The action is not owned.
    elementMesure_ = action;
}

void TOLMenuDessine::paintEvent(QPaintEvent*)
{
    if (!dessin_)
        return;
    const TProprietesMenu& m = dessin_->ProprietesDessin();
    QPainter p(this);
    // Covers the whole window first, as QMenu's own painting is not called and the items need not
    // reach every pixel.
    p.fillRect(rect(), VersQColor(m.Degrade ? m.EndGradientColor : m.Color));
    for (QAction* element : actions()) {
        if (!element->isVisible())
            continue;
        const QRect r = RectangleDessin(element);
        if (r.isEmpty())
            continue;
        const bool selectionne = element == activeAction();
        TPlaceElementMenu place = Place(element, selectionne);
        // A copy for each item, so that a text colour answered for one does not carry over to the
        // next.
        TProprietesMenu proprietes = m;
        QString texte = partieTexte(element->text());
        if (m.OnCustomText)
            texte = QString::fromStdString(platform::windows1252ToUtf8(m.OnCustomText(element)));
        if (!selectionne && m.OnCustomFontColorNonSelected)
            proprietes.FontColor = m.OnCustomFontColorNonSelected(element);
        // Asked for the current item as well, unlike the colour query above.
        if (m.OnCustomStyleColorNonSelected)
            place.stylesAjoutes = m.OnCustomStyleColorNonSelected(element);
        const QString raccourci = element->shortcut().toString(QKeySequence::NativeText);
        QRect zone = r;
        if (place.dernier && TMenuUtilitaires::Surligne(place)) {
            // The highlight covers the item itself; the rows below it are
            // painted as for the item not selected.
            const QRect propre = actionGeometry(element);
            TPlaceElementMenu nonSelectionne = place;
            nonSelectionne.selectionne = false;
            p.save();
            // For an item on rows 100 to 120 drawn down to 127, the clip starts at 121 and is 7
            // rows high. Drawing into the full `r` keeps the gradient in step with the unselected
            // look.
            p.setClipRect(QRect(r.left(), propre.bottom() + 1, r.width(), r.bottom() - propre.bottom()));
            TMenuUtilitaires::Dessiner(proprietes, p, r, nonSelectionne, texte, raccourci, element->icon());
            p.restore();
            zone = propre;
        }
        p.save();
        p.setClipRect(zone);
        TMenuUtilitaires::Dessiner(proprietes, p, zone, place, texte, raccourci, element->icon());
        p.restore();
    }
    // The painter is still active on this menu here, and Qt allows one painter at a time on a
    // widget, so ApresDessin must not open another on it.
    dessin_->ApresDessin(this);
}
