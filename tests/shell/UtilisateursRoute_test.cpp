// The administration displays of the users tab in the windowed program,
// on the real road: the supervisor logs in, opens the users list and the
// user profiles from the main window, creates a user and a group there,
// and the loopback data server receives each request once.
#include "messaging/BaseUtilisateurs.h"
#include "messaging/CommunicationTcp.h"
#include "platform/MessageLoop.h"
#include "runtime/InterfaceUtilisateur.h"
#include "shell/ApplicationServiceWeb.h"
#include "shell/ComposantsServiceWeb.h"
#include "shell/ModulesProgramme.h"
#include "shell/fenetres/EcrClientNouveau.h"
#include "shell/fenetres/EcrLicences.h"
#include "shell/fenetres/EcrListeProfilsUtilisateurs.h"
#include "shell/fenetres/EcrListeUtilisateurs.h"
#include "tests/shell/ProgrammeLoopback.h"
#include "tests/shell/Saisies.h"
#include "tests/support/Captures.h"
#include "tests/support/TestSupport.h"
#include "tools/loopback/Server.h"
#include "ui/controles/OLbsSkinCtrls.h"
#include "ui/grille/ChampsSaisie.h"
#include "ui/grille/OLSkinListe.h"
#include "ui/style/OLbsSkinData.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <deque>
#include <memory>
#include <string>

namespace {

struct RouteUtilisateurs : qztest::ProgrammeLoopback {};

} // namespace

namespace {

using qztest::Saisies;

void cliquerLigneCreation(TOLSkinListe* liste)
{
    TRynStringList* l = liste->Liste;
    QRect r;
    l->RectangleCellule(0, l->FixedRows() - 1, r);
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, r.center());
}

} // namespace

TEST_F(RouteUtilisateurs, TheSupervisorCreatesAUserAndAGroupFromTheMainWindow)
{
    // On false the test ends here, before it uses a window that was not started.
    if (!demarrerFenetre())
        return;
    TEcranClientNouveau* fenetre = application->EcranClient();
    ASSERT_TRUE(fenetre);
    ASSERT_NO_FATAL_FAILURE(identifier("SPR"));
    // Cleared after the login, so the counts below cover only what the two lists send.
    serveur->clearRequestLog();

    // The users list.
    ASSERT_TRUE(fenetre->AfficherOnglet("UTLS", "LST_UTIL", false, false));
    auto* utilisateurs = dynamic_cast<TFicheListeUtilisateurs*>(fenetre->FrameCourante());
    ASSERT_TRUE(utilisateurs);
    EXPECT_TRUE(utilisateurs->SuperviseurConnecte);
    {
        // The answers must be ready before the click, which runs the whole entry: when it returns,
        // both texts must have been used.
        Saisies saisies({"nou", "Nouvel U."});
        cliquerLigneCreation(utilisateurs->ListeUtilisateurs);
        EXPECT_TRUE(saisies.Epuisees());
    }
    // Looks in the data server's own users, not in the program's copy, so a user found here has
    // really been sent. The code typed as "nou" is expected in capitals.
    const auto utilisateur = [&](const std::string& code) -> const TypeUtilisateur* {
        for (const auto& u : serveur->users())
            if (u.Code == code)
                return &u;
        return nullptr;
    };
    ASSERT_TRUE(utilisateur("NOU"));
    EXPECT_EQ(utilisateur("NOU")->Affichage, "Nouvel U.");
    // One entry produces one creation and two modifications; more would mean that a request was
    // repeated.
    EXPECT_EQ(requetes(CM_CREER_UTILISATEUR), 1u);
    EXPECT_EQ(requetes(CM_MODIFIER_UTILISATEUR), 2u);
    {
        // In the program's skin: the supervisor's line in the list's
        // secondary colour.
        const QImage image = qztest::capturer(*fenetre, "fenetre-utilisateurs");
        TRynStringList* l = utilisateurs->ListeUtilisateurs->Liste;
        // Lines count from 1 and the loop ends at the first one without a user number, so 0 can
        // stand for "not found". The search by number must come first in the condition, because it
        // sets the current user whose code is then read.
        int ligne = 0;
        for (int i = 1; utilisateurs->NumeroUtilisateurLigne(i); ++i)
            if (BaseUtilisateurs().TrouverUtilisateurParNumero(utilisateurs->NumeroUtilisateurLigne(i)) &&
                BaseUtilisateurs().Utilisateurs.Courant()->Code == "SPR")
                ligne = i;
        ASSERT_NE(ligne, 0);
        QRect r;
        l->RectangleCellule(0, ligne + l->FixedRows() - 1, r);
        // The point lies just inside the cell's bottom right corner. It is converted from the
        // list's coordinates to the window's, because the image shows the whole window.
        const QPoint p = l->viewport()->mapTo(fenetre, QPoint(r.right() - 2, r.bottom() - 1));
        EXPECT_EQ(qztest::pixel(image, p.x(), p.y()), TOLSkinListe::CouleurSecondaire(l));
    }

    // The user profiles.
    ASSERT_TRUE(fenetre->AfficherOnglet("UTLS", "LST_PRF_UTIL", false, false));
    auto* profils = dynamic_cast<TFicheProfilsUtilisateurs*>(fenetre->FrameCourante());
    ASSERT_TRUE(profils);
    {
        // A group asks for a single text, its name, where a user needed two.
        Saisies saisies({"Consultants"});
        cliquerLigneCreation(profils->ListeProfilsUtilisateurs);
        EXPECT_TRUE(saisies.Epuisees());
    }
    // The group too is looked for on the server's side, by name.
    bool cree = false;
    for (const auto& g : serveur->groups())
        cree = cree || g.Nom == "Consultants";
    EXPECT_TRUE(cree);
    EXPECT_EQ(requetes(CM_CREER_GROUPE), 1u);
    // The picture is taken without comparing any pixel of it.
    qztest::capturer(*fenetre, "fenetre-profils-utilisateurs");
}
