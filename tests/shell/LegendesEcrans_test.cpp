// No caption of the windowed program is clipped: the program runs against
// the loopback data server with the fonts its application object installs,
// and every window a user meets (the identification form; the main window
// locked, on each of its displays and disconnected; the about box, the
// password dialog, the message boxes, the planning picker, the
// administrators' selection, the users picker, the memo dialog; the waiting
// and progress windows; the main menu's drop-downs; the hints) is searched
// for a visible control whose caption, measured with the control's own
// font, needs more room than the control gives it: a label (its width, or
// its height when word-wrapped, within what its parent shows), a check box
// or radio button (its width less the box and the margins it keeps around
// its caption), a group box title, a button (its face less its border, the
// glyph and the spacing, in bold as it shows under the mouse), a plain push
// button (less the style's frame and margin), a flat image button, a panel,
// a tab (in its own font and in the hover font), a menu item (in the font
// it is drawn in, beside the side bar and the shortcut), a list's header
// text (as written by its column's drawing, within its cell) and a hint
// window's text (as written, within the window's outline). Each fault names
// the window, the control's class and object name, its caption and both
// sizes.
#include "localisation/Traduction.h"
#include "shell/ApplicationServiceWeb.h"
#include "shell/fenetres/EcrClientNouveau.h"
#include "shell/fenetres/EcrLicences.h"
#include "shell/fenetres/EcrListesAffectationUtilisateurs.h"
#include "shell/fenetres/EcrPropo.h"
#include "shell/fenetres/EcranSelection.h"
#include "shell/fenetres/NetUserSkinee.h"
#include "shell/fenetres/OLSelec.h"
#include "shell/fenetres/SaisirMemo.h"
#include "shell/fenetres/SupSelectionPlanning.h"
#include "tests/shell/ProgrammeLoopback.h"
#include "tests/support/ApplicationWidgets.h"
#include "tests/support/LibellesCoupes.h"
#include "tests/support/TestSupport.h"
#include "tools/loopback/Seed.h"
#include "ui/controles/OLCheckBox.h"
#include "ui/controles/OLControleCollectionAffichage.h"
#include "ui/controles/OLFlatBoutonImage.h"
#include "platform/CodePage.h"
#include "ui/service/InterfaceFenetree.h"
#include "ui/controles/MenuUtilitaires.h"
#include "ui/base/OLDessinTexte.h"
#include "ui/dialogues/OLEcranPatience.h"
#include "ui/controles/OLGroupBox.h"
#include "ui/controles/OLHint.h"
#include "ui/controles/OLMainMenu.h"
#include "ui/dialogues/OLMessages.h"
#include "ui/controles/OLPanelTitre.h"
#include "ui/dialogues/OLPatience.h"
#include "ui/controles/OLPopupMenu.h"
#include "ui/grille/OLSkinListe.h"
#include "ui/controles/OLbsSkinCtrls.h"
#include "ui/dialogues/Patienc2.h"
#include "ui/dialogues/Patience.h"
#include "ui/controles/RynPanel.h"
#include "ui/style/SkinsApplicationQZ.h"
#include "ui/base/ToucheDialogue.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QLabel>
#include <QPaintEngine>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextItem>
#include <QTimer>
#include <QTest>
#include <QToolTip>

#include <algorithm>
#include <climits>
#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <typeinfo>
#include <utility>
#include <vector>

namespace {

using qztest::detail::Largeur;
using qztest::detail::LargeurVisible;

// The rows of the widget its parent shows (from its top edge).
int HauteurVisible(const QWidget& w)
{
    const QWidget* parent = w.parentWidget();
    if (!parent || w.isWindow())
        return w.height();
    return std::min(w.height(), parent->height() - w.y());
}

std::string Nom(const QWidget& w)
{
    return std::string(typeid(w).name()) + " '" + w.objectName().toStdString() + "'";
}

struct Releve {
    std::string forme;
    std::vector<std::string> coupes;
    int mesurees = 0;

