/*
 * Checks a tab bar control that shows a work group's tabs, gives the current tab one button per
 * visible display and marks the displays of the other tabs with small squares. Tests that need a
 * group build a Banc, adjust it, then call AttacherOnglets, which fills the bar and activates the
 * current display. Clicks then go from the bar to the group, and the activation handler writes to
 * the journal what the tests compare. Tabs and buttons are looked up after attaching. Drawing is
 * checked by sampling single pixels of captured images against the colour set's shades.
 */
#include "tests/support/ApplicationWidgets.h"
#include "tests/support/Captures.h"
#include "tests/support/TestSupport.h"
#include "ui/base/UtilitairesCouleur.h"
#include "ui/controles/OLControleOngletsEtAffichages.h"

#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A strip of five 20 x 20 frames (normal, disabled, pressed, down, hovered),
// each a framed square with magenta corners.
QImage Bande()
{
    QImage image(100, 20, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 255));
    const QColor fonds[5] = {QColor(230, 230, 230), QColor(200, 200, 200), QColor(150, 150, 220),
                             QColor(60, 90, 200), QColor(250, 250, 180)};
    QPainter p(&image);
    for (int k = 0; k < 5; ++k) {
        p.setPen(QColor(40, 40, 40));
        p.setBrush(fonds[k]);
        // With its one pixel outline the square covers 16 x 16 pixels, from 2 to 17 in each frame,
        // which leaves two magenta pixels on every side. The check of a button's transparent
        // corner relies on that margin.
        p.drawRect(20 * k + 2, 2, 15, 15);
    }
    return image;
}

// The main window's tab bar on a work group of three tabs of three displays.
struct Banc {
    // Members are built in this order: the application has to exist before controle, which is a
    // widget. Destruction runs backwards, so the control goes before the group and the strip.
    QApplication& application = qztest::applicationWidgets();
    QImage bande = Bande();
    std::unique_ptr<TGroupeDeTravail> groupe = std::make_unique<TGroupeDeTravail>("G");
    std::vector<TOnglet*> onglets;
    TOLControleOngletsEtAffichages controle;
    std::vector<std::string> journal;
    std::string refuse;

    explicit Banc(int largeur = 700)
    {
        groupe->DefinirJeuCouleurs(JeuCouleursOlive());
        const char* noms[3][2] = {{"Plannings", "Plan."}, {"Utilisateurs", "Util."}, {"Connexion", "Cnx"}};
        for (const auto& nom : noms) {
            // The short caption is also the tab's name, and the display names are built from it:
            // the first tab holds Plan.1, Plan.2 and Plan.3. The journal entries and refuse use
            // these names.
            auto* onglet = new TOnglet(groupe->Onglets(), nom[1]);
            onglet->Libelle = nom[0];
            onglet->LibelleCourt = nom[1];
            for (int i = 1; i <= 3; ++i) {
                auto* a = new TAffichage(onglet->Affichages(), onglet->Nom + std::to_string(i));
                a->FixerIcone(&bande);
                // A display refuses the change when its name equals refuse, read at the time of
                // the click. The lambda captures this, so a Banc has to stay at one address.
                a->SurPeutChanger = [this](TObjetAffichage* s, bool, bool& ok) { ok = s->Nom != refuse; };
            }
            onglet->Affichages()->FixerCourant(onglet->Affichages()->Objet(0));
            onglets.push_back(onglet);
        }
        groupe->Onglets()->FixerCourant(onglets[0]);
        // As the main window sets it.
        controle.CouleurNonSelectionne = 0xC0C0C0;
        controle.Chevauchement = 0;
        controle.SetHauteurOnglet(22);
        controle.RayonCourbure = 7;
        controle.MargeTexte = 6;
        // Set before AttacherOnglets is called, so the activation made by attaching is journalled
        // too. Tests interested in later activations clear the journal first.
        controle.OnAffichageActivate = [this](QObject*, TObjetAffichage* a) {
            journal.push_back(a ? "display " + a->Nom : "display none");
        };
        // SetHauteurOnglet has already made the bar 22 + 3 + 15 = 40 pixels high, so that height
        // is read back and only the width changes.
        controle.resize(largeur, controle.height());
        controle.show();
    }
    TGraphicTab* Onglet(int i) { return controle.OngletDe(onglets[static_cast<std::size_t>(i)]); }
    // After a click on a tab the buttons are placed from the event loop, which qWaitFor keeps
    // running until PlacementEnCours falls. The assertion returns only from this helper: after a
    // timeout the calling test still goes on.
    void AttendrePlacement() { ASSERT_TRUE(QTest::qWaitFor([] { return !PlacementEnCours; }, qztest::DelaiGardeMs)); }
};

} // namespace

