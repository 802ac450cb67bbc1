/*
 * Checks how messages, questions, waiting windows and progress reports reach the user interface
 * service in force. A recording service from the test support takes the place of the default one
 * for as long as it exists; without it, calls are answered at once and written to the log. The
 * tests compare what was recorded or logged with the expected list, in order and in full, so a
 * call too many fails as surely as a missing one. The log output and the installed service are
 * global, which is why both are set up by local objects that put them back at the end of their
 * scope.
 */
#include "runtime/InterfaceUtilisateur.h"

#include "runtime/ApplicationOstral.h"
#include "runtime/Journal.h"
#include "tests/support/InterfaceEssai.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// Collects the log lines while it exists. The output function holds the address of this object, so
// it must stay where it was built, and the destructor removes that function before the list is
// destroyed.
struct JournalCapture {
    std::vector<std::pair<NiveauJournal, std::string>> lignes;
    JournalCapture()
    {
        DefinirSortieJournal([this](NiveauJournal n, const std::string& t) { lignes.emplace_back(n, t); });
        // Without this the lines of level Detail, which several tests expect, would be missing.
        DefinirJournalDetaille(true);
    }
    ~JournalCapture()
    {
        DefinirSortieJournal({});
        DefinirJournalDetaille(false);
    }
};

} // namespace

// Without an installed service every kind of call is logged and answered
// at once, so nothing waits for a user nobody sees.
TEST(InterfaceUtilisateur, SansServiceToutEstJournaliseEtReponduAussitot)
{
    JournalCapture j;
    // The answer follows the buttons offered: Yes where there is one, otherwise Ok, and not
    // Cancel. The log level follows the kind of message.
    const struct {
        TypeGenreMessage genre;
        TypeBoutonsMessage boutons;
        int reponse;
        NiveauJournal niveau;
    } messages[] = {
        {GMStandard, MDBOk, mrOk, NiveauJournal::Avertissement},
        {GMConfirmation, MDBYes | MDBNo, mrYes, NiveauJournal::Information},
        {GMInformation, MDBOk | MDBCancel, mrOk, NiveauJournal::Information},
        {GMAlerte, MDBYes, mrYes, NiveauJournal::Avertissement},
        {GMAide, MDBYes | MDBNo | MDBCancel, mrYes, NiveauJournal::Detail},
    };
    for (const auto& m : messages) {
        j.lignes.clear();
        EXPECT_EQ(AfficherMessage(true, "Ligne 1\\crlf\\Ligne 2\r\nfin", "Titre", m.genre, m.boutons), m.reponse);
        ASSERT_EQ(j.lignes.size(), 1u);
        EXPECT_EQ(j.lignes[0].first, m.niveau);
        EXPECT_EQ(j.lignes[0].second, "Titre : Ligne 1 Ligne 2  fin");
    }

    j.lignes.clear();
    AfficherMessageAvecDelai("Serveur absent", "", 5000, GMInformation, MDBOk);
    // A question gets the answer its caller gives when nobody can answer.
    EXPECT_EQ(PoserQuestion("Continuer ?", "Lecture", MDBYes | MDBNo, mrNo), mrNo);
    EXPECT_EQ(PoserQuestion("Continuer ?", "Lecture", MDBYes | MDBNo, mrYes), mrYes);
    int appels = 0;
    ExecuterAvecPatience("Chargement", [&] { ++appels; });
    EXPECT_EQ(appels, 1);
    // The exception of the work reaches the caller, and the text is logged all the same:
    // "Chargement" is expected twice below.
    EXPECT_THROW(ExecuterAvecPatience("Chargement", [] { throw std::runtime_error("x"); }), std::runtime_error);
    DebuterProgression("Lecture");
    // The position is brought back into the range from 0 to the maximum: 12 of 10 is logged as
    // 10/10, and -3 as 0/10.
    AvancerProgression("Lecture", 12, 10, true);
    AvancerProgression("", -3, 10, false);
    // The end of a progression leaves no line, so the expected list stops at "0/10".
    TerminerProgression();
    const std::vector<std::pair<NiveauJournal, std::string>> attendu = {
        {NiveauJournal::Information, "Serveur absent"},
        {NiveauJournal::Avertissement, "Lecture : Continuer ?"},
        {NiveauJournal::Avertissement, "Lecture : Continuer ?"},
        {NiveauJournal::Detail, "Chargement"},
        {NiveauJournal::Detail, "Chargement"},
        {NiveauJournal::Detail, "Lecture"},
        {NiveauJournal::Detail, "Lecture 10/10"},
        {NiveauJournal::Detail, "0/10"},
    };
    EXPECT_EQ(j.lignes, attendu);

    // No window is ever open.
    EXPECT_FALSE(SaisieEnCours());
    EXPECT_FALSE(TerminerSaisie(true));
    EXPECT_FALSE(FermerAutresFenetres(nullptr));
}

