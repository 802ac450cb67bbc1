/*
 * Checks the waiting window and the routines that run work under it: how value, bounds and gauge
 * text follow the options, how refreshes are held back by time, how the size is worked out, and
 * that the window comes up for the work and goes away after it, an exception included. The
 * routines' windows are observed from outside, through QApplication::activeModalWidget and the
 * globals PatienceCourante, PatienceGlobale and FicheProgressionCourante. Those globals outlive a
 * test, so a case has to leave them null for the next one.
 */
#include "tests/support/ApplicationWidgets.h"
#include "tests/support/Captures.h"
#include "ui/base/Horloge.h"
#include "ui/controles/OLGaugeInfinie.h"
#include "ui/dialogues/OLPatience.h"
#include "ui/dialogues/Progression.h"
#include "ui/style/OLbsSkinData.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

TEST(OLPatience, ReglesDesValeurs)
{
    qztest::applicationWidgets();
    {
        TOLSkinPatience p(nullptr, "Traitement", OLPOChiffreProgression | OLPODecroissant, nullptr);
        // Counting down starts from the top, so setting the maximum also sets the value to 250.
        // Avancer then subtracts; 250 - 300 would wrap in an unsigned value, hence the stop at 0.
        p.ValeurMax(250);
        EXPECT_EQ(p.LireValeur(), 250u);
        EXPECT_EQ(p.TexteJauge(), "250");
        p.Avancer(300);
        EXPECT_EQ(p.LireValeur(), 0u); // stops at 0, no wrap
        p.ValeurMin(5);
        EXPECT_EQ(p.LireValeur(), 0u); // decreasing: the minimum leaves the value alone
    }
    {
        TOLSkinPatience p(nullptr, "Traitement", OLPOChiffreProgression | OLPOAfficherRestant, nullptr);
        p.ValeurMax(100);
        p.Valeur(30);
        // The text shows what is left, 100 - 30 = 70. When the window counts down, the value
        // already is what is left, so the same 30 is shown as it stands.
        EXPECT_EQ(p.TexteJauge(), "70");
        p.SetOptions(OLPOChiffreProgression | OLPOAfficherRestant | OLPODecroissant);
        EXPECT_EQ(p.TexteJauge(), "30");
    }
    {
        TOLSkinPatience p(nullptr, "Traitement", 0, nullptr);
        // Counting up, a minimum above the current value pulls it up at once. The maximum is not
        // set in this block, so the 100 reached below is the one the window starts with.
        p.ValeurMin(5);
        EXPECT_EQ(p.LireValeur(), 5u);
        p.Valeur(500); // written directly: not clamped
        EXPECT_EQ(p.LireValeur(), 500u);
        p.Avancer(1); // clamped to the maximum
        EXPECT_EQ(p.LireValeur(), 100u);
        p.Valeur(2);
        // Advancing by 0 still applies the bounds, which takes the directly written 2 up to 5.
        p.Avancer(0);
        EXPECT_EQ(p.LireValeur(), 5u); // and to the minimum
    }
}

// With the timer option a value reaches the gauge at most once per 500 ms;
// the bounds always refresh it.
TEST(OLPatience, ActualisationAuPlusToutesLes500ms)
{
    qztest::applicationWidgets();
    // The fake clock is set before the window is made, because the first delay counts from the
    // window's creation.
    HorlogeUI::Fausse horloge;
    horloge.Avancer(10000);
    TOLSkinPatience p(nullptr, "Traitement", OLPOActualisationSurTimer, nullptr);
    p.Valeur(10);
    EXPECT_EQ(p.ValeurJauge(), 0); // made at 10000: the first write comes too early
    horloge.Avancer(500);
    p.Valeur(20);
    EXPECT_EQ(p.ValeurJauge(), 20);
    horloge.Avancer(100);
    p.Valeur(30);
    EXPECT_EQ(p.ValeurJauge(), 20);
    // The gauge was last written at 10500. The value refused at 10600 does not restart the delay,
    // so 10999 is 499 ms after that write and still too early, while 11000 is exactly 500 and goes
    // through.
    horloge.Avancer(399);
    p.Avancer(1);
    EXPECT_EQ(p.ValeurJauge(), 20);
    horloge.Avancer(1);
    p.Valeur(40);
    EXPECT_EQ(p.ValeurJauge(), 40);
    // Held back, since 40 was written at this same time, but not lost: the new maximum brings the
    // gauge to 50.
    p.Valeur(50);
    p.ValeurMax(200);
    EXPECT_EQ(p.ValeurJauge(), 50);
}