TEST(ControleOngletsEtAffichages, HeightsFollowTheTabHeight)
{
    qztest::applicationWidgets();
    TOLControleOngletsEtAffichages controle;
    EXPECT_EQ(controle.HauteurOnglet(), 21u);
    // A new control is 54 pixels high. Once the tab height has been set, the sum holds 15 only
    // once, which gives 40.
    EXPECT_EQ(controle.height(), 21 + 3 + 15 + 15);
    controle.SetHauteurOnglet(22);
    EXPECT_EQ(controle.height(), 22 + 3 + 15);
}

TEST(ControleOngletsEtAffichages, CurrentTabMakesRoomForItsButtonsAndOthersForTheirSquares)
{
    struct Cas {
        TLeftRight alignement;
        unsigned marge;
    };
    for (const Cas& c : {Cas{taLeftJustify, 6}, Cas{taRightJustify, 6}, Cas{taLeftJustify, 30}}) {
        SCOPED_TRACE(testing::Message() << c.alignement << " " << c.marge);
        Banc banc;
        banc.controle.Alignement = c.alignement;
        banc.controle.MargeTexte = c.marge;
        // A one letter caption keeps the third tab narrow, so that the room for the squares can
        // decide its width.
        banc.onglets[2]->Libelle = "X";
        banc.controle.AttacherOnglets(banc.groupe->Onglets());
        EXPECT_EQ(banc.journal, (std::vector<std::string>{"display Plan.1"}));

        TGraphicTab* courant = banc.Onglet(0);
        const int legende = courant->LargeurTexte(courant->Texte());
        // The three buttons add 94 pixels to the caption. They are 20 wide and start 10, 40 and 70
        // pixels after it, so the last ends at 90 and 4 pixels remain.
        EXPECT_EQ(courant->width(), legende + 18 * 3 + 10 * 4);
        ASSERT_EQ(banc.controle.Boutons().size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            const TOLFlatBoutonImageOptim* b = banc.controle.Boutons()[i].get();
            EXPECT_EQ(b->x(), courant->x() + legende + 10 + 30 * static_cast<int>(i));
            EXPECT_EQ(b->size(), QSize(20, 20));
            EXPECT_TRUE(b->isVisible());
            EXPECT_EQ(b->Enfonce(), i == 0);
        }
        // Room for three squares: 2M + 7 x 3 - 2 + R.
        const int m = static_cast<int>(c.marge);
        EXPECT_GE(banc.Onglet(2)->width(), 2 * m + 19 + 7);
        EXPECT_EQ(banc.Onglet(2)->width(), std::max({2 * m + 19 + 7, banc.Onglet(2)->LargeurTexte("X")}));
        EXPECT_FALSE(banc.controle.BoutonsCaches());
    }
}

TEST(ControleOngletsEtAffichages, ATabWithEveryDisplayHiddenHasNoButtonsAndNoSquares)
{
    Banc banc;
    // The first tab is current and would have buttons, the second is not and would have squares,
    // so both kinds of marks are covered. The third keeps its displays for comparison.
    for (TOnglet* onglet : {banc.onglets[0], banc.onglets[1]})
        for (int i = 0; i < 3; ++i)
            onglet->Affichages()->Objet(i)->Visible = false;
    banc.controle.AttacherOnglets(banc.groupe->Onglets());
    EXPECT_TRUE(banc.controle.Boutons().empty());
    TGraphicTab* courant = banc.Onglet(0);
    EXPECT_EQ(courant->width(), courant->LargeurTexte(courant->Texte()));
    const QImage image = qztest::capturer(banc.controle, "onglets-sans-affichages");
    const TJeuxCouleurs& s = JeuCouleursOlive();
    const QPoint t = banc.Onglet(1)->pos();
    // Where the first square would be: the tab's own fill.
    EXPECT_EQ(qztest::pixel(image, t.x() + 6 + 2 + 2, t.y() + 22 - 7 + 2), s.Nuance4);
    // The third tab shows its three squares.
    const QPoint u = banc.Onglet(2)->pos();
    // The squares start 8, 15 and 22 pixels into the tab. Each is sampled two pixels inside, at
    // 10, 17 and 24.
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(qztest::pixel(image, u.x() + 6 + 2 + 7 * k + 2, u.y() + 22 - 7 + 2), s.Nuance6);
}

