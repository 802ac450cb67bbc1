#include "shell/PiloteEtatClient.h"
#include "ui/Dialogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

struct ConnexionFactice : IConnexionServeur {
    std::vector<std::string> appels;
    bool bloquee = false;
    std::uint8_t mode = 2;
    std::int32_t planning = 3;
    std::uint8_t ModeConnexion() override { return mode; }
    bool ConnexionBloquee() override { return bloquee; }
    void ActiverTcp() override { appels.push_back("ActiverTcp"); }
    // The end of the profile list arrives at once, unless the test holds it.
    bool retenirProfils = false;
    std::function<void()> finProfils;
    void DemanderProfilsServeurs(std::function<void()> suite) override
    {
        appels.push_back("DemanderProfilsServeurs");
        if (retenirProfils)
            finProfils = std::move(suite);
        else
            suite();
    }
    std::int32_t NumeroPlanning() override { return planning; }
    void DemanderStreamBase() override { appels.push_back("DemanderStreamBase"); }
    void Loguer(const std::string& code, const std::string& mdp) override { appels.push_back("Loguer " + code); }
};

struct ServiceWebFactice : IServiceWebPilote {
    std::vector<std::string> appels;
    std::string nomPlanning = "UFR";
    bool demanderLogin = false;
    std::string NomPlanning() override { return nomPlanning; }
    void SetDemanderLogin(bool d) override { demanderLogin = d; }
    bool GetDemanderLogin() override { return demanderLogin; }
    std::function<void()> surDemarrer;
    void DemarrerServeurHttp() override
    {
        appels.push_back("Demarrer");
        if (surDemarrer)
            surDemarrer();
    }
    void ArreterServeurHttp() override { appels.push_back("Arreter"); }
    void ResterArrete() override { appels.push_back("ResterArrete"); }
    void TraiterRequetesDifferees(bool&) override { appels.push_back("Differees"); }
};

struct Banc {
    TSessionClient session;
    ConnexionFactice connexion;
    ServiceWebFactice serviceWeb;
    TPiloteEtatClient pilote{session, connexion, serviceWeb};
    std::vector<std::string> trace;
    Banc()
    {
        session.TracerEtat = [this](const std::string& l) { trace.push_back(l); };
        session.CodeUtilisateur = "ADMX";
        session.MotDePasse = "secret";
    }
    // Runs idle calls while the handler asks to be called again; returns
    // the number of calls.
    int inactivite()
    {
        int n = 0;
        bool done = false;
        while (!done && n < 50) {
            done = true;
            pilote.TraiterInactivite(done);
            ++n;
        }
        return n;
    }
};

} // namespace

TEST(EtatClient, Noms)
{
    EXPECT_EQ(NomEtatClient(0), "SuspendreRechercheControleur");
    EXPECT_EQ(NomEtatClient(2), "DeconnecteDuControleur");
    EXPECT_EQ(NomEtatClient(24), "EnCoursDeSaisieDuLogin");
    EXPECT_EQ(NomEtatClient(30), "EnEdition");
    for (int v : {3, 19, 31, 255})
        EXPECT_EQ(NomEtatClient(static_cast<TypeEtatClient>(v)), "? ? ? ? ? ? ?") << v;
}

TEST(EtatClient, ChangementTraceEtDrapeau)
{
    Banc b;
    int observes = 0;
    b.session.SurChangementEtat = [&](TypeEtatClient, TypeEtatClient) { ++observes; };
    b.session.SetEtatClient(DeconnecteDuControleur);
    b.session.SetEtatClient(DeconnecteDuControleur); // same state: no trace, no refresh
    EXPECT_EQ(b.trace, (std::vector<std::string>{"de SuspendreRechercheControleur \xE0 DeconnecteDuControleur"}));
    EXPECT_EQ(observes, 1);
    EXPECT_TRUE(b.session.GetEtatClientChange());
    EXPECT_FALSE(b.session.GetEtatClientChange());
    b.session.ForcerChangementEtatClient();
    EXPECT_EQ(b.trace.back(), "ForcerChangementEtatClient ()");
    EXPECT_TRUE(b.session.GetEtatClientChange());
}