// Every entry point reaches the installed service, each with its kind and
// arguments; removing it puts the headless service back.
TEST(InterfaceUtilisateur, LesAppelsVontAuServiceInstalle)
{
    JournalCapture j;
    {
        // Installed from here to the closing brace; the calls after that brace find the headless
        // service again.
        qztest::InterfaceEssai ui;
        ui.reponse = mrNo;
        ui.saisieOuverte = true;
        ui.fenetreOuverte = true;
        EXPECT_EQ(AfficherMessage(true, "M", "T", GMConfirmation, MDBYes | MDBNo), mrNo);
        AfficherMessageAvecDelai("D", "T", 10000, GMInformation, MDBOk);
        // The service's own answer wins over the default mrYes, which is merely passed on to it
        // and is recorded as the value of the call.
        EXPECT_EQ(PoserQuestion("Q", "T", MDBYes | MDBNo, mrYes), mrNo);
        ExecuterAvecPatience("P", [] {});
        DebuterProgression("Debut");
        // 7 of 5 is already cut to 5 before it reaches the service.
        AvancerProgression("A", 7, 5, true);
        TerminerProgression();
        // Asking whether an entry is open is not among the recorded calls, so the table below has
        // no row for it.
        EXPECT_TRUE(SaisieEnCours());
        EXPECT_TRUE(TerminerSaisie(true));
        ui.saisieOuverte = false;
        EXPECT_FALSE(TerminerSaisie(true)); // nothing to end: the service is not asked
        EXPECT_TRUE(FermerAutresFenetres(nullptr));
        // The first call closed the window that was open, so the second has nothing left to close.
        // Unlike TerminerSaisie, it is passed to the service even then.
        EXPECT_FALSE(FermerAutresFenetres(nullptr));

        const struct {
            const char* genre;
            const char* texte;
            int valeur;
        } attendus[] = {
            {"message", "M", 0}, {"delai", "D", 10000}, {"question", "Q", mrYes}, {"patience", "P", 0},
            {"debut", "Debut", 0}, {"avance", "A", 5}, {"fin", "", 0}, {"terminer", "", 1},
            {"fermer", "", 0}, {"fermer", "", 0},
        };
        // Stops the test here if the counts differ, since the loop below uses one index for both
        // lists.
        ASSERT_EQ(ui.appels.size(), std::size(attendus));
        for (std::size_t i = 0; i < ui.appels.size(); ++i) {
            EXPECT_EQ(ui.appels[i].genre, attendus[i].genre) << i;
            EXPECT_EQ(ui.appels[i].texte, attendus[i].texte) << i;
            EXPECT_EQ(ui.appels[i].valeur, attendus[i].valeur) << i;
        }
        EXPECT_EQ(ui.appels[0].boutons, MDBYes | MDBNo);
        EXPECT_EQ(ui.appels[0].genreMessage, GMConfirmation);
        EXPECT_EQ(ui.appels[5].maximum, 5);
        // With a service installed nothing is written to the log as well.
        EXPECT_TRUE(j.lignes.empty());
    }
    EXPECT_EQ(AfficherMessage(true, "M", "", GMStandard, MDBOk), mrOk);
    EXPECT_EQ(j.lignes.size(), 1u);
}

// The application object's plain message goes to the service as well.
TEST(InterfaceUtilisateur, MessageDeLApplication)
{
    // Installed before the application object is built, so that its messages are caught from the
    // start.
    qztest::InterfaceEssai ui;
    TInstanceApplicationOstral::DefinirLigneCommande({});
    TApplicationOstral a;
    // The first argument does not reach the service: the title recorded below is empty.
    a.AfficherMessage("ignore", "Texte");
    // The waiting text arrives as an ordinary message, which is why two of them are expected.
    a.AfficherAttente("ignore", "Attente");
    ASSERT_EQ(ui.de("message").size(), 2u);
    EXPECT_EQ(ui.de("message")[0].texte, "Texte");
    EXPECT_EQ(ui.de("message")[0].titre, "");
    EXPECT_EQ(ui.de("message")[0].boutons, MDBOk);
    EXPECT_EQ(ui.de("message")[1].texte, "Attente");
}