TEST(ControleOngletsEtAffichages, DisplayButtonsActivateTheirDisplayUnlessRefused)
{
    Banc banc;
    banc.controle.AttacherOnglets(banc.groupe->Onglets());
    banc.journal.clear();
    const auto& boutons = banc.controle.Boutons();

    banc.refuse = "Plan.2";
    // A refused click has to leave everything as it was: the first button latched, the first
    // display current and nothing journalled.
    QTest::mouseClick(boutons[1].get(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(boutons[0]->Enfonce());
    EXPECT_FALSE(boutons[1]->Enfonce());
    EXPECT_EQ(banc.onglets[0]->Affichages()->Courant()->Nom, "Plan.1");
    EXPECT_TRUE(banc.journal.empty());

    QTest::mouseClick(boutons[2].get(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(boutons[0]->Enfonce());
    EXPECT_TRUE(boutons[2]->Enfonce());
    EXPECT_EQ(banc.onglets[0]->Affichages()->Courant()->Nom, "Plan.3");
    EXPECT_EQ(banc.journal, (std::vector<std::string>{"display Plan.3"}));
    // The two lookups are opposite ways through the same pairing: from a button to its display,
    // and from a display to its button.
    EXPECT_EQ(banc.controle.AffichageDuBouton(boutons[2].get()), banc.onglets[0]->Affichages()->Objet(2));
    EXPECT_EQ(banc.controle.BoutonDe(banc.onglets[0]->Affichages()->Affichage(1)), boutons[1].get());
}

TEST(ControleOngletsEtAffichages, AClickedTabGetsItsButtonsOneByOneAndRefusesClicksMeanwhile)
{
    Banc banc;
    banc.controle.AttacherOnglets(banc.groupe->Onglets());
    banc.journal.clear();
    // The second display is made current beforehand, so the click on the tab must activate Util.2
    // and latch the middle button, not simply the first.
    banc.onglets[1]->Affichages()->FixerCourant(banc.onglets[1]->Affichages()->Objet(1));
    TGraphicTab* onglet = banc.Onglet(1);
    QTest::mouseClick(onglet, Qt::LeftButton, {}, QPoint(10, 5));
    EXPECT_EQ(banc.groupe->Onglets()->Courant(), banc.onglets[1]);
    EXPECT_EQ(banc.journal, (std::vector<std::string>{"display Util.2"}));
    // The click returns with the group's current tab changed and the display activated, but with
    // the placing still running. Attaching, in contrast, leaves the buttons visible at once.
    EXPECT_TRUE(PlacementEnCours);
    EXPECT_TRUE(banc.controle.BoutonsCaches());
    ASSERT_EQ(banc.controle.Boutons().size(), 3u);
    // The last button is the one to test here, since they appear one after the other.
    EXPECT_FALSE(banc.controle.Boutons()[2]->isVisible());

    // Refused while the buttons are being placed.
    TGraphicTab* autre = banc.Onglet(2);
    QTest::mouseClick(autre, Qt::LeftButton, {}, QPoint(10, 5));
    EXPECT_EQ(banc.groupe->Onglets()->Courant(), banc.onglets[1]);

    banc.AttendrePlacement();
    EXPECT_FALSE(banc.controle.BoutonsCaches());
    // Once placed, the buttons stand at the same offsets as after attaching: 10, 40 and 70 pixels
    // past the caption.
    const int legende = onglet->LargeurTexte(onglet->Texte());
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(banc.controle.Boutons()[i]->isVisible());
        EXPECT_EQ(banc.controle.Boutons()[i]->x(), onglet->x() + legende + 10 + 30 * static_cast<int>(i));
    }
    EXPECT_EQ(banc.controle.BoutonEnfonce(), banc.controle.Boutons()[1].get());
}

TEST(ControleOngletsEtAffichages, DisablingLeavesNoButtons)
{
    Banc banc;
    banc.controle.AttacherOnglets(banc.groupe->Onglets());
    // Without buttons at the start, the checks for an empty list below would prove nothing.
    ASSERT_FALSE(banc.controle.Boutons().empty());
    banc.controle.setEnabled(false);
    EXPECT_TRUE(banc.controle.Boutons().empty());
    EXPECT_EQ(banc.groupe->Onglets()->Courant(), nullptr);
    // Disabling has cleared the group's current tab, and enabling does not choose one again, so
    // there is still nothing to show buttons for.
    banc.controle.setEnabled(true);
    EXPECT_TRUE(banc.controle.Boutons().empty());
}

TEST(ControleOngletsEtAffichages, ScreenshotsInBothCaptionModes)
{
    const TJeuxCouleurs& s = JeuCouleursOlive();
    Banc large(700);
    large.controle.AttacherOnglets(large.groupe->Onglets());
    ASSERT_EQ(large.controle.ModeLibelle(), 0);
    // The full caption widths plus 8 pixels give the limit: a bar of just this width already
    // switches to short captions.
    int total = 8;
    for (TGraphicTab* onglet : large.controle.ListeOnglets())
        total += onglet->width();

    // Exactly as wide as the captions need: short captions.
    Banc etroit(total);
    etroit.controle.AttacherOnglets(etroit.groupe->Onglets());
    ASSERT_EQ(etroit.controle.ModeLibelle(), 1);
    EXPECT_EQ(etroit.Onglet(1)->Texte(), "Util.");
    EXPECT_EQ(large.Onglet(1)->Texte(), "Utilisateurs");

    for (Banc* banc : {&large, &etroit}) {
        SCOPED_TRACE(banc->controle.ModeLibelle());
        // A hovered display button gets its arrow too.
        TOLFlatBoutonImageOptim* survole = banc->controle.Boutons()[2].get();
        // The enter event is sent directly, so the hover does not depend on where the real pointer
        // is. sendEvent delivers it before returning, which is why BoutonSurvole can be checked at
        // once.
        QEnterEvent entree(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(survole, &entree);
        ASSERT_EQ(banc->controle.BoutonSurvole(), survole);

        const QImage image = qztest::capturer(
            banc->controle, banc->controle.ModeLibelle() == 0 ? "onglets-et-affichages" : "onglets-et-affichages-courts");
        const int w = image.width();
        const int h = image.height();
        // The band: a dark line above a light band, rounded at its right end.
        EXPECT_EQ(qztest::pixel(image, w - 30, h - 13), s.Nuance6);
        EXPECT_EQ(qztest::pixel(image, w - 30, h - 5), s.Nuance1);
        EXPECT_EQ(qztest::pixel(image, 4, h - 5), s.Nuance4);
        // This point is level with the top of the band but outside its rounded end, so the panel's
        // shade shows.
        EXPECT_EQ(qztest::pixel(image, w - 9, h - 14), s.Nuance4);
        // The current tab in the dark shade, the others in the panel's.
        const QPoint courant = banc->Onglet(0)->pos();
        EXPECT_EQ(qztest::pixel(image, courant.x() + 2, courant.y() + 2), s.Nuance6);
        const QPoint autre = banc->Onglet(2)->pos();
        EXPECT_EQ(qztest::pixel(image, autre.x() + 4, autre.y() + 2), s.Nuance4);
        // The separating bar at the left of the last tab; squares on it.
        EXPECT_EQ(qztest::pixel(image, autre.x(), autre.y() + 10), s.Nuance6);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(qztest::pixel(image, autre.x() + 8 + 7 * k + 2, autre.y() + 22 - 5), s.Nuance6);
        // The down button stands in a light notch with an arrow under it.
        const TOLFlatBoutonImageOptim* b = banc->controle.BoutonEnfonce();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(qztest::pixel(image, b->x() - 3, b->y() + 5), s.Nuance1);
        // Elsewhere the band is dark at h - 13. The light shade at this height shows that the
        // notch cuts through the dark line, and three pixels left of the button shows that it is
        // wider than the button.
        EXPECT_EQ(qztest::pixel(image, b->x() - 3, h - 13), s.Nuance1);
        EXPECT_EQ(qztest::pixel(image, b->x() + b->width() / 2, h - 3), s.Nuance6);
        // TColor holds blue in its high byte: C8, 5A, 3C is the fill (60, 90, 200) of the fourth
        // frame in Bande, the one for a button that is down.
        EXPECT_EQ(qztest::pixel(image, b->x() + b->width() / 2, b->y() + b->height() / 2), 0xC85A3Cu);
        EXPECT_EQ(qztest::pixel(image, survole->x() + survole->width() / 2, h - 3), s.Nuance6);
        // Magenta is transparent on the buttons.
        EXPECT_EQ(qztest::pixel(image, b->x(), b->y()), s.Nuance1);
    }
}

TEST(ControleOngletsEtAffichages, OutlinesOfTabsAndBand)
{
    struct Cas {
        QPoint point;
        bool dedans;
    };
    // The band piece (8, 30) - (100, 40) with a = b = 10.
    const QRegion bande = RegionBandeau(QRect(8, 30, 92, 10), 10, 10);
    for (const Cas& c : {Cas{{8, 30}, true}, Cas{{81, 39}, true}, Cas{{99, 31}, false}, Cas{{95, 39}, true},
                         Cas{{7, 35}, false}, Cas{{100, 39}, false}}) {
        SCOPED_TRACE(testing::Message() << c.point.x() << "," << c.point.y());
        EXPECT_EQ(bande.contains(c.point), c.dedans);
    }

    // A tab of the bar: straight left side, top-right corner rounded with radius 7.
    Banc banc;
    banc.controle.AttacherOnglets(banc.groupe->Onglets());
    const TGraphicTab* onglet = banc.Onglet(1);
    // The region is in the tab's own coordinates. With radius 7 the top row still holds w - 8 but
    // not w - 1, and the right edge is full again at row 8. Row 21 is the last of the 22.
    const QRegion region = onglet->RegionOnglet();
    const int w = onglet->width();
    for (const Cas& c : {Cas{{0, 0}, true}, Cas{{w - 8, 0}, true}, Cas{{w - 1, 0}, false}, Cas{{w - 1, 8}, true},
                         Cas{{w - 1, 21}, true}, Cas{{w, 10}, false}}) {
        SCOPED_TRACE(testing::Message() << c.point.x() << "," << c.point.y());
        EXPECT_EQ(region.contains(c.point), c.dedans);
    }
}

TEST(ControleOngletsEtAffichages, DisplayButtonsAreTheFlatImageButtons)
{
    Banc banc;
    banc.controle.AttacherOnglets(banc.groupe->Onglets());
    ASSERT_EQ(banc.controle.Boutons().size(), 3u);
    // The flat image button's states: the current display latched, the
    // others normal; a click through the button activates its display and
    // the group releases the first.
    TOLFlatBoutonImage* premier = banc.controle.Boutons()[0].get();
    TOLFlatBoutonImage* second = banc.controle.Boutons()[1].get();
    EXPECT_EQ(premier->NumeroEtat(), 3);
    EXPECT_EQ(second->NumeroEtat(), 0);
    banc.journal.clear();
    second->Click();
    EXPECT_EQ(banc.journal, (std::vector<std::string>{"display Plan.2"}));
    EXPECT_EQ(second->NumeroEtat(), 3);
    EXPECT_EQ(premier->NumeroEtat(), 0);
    // Disabled, a latched button shows its disabled frame.
    second->setEnabled(false);
    // The button is still latched from the click, so 1 instead of 3 shows that being disabled
    // takes precedence.
    EXPECT_EQ(second->NumeroEtat(), 1);
}