TEST(OLPatience, OptionsEtTaille)
{
    qztest::applicationWidgets();
    TOLSkinPatience valeur(nullptr, "Texte", 0, nullptr);
    EXPECT_FALSE(valeur.Jauge()->isHidden());
    EXPECT_TRUE(valeur.JaugeInfinie()->isHidden());
    EXPECT_TRUE(valeur.BoutonInterrompre()->isHidden());
    EXPECT_TRUE(valeur.LabelSecondaire()->isHidden());
    EXPECT_EQ(valeur.size(), QSize(416, 96)); // the minimum

    TOLSkinPatience infinie(nullptr, "Texte", OLPOInfinie | OLPOAvecInterruption | OLPOInfoSecondaire, nullptr);
    EXPECT_TRUE(infinie.Jauge()->isHidden());
    EXPECT_FALSE(infinie.JaugeInfinie()->isHidden());
    EXPECT_TRUE(infinie.JaugeInfinie()->StartAuto());
    EXPECT_FALSE(infinie.BoutonInterrompre()->isHidden());
    EXPECT_FALSE(infinie.Interrompu());
    QTest::mouseClick(infinie.BoutonInterrompre(), Qt::LeftButton);
    EXPECT_TRUE(infinie.Interrompu());

    // Column H, row R, width W: client R + H + W + 8 by R + H + 4.
    TPartiesPatience parties;
    parties.HauteurTexte = 30;
    parties.LargeurTexte = 316;
    parties.Infinie = true;
    parties.HauteurInfinie = 16;
    parties.Jauge = true;
    parties.HauteurJauge = 16;
    parties.HauteurAttente = 15;
    parties.LargeurAttente = 110;
    parties.Bouton = true;
    parties.HauteurBouton = 25;
    parties.LargeurBouton = 250;
    // R is the larger of HauteurBouton and HauteurAttente, 25. H is 30 + 16 + 16 plus 8 of
    // spacing, 70. W is the wider of the text, 316, and the bottom row, 110 + 4 + 250 = 364. That
    // makes 467 by 99.
    EXPECT_EQ(TailleClientPatience(parties), QSize(25 + 70 + 364 + 8, 25 + 70 + 4));
    parties.Bouton = false;
    // Without the button R falls to 15 and the text becomes the wider part, so 409 by 89.
    EXPECT_EQ(TailleClientPatience(parties), QSize(15 + 70 + 316 + 8, 15 + 70 + 4));
}

