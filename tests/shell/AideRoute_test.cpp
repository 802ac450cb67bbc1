// The help pages on the real road: the windowed program in this process,
// logged in as the supervisor to the loopback data server, opens the
// assignments screen; the help button of its title band (hinted with the
// page's title) opens the screen's help page, shown read-only in the
// assistant dialog, and "&Fermer" closes it. A screenshot of the page
// (build/test/captures/aide-affectations.png).
#include "runtime/ApplicationOstral.h"
#include "shell/ApplicationServiceWeb.h"
#include "shell/fenetres/EcrClientNouveau.h"
#include "shell/fenetres/EcrListesAffectationUtilisateurs.h"
#include "tests/shell/ProgrammeLoopback.h"
#include "tests/support/Captures.h"
#include "tests/support/TestSupport.h"
#include "ui/controles/OLFlatBoutonImage.h"
#include "ui/controles/OLSkinPanelTitre.h"
#include "ui/controles/OLbsSkinCtrls.h"
#include "ui/dialogues/OLMessages.h"
#include "ui/texte/OLSkinCadreEditeur.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <string>

namespace {

// The title bands reach the program's application object through
// GetApplicationOstral(), the process's one application object; the
// fixture's program is an object of its own. An application object of the
// product's class stands in that place: its help hooks are the ones the
// program's windows set.
struct AideRoute : qztest::ProgrammeLoopback {
    void SetUp() override
    {
        preparer(platform::ApplicationKind::Windowed);
        if (IsSkipped() || HasFatalFailure())
            return;
        construire({"quarzel-svcw"});
        demarrer();
    }

    // Once logged in (the login road looks for the program's own object).
    void tenirLieuApplication()
    {
        ASSERT_FALSE(TInstanceApplicationOstral::Existe());
        TInstanceApplicationOstral::DefinirClasse<TApplicationQZBase>();
        ASSERT_TRUE(dynamic_cast<TApplicationQZ*>(GetApplicationOstral()));
        TInstanceApplicationOstral::DefinirClasse(nullptr);
    }

    void TearDown() override
    {
        TInstanceApplicationOstral::Finaliser();
        qztest::ProgrammeLoopback::TearDown();
    }
};

} // namespace

TEST_F(AideRoute, TheHelpButtonOfTheAssignmentsScreenShowsItsPageInDisplayMode)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    TEcranClientNouveau* fenetre = application->EcranClient();
    ASSERT_TRUE(fenetre);
    ASSERT_NO_FATAL_FAILURE(identifier("spr"));
    ASSERT_NO_FATAL_FAILURE(tenirLieuApplication());
    ASSERT_TRUE(fenetre->AfficherOnglet("UTLS", "AFF_UTL", false, true));
    auto* fiche = dynamic_cast<TFicheListesAffectationUtilisateurs*>(fenetre->FrameCourante());
    ASSERT_TRUE(fiche);
    TOLFlatBoutonImage* bouton = fiche->PanelTitreUtilisateurs->BoutonAideControle();
    ASSERT_TRUE(bouton && bouton->isVisible());
    EXPECT_EQ(bouton->toolTip(), QStringLiteral("Affectation des utilisateurs")) << "the page's title as hint";

    bool vue = false;
    QString texte;
    QTimer::singleShot(0, [&] {
        auto* page = qobject_cast<TOLMrFicheEditeur*>(QApplication::activeModalWidget());
        if (!page)
            return;
        vue = true;
        EXPECT_EQ(page->Caption(), "Affectation des utilisateurs");
        TOLSkinCadreEditeur* cadre = page->Cadre();
        ASSERT_TRUE(cadre);
        EXPECT_EQ(cadre->Mode(), OLMVisualisation);
        EXPECT_TRUE(cadre->Editeur()->isReadOnly());
        EXPECT_TRUE(cadre->Editeur()->isVisible());
        texte = cadre->Editeur()->toPlainText();
        qztest::capturer(*page, "aide-affectations");
        ASSERT_TRUE(page->Bouton(OLBFermer));
        page->Bouton(OLBFermer)->Click();
    });
    QTest::mouseClick(bouton, Qt::LeftButton, {}, bouton->rect().center());
    ASSERT_TRUE(vue) << "the help page was not shown";
    // The page's text, accents read from the RTF.
    EXPECT_TRUE(texte.contains(QStringLiteral("Cet \u00e9cran donne aux utilisateurs l\u2019acc\u00e8s")))
        << texte.toStdString();
    EXPECT_TRUE(texte.contains(QStringLiteral("appuyez sur Suppr"))) << texte.toStdString();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "closed by its button";
}
