// The plannings in service (the "ACCES" display) and the planning picker
// over the server profiles the loopback data server sends.
#include "shell/fenetres/EcrListeSimpleProfilsServeur.h"
#include "shell/fenetres/SupSelectionPlanning.h"

#include "localisation/Traduction.h"
#include "tests/shell/AdministrationLoopback.h"
#include "tests/support/Captures.h"
#include "ui/controles/OLbsSkinCtrls.h"
#include "ui/grille/OLSkinListe.h"

#include <QTest>
#include <QTimer>

namespace {

// Checks the list of plannings in service and the modal planning picker against three server
// profiles, with the in-service state set by hand. SetUp starts the loopback server and signs in,
// then marks Alpha and Gamma in service and leaves beta out, so each test can tell a filtered list
// from a full one. Picker tests go through choisir, which queues the test's actions before the
// dialog opens and returns the chosen profile number, 0 when nothing new was chosen.
class PlanningsEnService : public qztest::AdministrationLoopback {
protected:
    void SetUp() override
    {
        AdministrationLoopback::SetUp();
        // The names mix letter cases on purpose: Alpha, beta, Gamma holds only when case is
        // ignored, since a plain byte order would put beta last.
        ASSERT_NO_FATAL_FAILURE(demarrer("group number=1 name=Administration type=0\n"
                                         "user number=1 code=SPR password= admin=1\n"
                                         "user number=2 code=ABC password=SECRET admin=1\n"
                                         "profile number=1 name=Alpha port=49300\n"
                                         "profile number=2 name=beta port=49301\n"
                                         "profile number=3 name=Gamma port=49302\n"
                                         "assignment number=1 profile=1 group=1 user=2\n",
                                         "ABC", "SECRET"));
        enService(1, true);
        enService(3, true);
    }

    // The server says whether the planning's base is in service.
    static void enService(std::uint32_t numero, bool oui)
    {
        // The search also makes the found profile the current record, which the next line writes
        // to, so it must come first.
        ASSERT_TRUE(BaseUtilisateurs().TrouverProfilServeurParNumero(numero));
        BaseUtilisateurs().ProfilsServeurs.Courant()->Octets[373] = oui ? 1 : 0;
    }

    // Runs the picker; `pendant` acts on the open dialog.
    static std::uint32_t choisir(std::uint32_t courant, bool enServiceSeulement,
                                 std::function<void(TOLSelec&)> pendant)
    {
        // Queued before the call below, because that call blocks in the dialog's own event loop,
        // and it is this loop that runs the callback.
        QTimer::singleShot(0, [pendant] {
            auto* s = qobject_cast<TOLSelec*>(QApplication::activeModalWidget());
            ASSERT_NE(nullptr, s);
            pendant(*s);
            // Closes a dialog that the callback left open, otherwise the modal loop would never
            // return.
            if (s->isVisible())
                s->done(SEL_ResultatAnnule);
        });
        return SelectionnerPlanning(courant, TRectangleEcran{100, 100, 300, 140}, false, enServiceSeulement);
    }
};

TEST_F(PlanningsEnService, TheListShowsThePlanningsInServiceAndConnects)
{
    TFrameListeSimpleProfilsServeur frame;
    frame.resize(800, 300);
    frame.show();
    std::vector<std::uint32_t> choisis;
    frame.ChoisirPlanning = [&](std::uint32_t n) { choisis.push_back(n); };
    // Fatal on a wrong size, as the lines below index both entries.
    ASSERT_EQ(2u, frame.TablePlanningsEnService.size());
    EXPECT_EQ(1, frame.TablePlanningsEnService[0].NumeroProfil);
    EXPECT_EQ(1, frame.TablePlanningsEnService[0].RangProfil);
    EXPECT_EQ(3, frame.TablePlanningsEnService[1].NumeroProfil);
    // The rank counts all the profiles, not just the listed ones: Gamma is second in this table
    // but third by name.
    EXPECT_EQ(3, frame.TablePlanningsEnService[1].RangProfil) << "beta comes before Gamma in name order";
    EXPECT_EQ("Gamma", frame.TexteCellule("00", 1));
    EXPECT_EQ("ABC", frame.TexteCellule("02", 0));
    // The base of the planning the data server serves (Alpha, its number);
    // the others name none.
    EXPECT_EQ("DEMO.SMP", frame.TexteCellule("01", 0));
    EXPECT_EQ("", frame.TexteCellule("01", 1));
    // Nothing is selected yet, so neither button has a planning to act on.
    EXPECT_FALSE(frame.BtnLancerServeur->isEnabled());
    EXPECT_FALSE(frame.BtnCreerRaccourci->isEnabled());

    TRynStringList* l = frame.ListeProfils->Liste;
    QRect r;
    // Grid rows include the header as row 0, so row 2 is the second planning, Gamma, which
    // TexteCellule above calls row 1.
    l->RectangleCellule(0, 2, r);
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, r.center());
    ASSERT_TRUE(frame.BtnLancerServeur->isEnabled());
    EXPECT_TRUE(frame.BtnCreerRaccourci->isEnabled());
    qztest::capturer(frame, "plannings-en-service");
    frame.BtnLancerServeur->Click();
    // The callback receives the profile number, 3, and not the row, and is called once per click.
    EXPECT_EQ((std::vector<std::uint32_t>{3}), choisis);