    // Counts a caption measured; records it when it does not fit.
    void Mesurer(const QWidget& w, const QString& texte, int besoin, int place, const char* mesure)
    {
        ++mesurees;
        if (besoin > place)
            Ajouter(w, texte, besoin, place, mesure);
    }
    void Mesurer(const QWidget& w, const QString& texte, int besoin, int place, const std::string& mesure)
    {
        Mesurer(w, texte, besoin, place, mesure.c_str());
    }
    void Ajouter(const QWidget& w, const QString& texte, int besoin, int place, const char* mesure)
    {
        coupes.push_back(forme + ": " + Nom(w) + " \"" + texte.toStdString() + "\" " + mesure + " " +
                         std::to_string(besoin) + " > " + std::to_string(place));
    }
};

void Libelle(const QLabel& l, Releve& r)
{
    const QString texte = l.textFormat() == Qt::RichText || Qt::mightBeRichText(l.text())
                              ? QString()
                              : TexteSansAccelerateur(l.text());
    if (texte.isEmpty())
        return;
    const QFontMetrics fm(l.font());
    const QRect contenu = l.contentsRect();
    const int marge = 2 * std::max(0, l.margin());
    const int place = std::min(contenu.width(), LargeurVisible(l) - contenu.x()) - marge;
    const int hauteurLibre = std::min(contenu.height(), HauteurVisible(l) - contenu.y()) - marge;
    if (l.wordWrap()) {
        const int hauteur =
            fm.boundingRect(QRect(0, 0, std::max(1, place), 100000), Qt::TextWordWrap, texte).height();
        r.Mesurer(l, texte, hauteur, hauteurLibre, "height");
        return;
    }
    const QStringList lignes = texte.split('\n');
    int besoin = 0;
    for (const QString& ligne : lignes)
        besoin = std::max(besoin, Largeur(fm, ligne));
    r.Mesurer(l, texte, besoin, place, "width");
    const int hauteur = fm.height() * static_cast<int>(lignes.size());
    r.Mesurer(l, texte, hauteur, hauteurLibre, "height");
}

// The box is drawn 11 pixels wide; the caption starts 6 pixels after it
// and keeps 6 pixels before the right edge; a wrapped caption starts one
// pixel down and keeps one at the bottom.
void Case(const TOLCustomCBRB& c, Releve& r)
{
    const QString texte = TexteSansAccelerateur(c.Caption());
    if (texte.isEmpty())
        return;
    const QFontMetrics fm(c.font());
    const int place = LargeurVisible(c) - 11 - 12;
    if (c.WordWrap()) {
        const int hauteur =
            fm.boundingRect(QRect(0, 0, std::max(1, place), 100000), Qt::TextWordWrap, texte).height();
        r.Mesurer(c, texte, hauteur, HauteurVisible(c) - 2, "height");
        return;
    }
    const int besoin = Largeur(fm, texte);
    r.Mesurer(c, texte, besoin, place, "width");
}

void Groupe(const TOLCustomGroupBox& g, Releve& r)
{
    if (g.Caption().isEmpty())
        return;
    const int besoin = Largeur(QFontMetrics(g.font()), g.Caption());
    r.Mesurer(g, g.Caption(), besoin, LargeurVisible(g), "width");
}

// A skinned button draws its caption inside a 3-pixel border, in bold
// while the mouse is over it, beside its glyph.
void Bouton(const TOLbsSkinButton& b, Releve& r)
{
    const QString texte = TexteSansAccelerateur(b.Caption());
    if (texte.isEmpty())
        return;
    QFont police = b.font();
    if (b.OLSkinData())
        police.setBold(true);
    const int besoin = QFontMetrics(police).horizontalAdvance(texte);
    int place = LargeurVisible(b) - (b.OLSkinData() ? 6 : 0);
    const bool cote = b.Layout() == TButtonLayout::blGlyphLeft || b.Layout() == TButtonLayout::blGlyphRight;
    if (cote && !b.Glyph().isNull() && b.NumGlyphs() > 0)
        place -= b.Glyph().width() / b.NumGlyphs() + std::max(0, b.Spacing()) + std::max(0, b.Margin());
    r.Mesurer(b, texte, besoin, place, "width");
}

void BoutonImage(const TOLFlatBoutonImage& b, Releve& r)
{
    const QString texte = QString::fromStdString(b.Caption());
    if (texte.isEmpty())
        return;
    const int besoin = Largeur(QFontMetrics(b.font()), texte);
    r.Mesurer(b, texte, besoin, LargeurVisible(b), "width");
}

void Panneau(const TRynCustomPanel& p, Releve& r)
{
    if (p.Caption().isEmpty())
        return;
    const int besoin = Largeur(QFontMetrics(p.font()), p.Caption());
    r.Mesurer(p, p.Caption(), besoin, LargeurVisible(p), "width");
}

// A tab writes its caption from its text position, in its own font and,
// under the mouse, in the hover font, without resizing: what passes its
// right edge is lost.
void Onglet(const TGraphicTab& t, Releve& r)
{
    const QString texte = t.Texte();
    if (texte.isEmpty())
        return;
    const TOLControleCollectionAffichage& c = *t.Controle();
    const int place = LargeurVisible(t) - t.PositionTexte().x();
    const int besoin = Largeur(QFontMetrics(t.font()), texte);
    r.Mesurer(t, texte, besoin, place, "width");
    if (t.isEnabled() && !t.Objet()->EstCourant()) {
        const int survol = Largeur(QFontMetrics(c.PoliceSurvol.Police), texte);
        r.Mesurer(t, texte, survol, place, "width under the mouse");
    }
}

// A plain push button centres its caption within its frame and the margin
// the style keeps around a caption.
void BoutonQt(const QPushButton& b, Releve& r)
{
    const QString texte = TexteSansAccelerateur(b.text());
    if (texte.isEmpty())
        return;
    const QStyle* style = b.style();
    const int cadre = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &b);
    int place = LargeurVisible(b) - style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, &b) - 2 * cadre;
    if (!b.icon().isNull())
        place -= b.iconSize().width() + 4;
    const QFontMetrics fm(b.font());
    r.Mesurer(b, texte, Largeur(fm, texte), place, "width");
    r.Mesurer(b, texte, fm.height(), HauteurVisible(b) - 2 * cadre, "height");
}

// What a widget writes as it paints: each run of text and the rectangle it
// covers (its advance, from its ascent to its descent), in the painted
// widget's coordinates.
struct TexteEcrit {
    QString texte;
    QRectF place;
};