TEST(PiloteEtatClient, RouteDuServiceJusquAEnEdition)
{
    Banc b;
    std::vector<std::string> identifiantsPublies;
    b.session.SurIdentifiantsHttp = [&](const std::string& v) { identifiantsPublies.push_back(v); };
    b.session.SetEtatClient(DeconnecteDuControleur);
    b.inactivite();
    EXPECT_EQ(b.session.EtatClient(), EnCoursDeConnexionAuServeur);
    EXPECT_EQ(b.connexion.appels, (std::vector<std::string>{"ActiverTcp"}));

    b.session.SetEtatClient(ConnecteAuServeur);   // data client connected
    b.inactivite();
    EXPECT_EQ(b.session.EtatClient(), ConnecteAuServeur);
    b.session.SetEtatClient(ConnexionServeurPrete); // host answer with a planning
    b.inactivite();
    // A planning named on the command line: no login asked, straight to 25, login sent.
    EXPECT_EQ(b.session.EtatClient(), EnCoursDeLogin);
    EXPECT_EQ(b.session.NumeroPlanningCourant, 3);
    EXPECT_EQ(b.session.CodeUtilisateurCourant, "ADM");
    EXPECT_FALSE(b.serviceWeb.demanderLogin);
    EXPECT_EQ(b.connexion.appels.back(), "Loguer ADMX");

    b.session.SetEtatClient(Logue);  // login accepted
    b.inactivite();
    EXPECT_EQ(b.session.EtatClient(), EnCoursDeChargementBase);
    EXPECT_EQ(b.session.IdentifiantsHttp(), "Basic QURNWDpzZWNyZXQ=");
    EXPECT_EQ(b.connexion.appels.back(), "DemanderStreamBase");

    b.session.SetEtatClient(BaseChargee);
    b.inactivite();
    EXPECT_EQ(b.session.EtatClient(), EnEdition);
    EXPECT_EQ(b.serviceWeb.appels, (std::vector<std::string>{"Demarrer", "Differees"}));
    // In 30 every idle call runs the deferred requests, without a change.
    EXPECT_EQ(b.inactivite(), 1);
    EXPECT_EQ(b.serviceWeb.appels.back(), "Differees");
    EXPECT_EQ(b.serviceWeb.appels.size(), 3u);

    // A disconnection: down to 0, then 1; the credentials are withdrawn.
    b.session.SetEtatClient(SuspendreRechercheControleur);
    EXPECT_EQ(b.session.IdentifiantsHttp(), "");
    b.inactivite();
    EXPECT_EQ(b.session.EtatClient(), RechercheControleurSuspendue);
    EXPECT_EQ(identifiantsPublies, (std::vector<std::string>{"Basic QURNWDpzZWNyZXQ=", ""}));
    // At rest nothing happens.
    EXPECT_EQ(b.inactivite(), 1);
    EXPECT_EQ(b.session.EtatClient(), RechercheControleurSuspendue);
}