// The run-with-waiting entry points other than ExecuterAvecPatience go, by
// default, through the service's ExecuterAvecPatience with their text:
// each runs its work (with its parameter, or as many times as asked) within
// that one call, and passes its exception on.
TEST(InterfaceUtilisateur, LesAutresTravauxSousFenetreDAttentePassentParExecuterAvecPatience)
{
    struct Cas {
        const char* texte;
        std::function<void(IInterfaceUtilisateur&, const TMethodePatience&)> lancer;
        int executions;
    };
    // Declared before the table because two of its functions keep a reference to it.
    std::vector<int> parametres;
    const Cas cas[] = {
        {"procedure", [](IInterfaceUtilisateur& s, const TMethodePatience& t) { s.ExecuterProcedureAvecPatience("procedure", t); }, 1},
        {"2", [](IInterfaceUtilisateur& s, const TMethodePatience& t) { s.ExecuterAvecPatience2("2", t); }, 1},
        {"methode", [](IInterfaceUtilisateur& s, const TMethodePatience& t) { s.ExecuterMethodeAvecPatience("methode", t); }, 1},
        {"procedure 7",
         [&](IInterfaceUtilisateur& s, const TMethodePatience& t) {
             // The parameter is noted before the work is run, so it is also recorded when the work
             // throws.
             s.ExecuterProcedureParametreAvecPatience("procedure 7", [&](int p) { parametres.push_back(p), t(); }, 7);
         },
         1},
        {"methode 9",
         [&](IInterfaceUtilisateur& s, const TMethodePatience& t) {
             s.ExecuterMethodeParametreAvecPatience("methode 9", 9, [&](int p) { parametres.push_back(p), t(); });
         },
         1},
        {"repeter", [](IInterfaceUtilisateur& s, const TMethodePatience& t) { s.RepeterProcedureAvecPatience("repeter", t, 12); }, 12},
        {"repeter methode", [](IInterfaceUtilisateur& s, const TMethodePatience& t) { s.RepeterMethodeAvecPatience("repeter methode", 3, t); }, 3},
        {"aucune fois", [](IInterfaceUtilisateur& s, const TMethodePatience& t) { s.RepeterProcedureAvecPatience("aucune fois", t, 0); }, 0},
        {"progression", [](IInterfaceUtilisateur& s, const TMethodePatience& t) { s.ExecuterAvecProgression("progression", t, true, true); }, 1},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.texte);
        // A new service for each row, so that the recorded calls start from none.
        qztest::InterfaceEssai ui;
        int executions = 0;
        c.lancer(ui, [&] { ++executions; });
        EXPECT_EQ(executions, c.executions);
        // One call even for the 12 repetitions: the loop runs inside the waiting window, which is
        // not reopened for each pass. This is checked before the throwing run below, which calls
        // the service once more.
        ASSERT_EQ(ui.appels.size(), 1u);
        EXPECT_EQ(ui.appels[0].genre, "patience");
        EXPECT_EQ(ui.appels[0].texte, c.texte);
        // When the work does not run there is no exception to pass on, so that row skips the
        // check.
        if (c.executions > 0) {
            EXPECT_THROW(c.lancer(ui, [] { throw std::runtime_error("x"); }), std::runtime_error);
        }
    }
    // Each of the two rows with a parameter ran twice, once counting and once throwing.
    EXPECT_EQ(parametres, (std::vector<int>{7, 7, 9, 9}));

    // Headless, the work runs and its text is logged.
    JournalCapture j;
    int executions = 0;
    // The service of the last row is gone with the loop, so this is the headless one. Four passes
    // leave a single line in the log.
    InterfaceUtilisateur().RepeterProcedureAvecPatience("Lignes", [&] { ++executions; }, 4);
    EXPECT_EQ(executions, 4);
    EXPECT_EQ(j.lignes, (std::vector<std::pair<NiveauJournal, std::string>>{{NiveauJournal::Detail, "Lignes"}}));
}