class MoteurReleve : public QPaintEngine {
public:
    explicit MoteurReleve(std::vector<TexteEcrit>& textes) : QPaintEngine(AllFeatures), textes_(textes) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& etat) override
    {
        if (etat.state() & DirtyTransform)
            transformation_ = etat.transform();
    }
    using QPaintEngine::drawEllipse;
    using QPaintEngine::drawLines;
    using QPaintEngine::drawPoints;
    using QPaintEngine::drawPolygon;
    using QPaintEngine::drawRects;
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath&) override {}
    void drawRects(const QRectF*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawPoints(const QPointF*, int) override {}
    void drawTextItem(const QPointF& p, const QTextItem& t) override
    {
        const QRectF r(p.x(), p.y() - t.ascent(), t.width(), t.ascent() + t.descent());
        textes_.push_back({t.text(), transformation_.mapRect(r)});
    }
    Type type() const override { return User; }

private:
    std::vector<TexteEcrit>& textes_;
    QTransform transformation_;
};

class SurfaceReleve : public QPaintDevice {
public:
    explicit SurfaceReleve(QSize taille) : taille_(taille), moteur_(textes) {}
    std::vector<TexteEcrit> textes;
    QPaintEngine* paintEngine() const override { return &moteur_; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
            return taille_.width();
        case PdmHeight:
            return taille_.height();
        case PdmWidthMM:
            return taille_.width() * 254 / 960;
        case PdmHeightMM:
            return taille_.height() * 254 / 960;
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(m);
        }
    }

private:
    QSize taille_;
    mutable MoteurReleve moteur_;
};

// The texts a widget writes, itself only (not its children).
std::vector<TexteEcrit> TextesEcrits(const QWidget& w, bool enfants)
{
    SurfaceReleve surface(w.size());
    const_cast<QWidget&>(w).render(&surface, QPoint(), QRegion(),
                                   enfants ? QWidget::RenderFlags(QWidget::DrawChildren) : QWidget::RenderFlags());
    std::vector<TexteEcrit> textes;
    for (TexteEcrit& t : surface.textes)
        if (!t.texte.trimmed().isEmpty())
            textes.push_back(std::move(t));
    return textes;
}

// A list writes its header row from its columns' drawing handlers: each
// header text stays within its own cell. (A data cell's text that does not
// fit is cut at the cell's edge on purpose: its hint shows it whole.) The
// invitation to create a line, "< ... >", runs across the creation row and
// stays within the list.
void EntetesListe(const TRynCustomList& l, const QWidget& nomme, Releve& r)
{
    if (l.FixedRows() == 0)
        return;
    const auto invitation = [](const std::string& t) {
        return QString::fromStdString("< " + platform::windows1252ToUtf8(t) + " >");
    };
    const QStringList invitations{invitation(l.LibelleCreationCourt), invitation(l.LibelleCreationLong)};
    std::vector<std::pair<int, QRect>> cellules;
    for (int ligne = 0; ligne < l.FixedRows(); ++ligne)
        for (int c = 0; c < l.ColCount(); ++c) {
            QRect cellule;
            l.RectangleCellule(c, ligne, cellule);
            if (!cellule.isNull() && cellule.width() > 0)
                cellules.emplace_back(c, cellule);
        }
    for (const TexteEcrit& t : TextesEcrits(*l.viewport(), false)) {
        if (invitations.contains(t.texte)) {
            r.Mesurer(nomme, t.texte, static_cast<int>(std::ceil(t.place.right() - 0.5)), l.viewport()->width(),
                      "right edge in the creation row");
            continue;
        }
        const QPointF debut(t.place.left() + 0.5, t.place.center().y());
        for (const auto& [colonne, cellule] : cellules) {
            if (!QRectF(cellule).contains(debut))
                continue;
            const qreal depasse = std::max<qreal>(0, cellule.left() - t.place.left()) +
                                  std::max<qreal>(0, t.place.right() - (cellule.left() + cellule.width()));
            const int place = cellule.width();
            r.Mesurer(nomme, t.texte, place + static_cast<int>(std::ceil(depasse - 0.5)), place,
                      "width in the header of column " + std::to_string(colonne));
        }
    }
}

// A hint window writes its whole text within its outline.
void TexteDansLaFenetre(const QWidget& w, Releve& r)
{
    const std::vector<TexteEcrit> textes = TextesEcrits(w, true);
    EXPECT_FALSE(textes.empty()) << r.forme << ": no text written";
    const QRegion contour = w.mask().isEmpty() ? QRegion(w.rect()) : w.mask();
    for (const TexteEcrit& t : textes) {
        const QRect place = t.place.adjusted(0.5, 0.5, -0.5, -0.5).toAlignedRect();
        r.Mesurer(w, t.texte, static_cast<int>(std::ceil(t.place.right() - 0.5)), w.width(), "right edge");
        r.Mesurer(w, t.texte, static_cast<int>(std::ceil(t.place.bottom() - 0.5)), w.height(), "bottom edge");
        const QRegion dehors = QRegion(place) - contour;
        r.Mesurer(w, t.texte, dehors.boundingRect().width(), 0, "columns outside the outline");
    }
}