TEST(PiloteEtatClient, EtapesParticulieres)
{
    {   // Blocked connection: 2 goes to 0, then 1.
        Banc b;
        b.connexion.bloquee = true;
        b.session.SetEtatClient(DeconnecteDuControleur);
        b.inactivite();
        EXPECT_EQ(b.session.EtatClient(), RechercheControleurSuspendue);
        EXPECT_TRUE(b.connexion.appels.empty());
    }
    {   // No planning on the command line and nobody logged in: the login is asked (24).
        Banc b;
        b.serviceWeb.nomPlanning.clear();
        bool formulaireVisible = false;
        b.pilote.Fenetres.Identification = [&](bool visible, bool) { formulaireVisible = visible; };
        b.session.SetEtatClient(ConnexionServeurPrete);
        b.inactivite();
        EXPECT_EQ(b.session.EtatClient(), EnCoursDeSaisieDuLogin);
        EXPECT_TRUE(formulaireVisible);
        EXPECT_EQ(b.inactivite(), 1); // 24 does nothing after its first run
    }
    {   // A user still logged in after a disconnection: the same login goes again without asking.
        Banc b;
        b.serviceWeb.nomPlanning.clear();
        b.session.SetUtilisateurConnecte("ADMX");
        b.session.SetEtatClient(ConnexionServeurPrete);
        b.inactivite();
        EXPECT_EQ(b.session.EtatClient(), EnCoursDeLogin);
    }
    {   // Login already handed to the data client: 25 goes on to 27 and the base is asked for.
        Banc b;
        b.session.EnvoyerLogin(b.connexion);
        b.session.SetEtatClient(LoginSaisi);
        b.inactivite();
        EXPECT_EQ(b.session.EtatClient(), EnCoursDeChargementBase);
        EXPECT_EQ(b.session.UtilisateurConnecte(), "ADMX");
        EXPECT_EQ(std::count(b.connexion.appels.begin(), b.connexion.appels.end(), "Loguer ADMX"), 1);
    }
    {   // The login waits for the end of the server-profile list.
        Banc b;
        b.connexion.retenirProfils = true;
        b.session.SetEtatClient(ConnexionServeurPrete);
        b.inactivite();
        EXPECT_EQ(b.session.EtatClient(), ConnexionServeurPrete);
        EXPECT_EQ(b.connexion.appels, (std::vector<std::string>{"DemanderProfilsServeurs"}));
        EXPECT_EQ(b.inactivite(), 1); // asked once
        ASSERT_TRUE(b.connexion.finProfils);
        b.connexion.finProfils();
        b.inactivite();
        EXPECT_EQ(b.session.EtatClient(), EnCoursDeLogin);
        EXPECT_EQ(b.connexion.appels.back(), "Loguer ADMX");
        // A list that ends after the connection dropped changes nothing.
        b.session.SetEtatClient(SuspendreRechercheControleur);
        b.session.SetEtatClient(ConnexionServeurPrete);
        b.inactivite();
        b.session.SetEtatClient(SuspendreRechercheControleur);
        b.connexion.finProfils();
        EXPECT_EQ(b.session.EtatClient(), SuspendreRechercheControleur);
    }
    {   // A message shown by a step: no other step is taken in its loop,
        // the next one runs once it has closed.
        Banc b;
        TypeEtatClient sousLeMessage = 0;
        bool ouvrir = true;
        b.pilote.Fenetres.Attente = [&](bool visible) {
            if (!visible || !ouvrir)
                return;
            ouvrir = false;
            TOLCustomMessage::Ouvert ouvert;
            b.inactivite();
            sousLeMessage = b.session.EtatClient();
        };
        b.session.SetEtatClient(ServeurSelectionne);
        b.inactivite();
        EXPECT_EQ(sousLeMessage, EnCoursDeConnexionAuServeur);
        EXPECT_EQ(b.connexion.appels, (std::vector<std::string>{"ActiverTcp"}));
    }
    {   // A message the user opened holds no step.
        Banc b;
        b.session.SetEtatClient(DeconnecteDuControleur);
        {
            TOLCustomMessage::Ouvert ouvert;
            b.inactivite();
        }
        EXPECT_EQ(b.session.EtatClient(), EnCoursDeConnexionAuServeur);
    }
    {   // Editing, a message shown by a step open: the web service's calls
        // are served, the step of a change waits for the message to close.
        Banc b;
        bool sousLeMessage = false;
        b.serviceWeb.surDemarrer = [&] {
            if (sousLeMessage)
                return;
            sousLeMessage = true;
            TOLCustomMessage::Ouvert ouvert;
            bool done = true;
            b.pilote.TraiterInactivite(done);
            EXPECT_EQ(b.serviceWeb.appels, (std::vector<std::string>{"Demarrer", "Differees"}));
            b.session.SetEtatClient(Logue);
            b.pilote.TraiterInactivite(done);
            EXPECT_EQ(b.session.EtatClient(), Logue);
        };
        b.session.SetEtatClient(BaseChargee);
        b.inactivite();
        EXPECT_TRUE(sousLeMessage);
        // Once the message has closed.
        EXPECT_EQ(b.session.EtatClient(), EnCoursDeChargementBase);
    }
}

// The base read (29): the web service starts, unless the operator stopped
// it on this very planning.
TEST(PiloteEtatClient, LaBaseChargeeLaisseLeServiceCommeLOperateurLaLaisse)
{
    const struct {
        std::int32_t arrete; // the planning whose service the operator stopped
        const char* attendu;
    } cas[] = {{0, "Demarrer"}, {3, "ResterArrete"}, {5, "Demarrer"}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.arrete);
        Banc b;
        b.session.NumeroPlanningCourant = 3;
        b.session.PlanningServiceArrete = c.arrete;
        b.session.SetEtatClient(BaseChargee);
        b.inactivite();
        EXPECT_EQ(b.session.EtatClient(), EnEdition);
        ASSERT_FALSE(b.serviceWeb.appels.empty());
        EXPECT_EQ(b.serviceWeb.appels.front(), c.attendu);
        EXPECT_EQ(std::count(b.serviceWeb.appels.begin(), b.serviceWeb.appels.end(), "Demarrer"),
                  std::string(c.attendu) == "Demarrer" ? 1 : 0);
    }
}

TEST(SessionClient, IdentifiantsHttp)
{
    struct Cas {
        const char* code;
        const char* mdp;
        const char* attendu;
    };
    for (const Cas& c : {Cas{"ADM", "x", "Basic QURNOng="}, Cas{"ADM", "xy", "Basic QURNOnh5"},
                         Cas{"", "", "Basic Og=="}, Cas{"SPR", "\xE9t\xE9", "Basic U1BSOul06Q=="}})
        EXPECT_EQ(ConstruireIdentifiantsHttp(c.code, c.mdp), c.attendu) << c.code << ":" << c.mdp;
}