// Shown, it takes input from the other windows; Escape hides it and gives
// it back.
TEST(OLPatience, EchapMasqueEtRendLesFenetres)
{
    qztest::applicationWidgets();
    QWidget autre;
    autre.show();
    TOLSkinPatience p(nullptr, "Traitement", OLPOInfinie, nullptr);
    // Afficher has to return once the window is up, without waiting for it to close, otherwise the
    // key press below would never be sent.
    p.Afficher();
    EXPECT_TRUE(p.isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), &p);
    QTest::keyClick(&p, Qt::Key_Escape);
    EXPECT_FALSE(p.isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(OLPatience, CaptureDeLaFenetreDeProgression)
{
    qztest::applicationWidgets();
    TOLSkinPatience p(nullptr, "Chargement de la base", OLPOChiffreProgression, nullptr);
    p.ValeurMax(200);
    p.Valeur(120);
    p.Afficher();
    const QImage image = qztest::capturer(p, "fenetre-de-progression");
    // Column 0 is in the border and column 4 already past it. With no skin data given, the colours
    // come from the grey set.
    EXPECT_EQ(qztest::pixel(image, 0, image.height() / 2), JeuCouleursGris().Nuance6); // border
    EXPECT_EQ(qztest::pixel(image, 4, image.height() / 2), JeuCouleursGris().Nuance3); // background
    EXPECT_EQ(p.Jauge()->text(), QStringLiteral("120"));
    p.Masquer();

    TOLbsSkinData skin;
    skin.SetSkinJeuxCouleurs(JeuCouleursAzur());
    TOLSkinPatience skinee(nullptr, "Skin", OLPOInfinie, &skin);
    EXPECT_EQ(skinee.CouleurFond(), JeuCouleursAzur().Nuance1);
    EXPECT_EQ(skinee.CouleurBordure(), JeuCouleursAzur().Nuance6);
}

// Without the program's window: the plain progress form, made once, its bar
// at most at the maximum; with it, that window.
TEST(OLPatience, ProgressionGlobale)
{
    qztest::applicationWidgets();
    // The routines below choose their window by this global, so one left over from another case
    // would send the first half down the wrong path.
    ASSERT_EQ(PatienceGlobale, nullptr);
    AvancerProgressionFenetree("rien", 1, 10, false);
    EXPECT_EQ(FicheProgressionCourante, nullptr);
    DebuterProgressionFenetree(nullptr, "Premier");
    TFicheProgression* fiche = FicheProgressionCourante;
    ASSERT_NE(fiche, nullptr);
    // A second start while a form is up is ignored: the form stays the same and keeps the first
    // title.
    DebuterProgressionFenetree(nullptr, "Second");
    EXPECT_EQ(FicheProgressionCourante, fiche);
    EXPECT_EQ(fiche->windowTitle(), QStringLiteral("Premier"));
    AvancerProgressionFenetree("", 50, 20, false);
    EXPECT_EQ(fiche->BarreDeProgression()->value(), 20);
    EXPECT_EQ(fiche->BarreDeProgression()->maximum(), 20);
    TerminerProgressionFenetree();
    EXPECT_EQ(FicheProgressionCourante, nullptr);

    // The caller owns this window: ending the progress hides it and leaves it alive, so it is
    // deleted and the pointer set back to null at the end.
    PatienceGlobale = new TOLSkinPatience(nullptr, "Global", OLPOPourcentageProgression, nullptr);
    DebuterProgressionFenetree(nullptr, "Lecture");
    EXPECT_TRUE(PatienceGlobale->isVisible());
    EXPECT_EQ(PatienceGlobale->LabelTexte()->text(), QStringLiteral("Lecture"));
    AvancerProgressionFenetree("", 30, 60, false);
    EXPECT_EQ(PatienceGlobale->ValeurJauge(), 30);
    EXPECT_EQ(PatienceGlobale->LireValeurMax(), 60u);
    TerminerProgressionFenetree();
    EXPECT_FALSE(PatienceGlobale->isVisible());
    EXPECT_EQ(FicheProgressionCourante, nullptr);
    delete PatienceGlobale;
    PatienceGlobale = nullptr;
}

// The window is gone when the work ends, also when it raises; the work
// reaches its window while it runs.
TEST(OLPatience, TravailSousFenetreDAttente)
{
    qztest::applicationWidgets();
    bool visible = false;
    ExecuterAvecPatienceSkinee("Travail", [&] { visible = QApplication::activeModalWidget() != nullptr; });
    EXPECT_TRUE(visible);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    EXPECT_THROW(ExecuterAvecProgression(
                     "Travail",
                     [] {
                         // A failed assertion leaves the lambda, not the test; the throw is then
                         // skipped and EXPECT_THROW fails as well.
                         ASSERT_NE(PatienceCourante, nullptr);
                         PatienceCourante->DefinirTexte("pendant");
                         throw std::runtime_error("echec");
                     },
                     true, true),
                 std::runtime_error);
    EXPECT_EQ(PatienceCourante, nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    int appels = 0;
    RepeterProcedureAvecPatience("Repeter", [&] { ++appels; }, 25);
    EXPECT_EQ(appels, 25);
    // The literal is split because f is a hexadecimal digit and would be read as part of the \xE9
    // escape.
    ExecuterAvecPatienceParDefaut("D\xE9" "faut", [&] { ++appels; });
    EXPECT_EQ(appels, 26);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Each run-with-waiting routine shows, while its work runs, a window of its
// options (PatienceCourante set where the routine says), and hides and
// frees it afterwards, also when the work throws.
TEST(OLPatience, ChaqueRoutineMontreSaFenetrePendantLeTravail)
{
    qztest::applicationWidgets();
    // One row per way of launching. lancer hides the differing argument orders, so the loop can
    // hand the same work to each; options and courante are what that work must find on the window
    // and in PatienceCourante.
    struct Cas {
        const char* nom;
        std::function<void(const std::function<void()>&)> lancer;
        TOLPatienceOptions options;
        bool courante;
    };
    std::vector<int> parametres;
    const Cas cas[] = {
        {"ExecuterAvecPatienceSkinee", [](const auto& t) { ExecuterAvecPatienceSkinee("T", t); }, OLPOInfinie, false},
        {"ExecuterProcedureAvecPatience", [](const auto& t) { ExecuterProcedureAvecPatience("T", t); }, OLPOInfinie,
         false},
        {"ExecuterAvecPatience2", [](const auto& t) { ExecuterAvecPatience2("T", t); }, OLPOInfinie, false},
        {"ExecuterMethodeAvecPatience", [](const auto& t) { ExecuterMethodeAvecPatience("T", t); }, OLPOInfinie, false},
        {"ExecuterMethodeParametreAvecPatience",
         [&](const auto& t) { ExecuterMethodeParametreAvecPatience("T", 4, [&](int p) { parametres.push_back(p), t(); }); },
         OLPOInfinie, false},
        {"ExecuterProcedureParametreAvecPatience",
         [&](const auto& t) {
             ExecuterProcedureParametreAvecPatience("T", [&](int p) { parametres.push_back(p), t(); }, 5);
         },
         OLPOInfinie, true},
        {"RepeterProcedureAvecPatience", [](const auto& t) { RepeterProcedureAvecPatience("T", t, 1); },
         OLPOChiffreProgression | OLPODecroissant, false},
        {"RepeterMethodeAvecPatience", [](const auto& t) { RepeterMethodeAvecPatience("T", 1, t); },
         OLPOChiffreProgression | OLPODecroissant, false},
        {"ExecuterAvecProgression endless", [](const auto& t) { ExecuterAvecProgression("T", t, false, false); },
         OLPOInfinie, true},
        {"ExecuterAvecProgression with a value and a button",
         [](const auto& t) { ExecuterAvecProgression("T", t, true, true); }, OLPOAvecInterruption, true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        TOLCustomPatience* fenetre = nullptr;
        int executions = 0;
        c.lancer([&] {
            ++executions;
            fenetre = qobject_cast<TOLCustomPatience*>(QApplication::activeModalWidget());
            ASSERT_NE(fenetre, nullptr);
            EXPECT_TRUE(fenetre->isVisible());
            EXPECT_EQ(fenetre->Options(), c.options);
            EXPECT_EQ(fenetre->Caption(), "T");
            // The window is compared as its IPatience base, the type the global points to. This
            // has to happen inside the work, as the window is freed afterwards.
            EXPECT_EQ(PatienceCourante, c.courante ? static_cast<IPatience*>(fenetre) : nullptr);
        });
        EXPECT_EQ(executions, 1);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_THROW(c.lancer([] { throw std::runtime_error("echec"); }), std::runtime_error);
        EXPECT_EQ(PatienceCourante, nullptr);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    // The two routines with a parameter run twice each, once normally and once throwing, and their
    // lambdas note the parameter before calling the work: 4, 4, then 5, 5 in the order of the
    // table.
    EXPECT_EQ(parametres, (std::vector<int>{4, 4, 5, 5}));

    // A repetition shows the count left from Nombre down, set every tenth.
    for (const bool methode : {false, true}) {
        std::vector<std::uint32_t> valeurs;
        const auto noter = [&] {
            valeurs.push_back(qobject_cast<TOLCustomPatience*>(QApplication::activeModalWidget())->LireValeur());
        };
        if (methode)
            RepeterMethodeAvecPatience("R", 23, noter);
        else
            RepeterProcedureAvecPatience("R", noter, 23);
        // The count left is 23, 22, 21, then 20 at the fourth call, and the value is set at
        // multiples of 10 before the work runs. So three calls see 23, ten see 20 and ten see 10,
        // 23 calls in total.
        std::vector<std::uint32_t> attendu(3, 23);
        attendu.insert(attendu.end(), 10, 20);
        attendu.insert(attendu.end(), 10, 10);
        EXPECT_EQ(valeurs, attendu);
    }
}