// A menu drawn by the program writes an item's caption from its text
// position in the item's font (bold for the default item), keeping at the
// right the room of the shortcut; a title is centred over the item.
void ElementsMenu(const TOLMenuDessine& menu, Releve& r)
{
    const IDessinMenu* dessin = menu.Dessin();
    if (!dessin)
        return;
    const TProprietesMenu& m = dessin->ProprietesDessin();
    for (QAction* a : menu.actions()) {
        if (!a->isVisible() || a->isSeparator())
            continue;
        QString texte = a->text().section(QLatin1Char('\t'), 0, 0);
        if (m.OnCustomText)
            texte = QString::fromStdString(platform::windows1252ToUtf8(m.OnCustomText(a)));
        if (texte.isEmpty())
            continue;
        TPlaceElementMenu place = menu.Place(a, false);
        QRect rectangle = menu.RectangleDessin(a);
        if (place.premier)
            rectangle.setTop(rectangle.top() + 4);
        place.premier = false;
        const QRect zone = TMenuUtilitaires::RectangleTexte(m, rectangle, place);
        const bool titre = place.genre == TGenreElementMenu::Titre;
        QFont police = TMenuUtilitaires::PoliceElement(m, place.genre);
        const int styles = !titre && m.OnCustomStyleColorNonSelected ? m.OnCustomStyleColorNonSelected(a) : -1;
        if (!titre && (styles >= 0 ? (styles & fsBold) != 0 : place.parDefaut))
            police.setBold(true);
        if (!titre && styles >= 0 && (styles & fsItalic))
            police.setItalic(true);
        const QFontMetrics fm(police);
        const QString raccourci = a->shortcut().toString(QKeySequence::NativeText);
        const int besoin = titre ? Largeur(fm, TMenuUtilitaires::SansEsperluettes(texte))
                                 : fm.size(Qt::TextSingleLine | Qt::TextShowMnemonic, texte).width();
        const int largeur = zone.width() - (titre ? 0 : TMenuUtilitaires::PlaceRaccourci(fm, raccourci));
        const QString nom = TMenuUtilitaires::SansEsperluettes(texte);
        r.Mesurer(menu, nom, besoin, largeur, "width of the item");
        r.Mesurer(menu, nom, fm.height(), zone.height(), "height of the item");
    }
}

// The bar of the main menu: each item as wide as its caption, 4 pixels
// each side.
void BarreMenu(const TOLMainMenu& barre, Releve& r)
{
    const QFontMetrics fm(TMenuUtilitaires::PoliceElement(barre, TGenreElementMenu::Barre));
    for (QAction* a : barre.actions()) {
        if (!a->isVisible() || a->text().isEmpty())
            continue;
        const QRect zone = TMenuUtilitaires::RectangleTexte(barre, barre.actionGeometry(a), barre.PlaceBarre(a));
        const QString nom = TMenuUtilitaires::SansEsperluettes(a->text());
        r.Mesurer(barre, nom, fm.size(Qt::TextSingleLine | Qt::TextShowMnemonic, a->text()).width(), zone.width(),
                  "width in the bar");
        r.Mesurer(barre, nom, fm.height(), zone.height(), "height in the bar");
    }
}

Releve Relever(const QWidget& forme, const std::string& nom)
{
    Releve r{nom, {}};
    QList<const QWidget*> widgets{&forme};
    for (QWidget* w : forme.findChildren<QWidget*>())
        widgets.push_back(w);
    for (const QWidget* w : widgets) {
        if (w != &forme && !w->isVisibleTo(&forme))
            continue;
        if (const auto* l = qobject_cast<const QLabel*>(w))
            Libelle(*l, r);
        else if (const auto* c = dynamic_cast<const TOLCustomCBRB*>(w))
            Case(*c, r);
        else if (const auto* g = dynamic_cast<const TOLCustomGroupBox*>(w))
            Groupe(*g, r);
        else if (const auto* b = dynamic_cast<const TOLbsSkinButton*>(w))
            Bouton(*b, r);
        else if (const auto* i = dynamic_cast<const TOLFlatBoutonImage*>(w))
            BoutonImage(*i, r);
        else if (const auto* p = dynamic_cast<const TRynCustomPanel*>(w))
            Panneau(*p, r);
        else if (const auto* t = dynamic_cast<const TGraphicTab*>(w))
            Onglet(*t, r);
        else if (const auto* q = qobject_cast<const QPushButton*>(w))
            BoutonQt(*q, r);
        else if (const auto* b = dynamic_cast<const TOLMainMenu*>(w))
            BarreMenu(*b, r);
        else if (const auto* m = dynamic_cast<const TOLMenuDessine*>(w))
            ElementsMenu(*m, r);
        if (const auto* l = dynamic_cast<const TRynCustomList*>(w)) {
            const QWidget* nomme = w->parentWidget() && dynamic_cast<const TOLSkinListe*>(w->parentWidget())
                                       ? w->parentWidget()
                                       : w;
            EntetesListe(*l, *nomme, r);
        }
    }
    return r;
}

std::vector<std::string> LegendesCoupees(const QWidget& forme, const std::string& nom)
{
    return Relever(forme, nom).coupes;
}

std::string Liste(const std::vector<std::string>& lignes)
{
    std::string s;
    for (const std::string& l : lignes)
        s += l + "\n";
    return s;
}

// No caption of the form is cut, and the form shows captions to measure.
void Verifier(const QWidget& forme, const std::string& nom)
{
    const Releve r = Relever(forme, nom);
    EXPECT_GT(r.mesurees, 0) << nom << ": no caption measured";
    EXPECT_EQ(Liste(r.coupes), "");
}

// Runs `pendant` on the first modal dialog of type T that shows while
// `ouvrir` runs.
template <typename T, typename Ouvrir>
void QuandModale(Ouvrir ouvrir, const std::function<void(T&)>& pendant)
{
    QTimer minuterie;
    minuterie.setInterval(1);
    bool fait = false;
    QObject::connect(&minuterie, &QTimer::timeout, [&] {
        auto* fiche = dynamic_cast<T*>(QApplication::activeModalWidget());
        if (fait || !fiche || !fiche->isVisible())
            return;
        fait = true;
        pendant(*fiche);
        fiche->close();
    });
    minuterie.start();
    ouvrir();
    EXPECT_TRUE(fait) << typeid(T).name();
}

