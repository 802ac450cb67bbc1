#include "runtime/Resultat.h"
#include "ui/AffichageResultat.h"
#include "ui/Dialogue.h"
#include "ui/Fenetres.h"
#include "ui/Journal.h"
#include "ui/Patience.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>
#include <vector>

namespace {

struct JournalCapture {
    std::vector<std::pair<NiveauJournal, std::string>> lignes;
    JournalCapture()
    {
        DefinirSortieJournal([this](NiveauJournal n, const std::string& t) { lignes.emplace_back(n, t); });
        DefinirJournalDetaille(true);
    }
    ~JournalCapture()
    {
        DefinirSortieJournal({});
        DefinirJournalDetaille(false);
    }
};

struct ResultatEssai : TResultat {
    ResultatEssai(std::string t, bool erreur = false) : texte(std::move(t)), erreur(erreur) {}
    std::string GetTexte() override { return texte; }
    bool EstErreur() override { return erreur; }
    std::string texte;
    bool erreur;
};

} // namespace

TEST(ServicesUI, SansAffichageUnMessageEstJournaliseEtReponduAussitot)
{
    JournalCapture j;
    ProcAfficherMessage = nullptr;
    ProcAfficherMessageAvecDelai = nullptr;
    struct Cas {
        TypeBoutonsMessage boutons;
        int reponse;
    };
    for (const Cas& c : {Cas{MDBOk, mrOk}, Cas{MDBYes | MDBNo, mrYes}, Cas{MDBOk | MDBCancel, mrOk}, Cas{MDBYes, mrYes}})
        EXPECT_EQ(AfficherMessage(true, "Texte", "Titre", GMConfirmation, c.boutons), c.reponse);
    AfficherMessageAvecDelai("Ligne 1\\crlf\\Ligne 2", "Serveur", 10000, GMInformation, MDBOk);
    ASSERT_EQ(j.lignes.size(), 5u);
    EXPECT_EQ(j.lignes.back().second, "Serveur : Ligne 1 Ligne 2");
    EXPECT_EQ(j.lignes.back().first, NiveauJournal::Information);
    EXPECT_FALSE(TOLCustomMessage::MessageOuvert());
    {
        TOLCustomMessage::Ouvert ouvert;
        EXPECT_TRUE(TOLCustomMessage::MessageOuvert());
    }
    EXPECT_FALSE(TOLCustomMessage::MessageOuvert());
}

TEST(ServicesUI, SansFenetreRienNEstOuvert)
{
    EXPECT_FALSE(SaisieEnCours());
    EXPECT_FALSE(TerminerSaisie(true));
    EXPECT_FALSE(FermerAutresFenetres(nullptr));
    // Progress without a display does nothing.
    DebuterProgression("x");
    AvancerProgression("x", 5, 10, true);
    TerminerProgression();
}

TEST(ServicesUI, ExecuterAvecPatienceLaisseSortirLException)
{
    JournalCapture j;
    ProcExecuterAvecPatience = nullptr;
    int appels = 0;
    ExecuterAvecPatience("Chargement", [&] { ++appels; });
    EXPECT_EQ(appels, 1);
    EXPECT_THROW(ExecuterAvecPatience("Chargement", [] { throw std::runtime_error("x"); }), std::runtime_error);
}

TEST(ServicesUI, TexteResultatAvecDescendants)
{
    std::unique_ptr<ResultatEssai> a(new ResultatEssai("A"));
    auto* b = new ResultatEssai("B");
    b->AjouterResultat(new ResultatEssai("C"));
    a->AjouterResultat(b);
    a->AjouterResultat(new ResultatEssai("D"));
    EXPECT_EQ(TexteResultat(a.get()), "A\r\n\r\nD\xE9tail :\r\n\r\nB\r\nC\r\nD");
    std::unique_ptr<ResultatEssai> seul(new ResultatEssai("Seul"));
    EXPECT_EQ(TexteResultat(seul.get()), "Seul");
}

TEST(ServicesUI, AfficherResultatGenreParErreur)
{
    static TypeGenreMessage genre = 0xFF;
    ProcAfficherMessage = [](bool, const std::string&, const std::string&, TypeGenreMessage g, TypeBoutonsMessage b,
                             QWidget*, int, int, int, bool) {
        genre = g;
        return b == MDBOk ? 1 : 0;
    };
    std::unique_ptr<ResultatEssai> erreur(new ResultatEssai("E", true));
    EXPECT_EQ(AfficherResultat(erreur.get(), "T", false), 1);
    EXPECT_EQ(genre, GMStandard);
    std::unique_ptr<ResultatEssai> simple(new ResultatEssai("S"));
    AfficherResultat(simple.get(), "T", false);
    EXPECT_EQ(genre, GMInformation);
    ProcAfficherMessage = nullptr;
}
