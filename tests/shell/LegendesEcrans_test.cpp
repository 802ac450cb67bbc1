// No caption of the windowed program is clipped: the program runs against
// the loopback data server with the fonts its application object installs,
// and every form a user meets (the identification form; the main window
// locked, on each of its displays and disconnected; the about box, the
// password dialog, the message boxes, the planning picker, the
// administrators' selection, the memo dialog) is searched for a visible
// control whose caption, measured with the control's own font, needs more
// room than the control gives it: a label (its width, or its height when
// word-wrapped), a check box or radio button (its width less the box and
// the margins it keeps around its caption), a group box title, a button
// (its face less its border, the glyph and the spacing, in bold as it shows
// under the mouse), a flat image button, a panel, a tab (in its own font
// and in the hover font). Each fault names the form, the control's class
// and object name, its caption and both sizes.
#include "shell/ApplicationServiceWeb.h"
#include "shell/EcrClientNouveau.h"
#include "shell/EcrLicences.h"
#include "shell/EcrPropo.h"
#include "shell/EcranSelection.h"
#include "shell/NetUserSkinee.h"
#include "shell/OLSelec.h"
#include "shell/SaisirMemo.h"
#include "shell/SupSelectionPlanning.h"
#include "tests/shell/ProgrammeLoopback.h"
#include "tests/support/ApplicationWidgets.h"
#include "tests/support/LibellesCoupes.h"
#include "tests/support/TestSupport.h"
#include "ui/OLCheckBox.h"
#include "ui/OLControleCollectionAffichage.h"
#include "ui/OLFlatBoutonImage.h"
#include "ui/OLGroupBox.h"
#include "ui/OLMessages.h"
#include "ui/OLbsSkinCtrls.h"
#include "ui/RynPanel.h"
#include "ui/ToucheDialogue.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QTimer>

#include <algorithm>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using qztest::detail::Largeur;
using qztest::detail::LargeurVisible;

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
    const int hauteurLibre = contenu.height() - marge;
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
        r.Mesurer(c, texte, hauteur, c.height() - 2, "height");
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
        [&] { return fenetre->OngletCourant() == "PRM_CNX" && fenetre->FrameCourante(); }, 10000))
        << fenetre->OngletCourant() << " " << int(application->Session().EtatClient());
    QCoreApplication::processEvents();
    Verifier(*fenetre, "main window, PRM_CNX/LISTE");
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