// The main window's displays while logged in, in the order of its tabs
// (the connection settings show only while disconnected).
const struct {
    const char *onglet, *affichage;
} Affichages[] = {{"PLANGS", "ACCES"},  {"PLANGS", "LISTE"}, {"UTLS", "LST_UTIL"}, {"UTLS", "LST_PRF_UTIL"},
                  {"UTLS", "AFF_UTL"}, {"PRM_PUB", "PUB_WEB_COMMUNIC"}};

struct LegendesEcrans : qztest::ProgrammeLoopback {};

// The check itself, on a form of its own.
struct LegendesEcransReleve : ::testing::Test {
    void SetUp() override { qztest::applicationWidgets(); }
};

} // namespace

TEST_F(LegendesEcrans, AucuneLegendeCoupeeDansLesFormesDuProgramme)
{
    if (!demarrerFenetre())
        return;
    TEcranClientNouveau* fenetre = application->EcranClient();
    TEcranLicence* licence = application->EcranLicence();
    ASSERT_TRUE(fenetre && licence);

    // Before the login: the identification form over the locked window.
    ASSERT_TRUE(qztest::attendreProgramme([&] { return licence->isVisible(); }));
    Verifier(*licence, "identification");
    Verifier(*fenetre, "main window, locked");

    ASSERT_NO_FATAL_FAILURE(identifier("spr"));
    for (const auto& a : Affichages) {
        ASSERT_TRUE(fenetre->AfficherOnglet(a.onglet, a.affichage, false, false)) << a.affichage;
        QCoreApplication::processEvents();
        Verifier(*fenetre, std::string("main window, ") + a.onglet + "/" + a.affichage);
    }

    // The dialogs, with the program's fonts and skins.
    {
        TAboutBox boite;
        boite.SetOLSkinData(fenetre->SkinData(0));
        boite.ensurePolished();
        Verifier(boite, "about box");
    }
    {
        TPasswordDlgSkinee mot;
        QuandModale<TPasswordDlgSkinee>(
            [&] { mot.SaisirLogin("Identification", "SPR", "", false, false, true); },
            std::function<void(TPasswordDlgSkinee&)>(
                [](TPasswordDlgSkinee& d) { Verifier(d, "password"); }));
    }
    // The message boxes' frames and buttons.
    {
        TOLInformation information(nullptr);
        information.show();
        Verifier(information, "information message");
        TOLConfirmation confirmation(nullptr);
        confirmation.show();
        Verifier(confirmation, "confirmation message");
    }
    // The planning picker and the administrators' selection of the planning.
    QuandModale<TOLSelec>([] { SelectionnerPlanning(0, TRectangleEcran{100, 100, 300, 120}, false, false); },
                          std::function<void(TOLSelec&)>([](TOLSelec& s) { Verifier(s, "planning picker"); }));
    QuandModale<TEcranSelec>([&] { EditerAdministrateursProfil(fenetre, 1, true); },
                             std::function<void(TEcranSelec&)>(
                                 [](TEcranSelec& e) { Verifier(e, "administrators' selection"); }));
    QuandModale<TFicheMemo>(
        [] {
            std::string texte = "ab";
            SaisirTexteMemo("Titre", "Libell\xE9", 0, 0, 100, texte, true);
        },
        std::function<void(TFicheMemo&)>(
            [](TFicheMemo& f) { Verifier(f, "memo"); }));
}

// With no data server answering, the main window shows the connection
// settings.
TEST_F(LegendesEcrans, ParametresDeConnexionSansServeur)
{
    preparer(platform::ApplicationKind::Windowed);
    if (IsSkipped() || HasFatalFailure())
        return;
    serveur->close();
    construire({"quarzel-svcw"});
    demarrer();
    TEcranClientNouveau* fenetre = application->EcranClient();
    ASSERT_TRUE(fenetre);
    ASSERT_TRUE(qztest::attendreProgramme(
        [&] { return fenetre->OngletCourant() == "PRM_CNX" && fenetre->FrameCourante(); }, qztest::DelaiGardeMs))
        << fenetre->OngletCourant() << " " << int(application->Session().EtatClient());
    QCoreApplication::processEvents();
    Verifier(*fenetre, "main window, PRM_CNX/LISTE");
}