    // Gamma leaves service: gone at the next refresh, and the next
    // selection change disables the connect button.
    enService(3, false);
    frame.Actualiser();
    EXPECT_EQ(1u, frame.TablePlanningsEnService.size());
    // The header and Alpha.
    EXPECT_EQ(2, l->RowCount());
    l->RectangleCellule(0, 1, r);
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_TRUE(frame.BtnLancerServeur->isEnabled()) << "Alpha is still in service";
}

TEST_F(PlanningsEnService, PickerTypedPrefixSelectsAndValidates)
{
    // No current planning and no filter, so beta is offered although it is out of service.
    const std::uint32_t n = choisir(0, false, [](TOLSelec& s) {
        EXPECT_EQ(3, s.NombreLignes);
        QTest::keyClicks(s.ListeChoix->Liste, "GA");
        // Positions start at 0 in name order without the header: Alpha 0, beta 1, Gamma 2. The
        // picker then returns Gamma's profile number, 3.
        EXPECT_EQ((std::vector<std::int32_t>{2}), s.SelectionCourante());
        EXPECT_TRUE(s.BoutonValider->isEnabled());
        s.BoutonValider->Click();
    });
    EXPECT_EQ(3u, n);
    const std::uint32_t b = choisir(0, false, [](TOLSelec& s) {
        QTest::keyClicks(s.ListeChoix->Liste, "b");
        s.BoutonValider->Click();
    });
    EXPECT_EQ(2u, b) << "any letter case";
}

TEST_F(PlanningsEnService, PickerGivesZeroForTheCurrentPlanning)
{
    std::vector<std::int32_t> selection;
    // With the filter on, beta is left out and Gamma moves up to position 1. Validating the
    // planning that is already current gives 0, the same result as cancelling.
    const std::uint32_t n = choisir(3, true, [&](TOLSelec& s) {
        selection = s.SelectionCourante();
        s.BoutonValider->Click();
    });
    EXPECT_EQ((std::vector<std::int32_t>{1}), selection) << "the current planning is selected at the start";
    EXPECT_EQ(0u, n);
    EXPECT_EQ(0u, choisir(0, false, [](TOLSelec& s) { s.BoutonFermer->Click(); })) << "cancelled";
}

TEST_F(PlanningsEnService, PickerWithoutPlanningInServiceIsEmpty)
{
    enService(1, false);
    enService(3, false);
    // Both start at values the checks below reject, so a callback that never ran cannot pass
    // unnoticed.
    int hauteur = 0;
    bool valider = true;
    const std::uint32_t n = choisir(0, true, [&](TOLSelec& s) {
        EXPECT_EQ(0, s.NombreLignes);
        hauteur = s.ClientHeight();
        valider = s.BoutonValider->isEnabled();
        qztest::capturer(s, "choix-planning-vide");
    });
    EXPECT_EQ(0u, n);
    EXPECT_FALSE(valider);
    // The header and the two empty lines take 19 each: 3 + 57 + 3 + 1 + 26 = 90.
    EXPECT_EQ(3 + 19 * 3 + 3 + 1 + 26, hauteur) << "two empty lines under the header";
}

} // namespace