// The waiting and progress windows, opened as the program opens them and
// with the texts it gives them: the skinned waiting window of each kind of
// work, the global progress, the plain waiting form, the connection
// waiting form and the waiting form that keeps a trace.
TEST_F(LegendesEcrans, FenetresDAttenteEtDeProgression)
{
    if (!demarrerFenetre())
        return;
    TEcranClientNouveau* fenetre = application->EcranClient();
    ASSERT_TRUE(fenetre);
    const auto visible = []<typename T>(T*) -> T* {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = dynamic_cast<T*>(w); f && f->isVisible() && w != PatienceGlobale)
                return f;
        return nullptr;
    };
    const auto verifierVisible = [&]<typename T>(T* genre, const std::string& nom, int& vues) {
        T* f = visible(genre);
        ASSERT_TRUE(f) << nom;
        ++vues;
        Verifier(*f, nom);
    };
    const TOLSkinPatience* skinee = nullptr;
    const std::string traitement = TexteCle("SupConstTraitement_en_cours_...7");

    // The windowed service while the windows are checked, the logging one
    // again afterwards, even when a check stops the test.
    struct Service {
        Service() { InstallerInterfaceFenetree(); }
        ~Service()
        {
            TerminerProgression();
            InstallerInterfaceUtilisateur(nullptr);
            LibererFenetresInterface();
        }
    };
    auto service = std::make_unique<Service>();
    int vues = 0;
    ExecuterAvecPatience(TexteCle("SupFichierChargementEnCours"),
                         [&] { verifierVisible(skinee, "waiting window, endless gauge", vues); });
    InterfaceUtilisateur().ExecuterAvecProgression(
        traitement, [&] { verifierVisible(skinee, "progress window, gauge and interrupt button", vues); }, true, true);
    bool premiere = true;
    InterfaceUtilisateur().RepeterProcedureAvecPatience(
        traitement,
        [&] {
            if (std::exchange(premiere, false))
                verifierVisible(skinee, "repeated work, count left", vues);
        },
        20);
    EXPECT_EQ(vues, 3);
    // The global progress, started with each of the program's texts.
    for (const std::string& texte : {" " + TexteCle("EcranSupTransfertBaseServeurEnCours"),
                                     TexteCle("EcranSupStreamInfosutilisateurVersServeur"), traitement}) {
        DebuterProgression(texte);
        ASSERT_TRUE(PatienceGlobale && PatienceGlobale->isVisible()) << texte;
        Verifier(*PatienceGlobale, "global progress, " + texte);
    }
    AvancerProgression(TexteCle("EcranSupLectureDeLaBase"), 40, 100, true);
    Verifier(*PatienceGlobale, "global progress, base read");
    service.reset();

    const TPatienter* simple = nullptr;
    ExecuterAvecPatienceParDefaut(TexteCle("SupFichierChargementEnCours"),
                                  [&] { verifierVisible(simple, "plain waiting form", vues); });
    EXPECT_EQ(vues, 4);
    {
        TPatience2 connexion(nullptr, TexteCle("EcrClientNouveauRechercheServeur"));
        connexion.show();
        Verifier(connexion, "connection waiting form");
    }
    for (const bool interruptible : {true, false}) {
        auto fiche = CreerFichePatience(fenetre->SkinData(0), traitement, traitement, false, true, interruptible, true);
        fiche->show();
        Verifier(*fiche, interruptible ? "waiting form with trace, running" : "waiting form with trace, over");
    }
}

// The users that may join a group of a planning, picked from the
// assignments display.
TEST_F(LegendesEcrans, ChoixDesUtilisateursDUnGroupe)
{
    preparer(platform::ApplicationKind::Windowed);
    if (IsSkipped() || HasFatalFailure())
        return;
    // Two users of no planning, for the picker to offer.
    loopback::Seed graine = loopback::demoSeed();
    using Utilisateur = std::tuple<std::uint32_t, const char*, const char*>;
    for (const auto& [numero, code, nom] :
         {Utilisateur{3, "DUP", "Dominique U."}, Utilisateur{4, "MAR", "Martine Arnaud-Lef\xE8vre"}}) {
        loopback::SeedUser u;
        u.number = numero;
        u.code = code;
        u.display = nom;
        graine.users.push_back(u);
    }
    const std::uint16_t port = serveur->port();
    serveur->close();
    serveur = std::make_unique<loopback::Server>(graine);
    ASSERT_TRUE(serveur->listen(port));
    construire({"quarzel-svcw"});
    demarrer();
    TEcranClientNouveau* fenetre = application->EcranClient();
    ASSERT_TRUE(fenetre);
    ASSERT_NO_FATAL_FAILURE(identifier("spr"));
    ASSERT_TRUE(fenetre->AfficherOnglet("UTLS", "AFF_UTL", false, false));
    auto* affectations = dynamic_cast<TFicheListesAffectationUtilisateurs*>(fenetre->FrameCourante());
    ASSERT_TRUE(affectations);
    QuandModale<TEcranSelec>([&] { AjouterUtilisateursProfil(affectations->ListeProfilsUtilEtUtil, 2, 1); },
                             std::function<void(TEcranSelec&)>([](TEcranSelec& e) {
                                 EXPECT_EQ(TableSelection()->Nombre(), 2);
                                 Verifier(e, "users picker");
                             }));
}

// The main menu's drop-downs, opened from the bar as a click opens them.
TEST_F(LegendesEcrans, MenuPrincipal)
{
    if (!demarrerFenetre())
        return;
    TEcranClientNouveau* fenetre = application->EcranClient();
    ASSERT_TRUE(fenetre);
    ASSERT_NO_FATAL_FAILURE(identifier("spr"));
    fenetre->show();
    TOLMainMenu* barre = fenetre->MenuClient;
    int menus = 0;
    for (QAction* a : barre->actions()) {
        auto* menu = dynamic_cast<TOLMenuDessine*>(a->menu());
        if (!menu)
            continue;
        QTest::mouseClick(barre, Qt::LeftButton, {}, barre->actionGeometry(a).center());
        ASSERT_TRUE(qztest::attendreProgramme([&] { return menu->isVisible(); }, qztest::DelaiGardeMs)) << a->text().toStdString();
        ++menus;
        Verifier(*menu, "main menu, " + TMenuUtilitaires::SansEsperluettes(a->text()).toStdString());
        menu->hide();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(menus, 4);
}

// The hints of every display: a title band shows its buttons' hints in its
// own bubble, the other controls' hints are the application's tool tips.
TEST_F(LegendesEcrans, Bulles)
{
    if (!demarrerFenetre())
        return;
    TEcranClientNouveau* fenetre = application->EcranClient();
    ASSERT_TRUE(fenetre);
    ASSERT_NO_FATAL_FAILURE(identifier("spr"));
    fenetre->show();
    int bulles = 0, infobulles = 0;
    std::set<std::pair<std::string, QString>> vues;
    for (const auto& a : Affichages) {
        ASSERT_TRUE(fenetre->AfficherOnglet(a.onglet, a.affichage, false, false)) << a.affichage;
        QCoreApplication::processEvents();
        const std::string ecran = std::string(a.onglet) + "/" + a.affichage;
        for (QWidget* w : fenetre->findChildren<QWidget*>()) {
            if (w->toolTip().isEmpty() || !w->isVisibleTo(fenetre) || !w->isEnabled() ||
                !vues.emplace(typeid(*w).name(), w->toolTip()).second)
                continue;
            const std::string nom = ecran + ", hint of " + Nom(*w) + " \"" + w->toolTip().toStdString() + "\"";
            const QPoint centre = w->rect().center();
            QCursor::setPos(w->mapToGlobal(centre));
            if (auto* bande = dynamic_cast<TOLCustomPanelTitre*>(w->parentWidget())) {
                const QPoint point = w->mapTo(bande, centre);
                bande->ControleSousSouris(point.x(), point.y());
                bande->SurTimerHint();
                const TOLHint* bulle = bande->BulleAffichee();
                ASSERT_TRUE(bulle && bulle->isVisible()) << nom;
                ++bulles;
                Releve r{nom, {}};
                TexteDansLaFenetre(*bulle, r);
                EXPECT_GT(r.mesurees, 0) << nom;
                EXPECT_EQ(Liste(r.coupes), "");
                bande->SurTimerMasquage();
                bande->ControleSousSouris(-1, -1);
                continue;
            }
            // The same text in each of the program's hint windows, as a
            // title band shows its buttons' hints.
            for (const TClasseHint classe : {TClasseHint::OLHintBulle, TClasseHint::OLHintArrondi,
                                             TClasseHint::OLHintArrondiBlanc, TClasseHint::HintStandard}) {
                const std::string texte = platform::utf8ToWindows1252(w->toolTip().toStdString());
                std::unique_ptr<TOLHint> bulle = CreerHint(classe);
                auto donnees = std::make_unique<TOLHintData>();
                donnees->Controle = w;
                QRect place = bulle->CalcHintRect(250, texte, donnees.get());
                place.translate(QCursor::pos());
                bulle->ActivateHintData(place, texte, std::move(donnees));
                ++bulles;
                Releve r{nom + ", hint window " + std::to_string(static_cast<int>(classe)), {}};
                TexteDansLaFenetre(*bulle, r);
                EXPECT_EQ(Liste(r.coupes), "");
            }
            QToolTip::showText(w->mapToGlobal(centre), w->toolTip(), w);
            const QWidget* bulle = nullptr;
            for (QWidget* f : QApplication::topLevelWidgets())
                if (f->inherits("QTipLabel") && f->isVisible())
                    bulle = f;
            ASSERT_TRUE(bulle) << nom;
            ++infobulles;
            Verifier(*bulle, nom);
            QToolTip::hideText();
        }
    }
    EXPECT_GT(bulles, 0);
    EXPECT_GT(infobulles, 0);
}

// The check is honest: a label narrower than its text, a check box whose
// caption runs under its right margin, a word-wrapped label too short for
// its lines and a button narrower than its caption are each reported with
// their sizes; a caption that fits is not.
TEST_F(LegendesEcransReleve, UneLegendeTropLargeEstSignalee)
{
    QWidget forme;
    forme.resize(400, 200);
    auto* l = new QLabel("Une l\xC3\xA9gende assez longue", &forme);
    l->setObjectName("LabelEtroit");
    const int largeur = QFontMetrics(l->font()).horizontalAdvance(l->text());
    l->setGeometry(0, 0, largeur - 1, 20);
    auto* c = new TOLCustomCheckBox(&forme);
    c->setObjectName("CaseEtroite");
    c->SetCaption("Cocher ceci");
    c->SetAutoSize(false);
    c->setGeometry(0, 30, 11 + 12 + QFontMetrics(c->font()).horizontalAdvance("Cocher ceci") - 1, 20);
    auto* m = new QLabel("des mots et encore des mots et toujours des mots", &forme);
    m->setObjectName("LabelBas");
    m->setWordWrap(true);
    m->setGeometry(0, 60, 60, QFontMetrics(m->font()).height());
    auto* b = new TOLbsSkinButton(&forme);
    b->setObjectName("BoutonEtroit");
    b->SetCharteGraphique(false);
    b->SetCaption("Valider la saisie");
    b->setGeometry(0, 90, 30, 22);
    auto* bien = new QLabel("Court", &forme);
    bien->setObjectName("LabelLarge");
    bien->setGeometry(0, 120, 200, 20);

    const std::string coupes = Liste(LegendesCoupees(forme, "essai"));
    EXPECT_NE(coupes.find("essai: "), std::string::npos) << coupes;
    EXPECT_NE(coupes.find("'LabelEtroit' \"Une l\xC3\xA9gende assez longue\" width " + std::to_string(largeur) + " > " +
                          std::to_string(largeur - 1)),
              std::string::npos)
        << coupes;
    EXPECT_NE(coupes.find("'CaseEtroite' \"Cocher ceci\" width"), std::string::npos) << coupes;
    EXPECT_NE(coupes.find("'LabelBas' \"des mots"), std::string::npos) << coupes;
    EXPECT_NE(coupes.find("'BoutonEtroit' \"Valider la saisie\" width"), std::string::npos) << coupes;
    EXPECT_EQ(coupes.find("LabelLarge"), std::string::npos) << coupes;
}

// The check is honest for what it measures besides captions: a push button
// narrower than its caption, a word-wrapped label whose lines run below its
// form, a list header wider than its cell, the
// invitation to create a line running past its list, a hint window smaller
// than its text and a menu item drawn bold past the item's width are each
// reported with their sizes; what fits is not.
TEST_F(LegendesEcransReleve, BoutonsEntetesBullesEtMenusTropEtroitsSontSignales)
{
    QWidget forme;
    forme.resize(400, 300);
    auto* etroit = new QPushButton("&Interrompre le traitement", &forme);
    etroit->setObjectName("BoutonEtroit");
    etroit->setGeometry(0, 0, 60, 25);
    auto* large = new QPushButton("&Fermer", &forme);
    large->setObjectName("BoutonLarge");
    large->setGeometry(100, 0, 100, 25);

    const auto titre = [](const char* texte) -> TProcDessinColonne {
        return [texte](TRynStringList*, int, int ligne, const QRect& r, TListRynDrawState, QPainter& p) {
            if (ligne == 0)
                DessinerTexteCellule(p, r, 1, DT_CENTER | DT_VCENTER | DT_SINGLELINE, QString::fromLatin1(texte), 2);
        };
    };
    const TProcDessinColonne rien = [](TRynStringList*, int, int, const QRect&, TListRynDrawState, QPainter&) {};
    auto* liste = new TOLSkinListe(&forme);
    liste->setObjectName("ListeEtroite");
    liste->AjouterColonne("A", 20, titre("Une colonne"), rien, rien, nullptr, "");
    liste->AjouterColonne("B", 100, titre("Court"), rien, rien, nullptr, "");
    liste->Liste->SetRynOptions(AvecCreation);
    liste->Liste->SetRowCount(4);
    liste->Liste->SetFixedRows(2);
    liste->Liste->LibelleCreationCourt = "Nouveau, et bien plus long que la liste";
    liste->setGeometry(0, 40, 150, 120);
    // A word-wrapped label tall enough itself, below the bottom of its form.
    auto* bas = new QLabel("des mots et encore des mots et toujours des mots", &forme);
    bas->setObjectName("LabelSousLeBord");
    bas->setWordWrap(true);
    bas->setGeometry(200, 280, 80, 5 * QFontMetrics(bas->font()).height());

    const std::string coupes = Liste(LegendesCoupees(forme, "essai"));
    EXPECT_NE(coupes.find("'BoutonEtroit' \"Interrompre le traitement\" width"), std::string::npos) << coupes;
    EXPECT_EQ(coupes.find("BoutonLarge"), std::string::npos) << coupes;
    EXPECT_NE(coupes.find("'ListeEtroite' \"Une colonne\" width in the header of column 0"), std::string::npos)
        << coupes;
    EXPECT_EQ(coupes.find("\"Court\""), std::string::npos) << coupes;
    EXPECT_NE(coupes.find("'LabelSousLeBord' \"des mots et encore des mots et toujours des mots\" height"),
              std::string::npos)
        << coupes;
    EXPECT_NE(coupes.find("'ListeEtroite' \"< Nouveau, et bien plus long que la liste >\" right edge in the creation"),
              std::string::npos)
        << coupes;

    // A hint window given less room than its text, and one sized for it.
    const std::string texte = "une bulle bien trop petite pour son texte";
    for (const bool petite : {true, false}) {
        TOLHintArrondi bulle;
        const QRect place = petite ? QRect(0, 0, 40, 18) : bulle.CalcHintRect(250, texte, nullptr);
        bulle.ActivateHintData(place, texte, nullptr);
        Releve r{"bulle", {}};
        TexteDansLaFenetre(bulle, r);
        EXPECT_GT(r.mesurees, 0);
        EXPECT_EQ(r.coupes.empty(), !petite) << Liste(r.coupes);
    }

    // A menu whose query draws one item bold: that item is measured in the
    // font it is drawn in.
    TOLPopupMenu menu;
    QAction* gras = menu.AjouterElement("Un \xC3\xA9l\xC3\xA9ment du menu qui s'\xC3\xA9" "crit en gras", [] {});
    menu.AjouterElement("Un autre, maigre", [] {});
    menu.OnCustomStyleColorNonSelected = [gras](QAction* a) { return a == gras ? int(fsBold) : 0; };
    const std::string menus = Liste(LegendesCoupees(menu, "menu"));
    EXPECT_NE(menus.find("\"Un \xC3\xA9l\xC3\xA9ment du menu qui s'\xC3\xA9" "crit en gras\" width of the item"),
              std::string::npos)
        << menus;
    EXPECT_EQ(menus.find("maigre"), std::string::npos) << menus;
}
