// The courses port on the whole road, as processes: the loopback data
// server with its sample seed, the web service connected to it as a
// service, zeep and suds calling every family and one-off operation of
// the port; a course made, typed, placed, moved and given weeks through
// SOAP reaches a second data client as made; refused calls send nothing.
#include "platform/MessageLoop.h"
#include "localisation/Traduction.h"
#include "runtime/SysUtils.h"
#include "tests/shell/RouteSvcW.h"
#include "tests/support/AppelsSoap.h"
#include "tests/support/SondeDonnees.h"
#include "tests/support/TestSupport.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace {

using routesvcw::hexa32;
using routesvcw::paire;
using routesvcw::tableau;

// The JSON line of a fault as the clients' runner writes it.
std::string faute(const std::string& texte) { return routesvcw::fauteTexte(texte); }
// Looks the message up by its key in the translations and fills its placeholders with the
// arguments, so expected faults follow the language in use instead of being typed out here.
std::string texte(const std::string& cle, std::initializer_list<FormatArg> arguments = {})
{
    return Format(TraduireCleTexte(cle), arguments);
}
// Some refusals end with this general message on a line of its own. The line break at its head is
// part of the expected text, so it is appended straight after the specific message.
std::string erreurServeur() { return "\r\n" + TraduireCleTexte("SupSvcWImplementationsErreurServeur"); }

// A result line made alike for both clients: suds writes the service's
// keys, weeks and durations as texts.
std::string normaliser(std::string ligne)
{
    // A quoted number loses its quotes. The search starts after the opening quote and must stop
    // exactly at the closing one: "0.0625" with its quotes has 8 characters, and the first that is
    // neither digit nor dot is at index 7, the last. A word such as "TD" stops the search sooner
    // and stays quoted; the size test leaves an empty quoted text as it is.
    if (ligne.size() > 2 && ligne.front() == '"' && ligne.back() == '"' &&
        ligne.find_first_not_of("0123456789.", 1) == ligne.size() - 1)
        return ligne.substr(1, ligne.size() - 2);
    // An array loses its quotes only when it holds nothing but numbers: ["12", "13"] becomes [12,
    // 13], while ["TD"] is kept because of its letters. An empty array has no quotes and comes
    // back unchanged.
    if (ligne.starts_with("[\"") && ligne.find_first_not_of("[]\", 0123456789.") == std::string::npos)
        std::erase(ligne, '"');
    return ligne;
}

// The elements of an array line.
std::set<std::string> elements(const std::string& ligne)
{
    // Each run of digits becomes one key, stored when the next other character is met: [12, 7]
    // gives 12 and 7, and it is the closing bracket that stores the 7. Order and repeats are lost.
    // The line must hold whole numbers, since a decimal point would cut one in two.
    std::set<std::string> r;
    std::string courant;
    for (char c : ligne) {
        if (c >= '0' && c <= '9')
            courant += c;
        else if (!courant.empty()) {
            r.insert(courant);
            courant.clear();
        }
    }
    return r;
}

// Joins ready-made name and value pairs into the argument list. The separator goes in once the
// text is longer than its opening bracket, so no pairs gives []. The port is fixed to PortCours; a
// call to another port is written out in full, as CreerMatiere is below.
qztest::AppelSoap appel(const std::string& op, std::initializer_list<std::string> paires = {})
{
    std::string a = "[";
    for (const std::string& p : paires)
        a += (a.size() > 1 ? ", " : "") + p;
    return {"PortCours", op, a + "]"};
}

// Adds to the route fixture a batch call, lignes, and a comparison built on it, verifier. The
// answers are normalised on the way, so one expected text can serve both clients.
class CoursRoute : public routesvcw::RouteSvcW {
protected:
    std::vector<std::string> lignes(const std::string& client, const std::vector<qztest::AppelSoap>& appels)
    {
        qztest::SortieAppelsSoap s = qztest::AppelerSoap(client, portHttp, "ABC", "SECRET", appels);
        // These checks are non-fatal because gtest's ASSERT macros cannot be used in a function
        // that returns a value; the test goes on with whatever lines came back.
        EXPECT_EQ(s.Code, 0) << s.Erreurs;
        EXPECT_EQ(s.Lignes.size(), appels.size()) << s.Erreurs;
        std::vector<std::string> r;
        for (const std::string& l : s.Lignes)
            r.push_back(normaliser(l));
        // Callers index the result without looking at its size, so it must have one entry per
        // call; after a short run the missing answers are empty texts.
        r.resize(appels.size());
        return r;
    }
    // Runs the calls and compares each answer with the one expected.
    void verifier(const std::string& client, const std::vector<std::pair<qztest::AppelSoap, std::string>>& cas)
    {
        // The calls go out as one batch in the order listed, so a row may rely on the changes made
        // by the rows above it.
        std::vector<qztest::AppelSoap> a;
        for (const auto& c : cas)
            a.push_back(c.first);
        const std::vector<std::string> r = lignes(client, a);
        for (size_t i = 0; i < cas.size(); ++i)
            EXPECT_EQ(r[i], cas[i].second) << cas[i].first.Operation << " " << cas[i].first.Arguments;
    }
};

} // namespace

// The demo base: Monday to Friday, 20 slots of 30 minutes from 08h00.
TEST_F(CoursRoute, PortCoursParLesDeuxClients)
{
    // A fatal failure inside a called function only leaves that function; this wrapper makes it
    // end the test as well, before anything uses a server that did not start.
    ASSERT_NO_FATAL_FAILURE(demarrerAvecSonde());
    // Reads the server's request count afresh at each call, so that a value kept before some calls
    // can be compared with the one after them.
    const auto requetes = [&] { return serveur->requetes(); };

    // The answer line of an operation that returns nothing, as the changes and deletions below do.
    const std::string z = "null";
    auto K = [](const std::string& c) { return paire("ACours", c); };
    auto T = [](std::initializer_list<std::string> c) { return paire("ATableau", tableau(c)); };
    // Tuesday 08h30 and Thursday 14h00 as places; an hour and a half.
    const std::string mardi = "1.3541666666666667", jeudi = "3.5833333333333335", duree = "0.0625";

    // Both clients play the same scenario on the same server, one after the other. The courses are
    // deleted at the end of each pass but the subject is not, so its label and code carry the
    // client's initial: "Route z", then "Route s".
    for (const std::string client : {"zeep", "suds"}) {
        SCOPED_TRACE(client);
        const std::string x = client.substr(0, 1);
        // suds reads a duration as the text the service wrote.
        const std::string zero = client == "zeep" ? "0.0" : "0";
        // The counts are taken before any course is made: l[1] and l[2] are the base for the
        // checks after the creations, and l[1] must be found again once both courses are deleted.
        const std::vector<std::string> l = lignes(
            client, {{"PortMatieres", "CreerMatiere",
                      "[[\"ALibelle\", \"Route " + x + "\"], [\"ACode\", \"RT-" + x + "\"]]"},
                     appel("NombreCours"), appel("NombreCoursSaufPere"), appel("TousLesCours")});
        const std::string s = l[0];
        // An empty key means that the subject was not answered for; every call below needs it, so
        // the pass stops here.
        ASSERT_FALSE(s.empty());
        const std::vector<std::string> c =
            lignes(client, {appel("CreerCours", {paire("AMatiere", s), paire("ADuree", duree)}),
                            appel("CreerCours", {paire("AMatiere", s), paire("ADuree", duree)}),
                            appel("NombreCours"), appel("NombreCoursSaufPere")});
        const std::string k1 = c[0], k2 = c[1];
        // The rows below also count on k1 being the lower key: sorting k2, k1, k2 by key has to
        // give k1, k2, k2.
        ASSERT_NE(k1, k2);
        // Both counts must grow by two, which also shows that the new courses are not counted as
        // parent courses.
        EXPECT_EQ(std::stoi(c[2]), std::stoi(l[1]) + 2);
        EXPECT_EQ(std::stoi(c[3]), std::stoi(l[2]) + 2);

        // The order of the rows matters, as each reads what the rows above have stored. A place is
        // the day, Monday being 0, plus the time as a fraction of a day: 3 + 14/24 gives 3.5833
        // for Thursday 14h00, and 1.5/24 gives the duration 0.0625. Stored values come back
        // tidied: "TD " as "TD", weeks [3, 3, 5] as [3, 5]. DP, DM, DMS and E2D are not answers
        // but marks for the looser checks in the loop below.
        const std::vector<std::pair<qztest::AppelSoap, std::string>> cas = {
            {appel("CleCoursEstValide", {K(k1)}), "true"},
            {appel("ClesCoursValidesTableauDeCours", {T({k1, "0", k2})}), tableau({k1, k2})},
            {appel("ClesCoursInvalidesTableauDeCours", {T({k1, "0", k2})}), "[0]"},
            {appel("CoursEstUnCoursPere", {K(k1)}), "false"},
            {appel("CoursEstUnCoursFils", {K(k1)}), "false"},
            {appel("CoursEstUnCoursSimple", {K(k1)}), "true"},
            {appel("RestreindreTableauDeCoursAuxCoursPeres", {T({k1, k2})}), "[]"},
            {appel("RestreindreTableauDeCoursAuxCoursFils", {T({k1, k2})}), "[]"},
            {appel("RestreindreTableauDeCoursAuxCoursSimples", {T({k2, k1})}), tableau({k2, k1})},
            {appel("ExtraireTableauDeCours", {T({k1, k2}), paire("ASontExtraits", "false")}), z},
            {appel("ExtraireCours", {K(k2), paire("AEstExtrait", "true")}), z},
            {appel("CoursEstExtrait", {K(k1)}), "false"},
            {appel("RestreindreTableauDeCoursAuxCoursExtraits", {T({k1, k2})}), tableau({k2})},
            {appel("TrierTableauDeCoursParCle", {T({k2, k1, k2})}), tableau({k1, k2, k2})},
            {appel("CoursMatiere", {paire("AMatiere", s)}), tableau({k1, k2})},
            {appel("MatiereCours", {K(k1)}), s},
            {appel("MatieresTableauDeCours", {T({k1, k2})}), tableau({s, s})},
            {appel("DureeCours", {K(k1)}), duree},
            {appel("DureesTableauDeCours", {T({k1, k2})}), tableau({duree, duree})},
            {appel("ModifierTypeCours", {K(k1), paire("AType", "\"TD \"")}), z},
            {appel("TypeCours", {K(k1)}), "\"TD\""},
            {appel("TypesTableauDeCours", {T({k1})}), "[\"TD\"]"},
            {appel("PlaceCours", {K(k1)}), zero},
            {appel("ModifierPlaceCours", {K(k1), paire("APlace", mardi)}), z},
            {appel("PlaceCours", {K(k1)}), mardi},
            {appel("ModifierPlaceCours", {K(k1), paire("APlace", jeudi)}), z},
            {appel("PlacesTableauDeCours", {T({k1, k2})}), tableau({jeudi, zero})},
            {appel("PlacementSeancesCours", {K(k1)}), "\"mcPlaceFixe\""},
            {appel("ModifierPlacementSeancesCours", {K(k2), paire("APlacementSeances", "\"mcPlaceVariable\"")}), z},
            {appel("PlacementsSeancesTableauDeCours", {T({k1, k2})}), "[\"mcPlaceFixe\", \"mcPlaceVariable\"]"},
            {appel("ModifierDomaineCours", {K(k1), paire("ADomaine", "[3, 3, 5]")}), z},
            {appel("DomaineCours", {K(k1)}), "[3, 5]"},
            {appel("ModifierMatiereCours", {K(k2), paire("AMatiere", s)}), z},
            {appel("DomainePotentielCours", {K(k2)}), "DP"},
            {appel("DerniereModificationCours", {K(k1)}), "DM"},
            {appel("DernieresModificationsTableauDeCours", {T({k1})}), "DMS"},
            {appel("SemaineEnDate", {paire("ASemaine", "1")}), "\"2026-09-07\""},
            {appel("DateEnSemaine", {paire("ADate", "{\"date\": \"2026-09-14\"}")}), "2"},
            {appel("TousLesCoursEntre2Dates", {paire("ADate1", "{\"date\": \"2026-09-14\"}"),
                                               paire("ADate2", "{\"date\": \"2026-09-14\"}")}),
             "E2D"},
        };
        std::vector<qztest::AppelSoap> a;
        for (const auto& p : cas)
            a.push_back(p.first);
        const std::vector<std::string> r = lignes(client, a);
        for (size_t i = 0; i < cas.size(); ++i) {
            const std::string& attendu = cas[i].second;
            // Only the start of the list is compared: the ten characters up to the separator after
            // week 3.
            if (attendu == "DP")
                EXPECT_EQ(r[i].substr(0, 10), "[1, 2, 3, ") << r[i];
            else if (attendu == "DM" || attendu == "DMS")
                EXPECT_FALSE(r[i].empty() || r[i].starts_with("{\"fault")) << r[i];
            else if (attendu == "E2D")
                // Unplaced courses, k2 among them; k1 falls on Thursdays of weeks 3 and 5 only.
                EXPECT_TRUE(elements(r[i]).count(k2) == 1 && elements(r[i]).count(k1) == 0) << r[i];
            else
                EXPECT_EQ(r[i], attendu) << cas[i].first.Operation << " " << cas[i].first.Arguments;
        }
        // The last change of each course, and when it was made, read alike.
        const std::vector<std::string> dates = lignes(client, {appel("DateDerniereModificationCours", {K(k1)}),
                                                               appel("DatesDernieresModificationsTableauDeCours",
                                                                     {T({k1})})});
        // For a single course the array form must be the single answer put between brackets.
        EXPECT_EQ("[" + dates[0] + "]", dates[1]);

        if (client == "zeep") {
            // The second data client holds the course as made: Thursday
            // 14h00 (place 72), 3 slots, weeks 3 and 5, of subject "Route z"
            // and of type "TD".
            const auto matieres = sonde.lister(".MAT");
            ASSERT_TRUE(matieres);
            // The subject was given both a label and a code, and either is accepted as the name
            // the record is listed under. Its identifier is needed to recognise the course record,
            // which refers to it.
            const auto matiere = std::find_if(matieres->begin(), matieres->end(),
                                              [](const auto& e) { return e.nom == "Route z" || e.nom == "RT-z"; });
            ASSERT_NE(matiere, matieres->end()) << sonde.journal();
            const auto types = sonde.lister(".TYP");
            ASSERT_TRUE(types);
            const auto td = std::find_if(types->begin(), types->end(), [](const auto& e) { return e.nom == "TD"; });
            ASSERT_NE(td, types->end());
            // Seven bytes with one bit per week, week n being bit n % 8 of byte n / 8: weeks 3 and
            // 5 give 8 + 32 = 40, hexadecimal 28, in the first byte.
            const std::string semaines35 = "28000000000000"; // weeks 3 and 5
            EXPECT_TRUE(sonde.attendreTable(".CRS", [&](const std::vector<qztest::EnregistrementSonde>& t) {
                return std::any_of(t.begin(), t.end(), [&](const auto& e) {
                    // The record is hexadecimal text, so byte n starts at character 2 * n, and
                    // numbers have their low byte first. Thursday 14h00 is 3 * 20 + 12 = 72 slots,
                    // hexadecimal 48, hence "4800" at byte 19; the 3 slots of the duration give
                    // "0300" at byte 21. The subject's and the type's identifiers follow at bytes
                    // 27 and 39. The least size, 86, is the end of the last field, (39 + 4) * 2,
                    // and keeps each substr within the text.
                    const std::string& h = e.reseau;
                    return h.size() >= 86 && h.substr(2 * 2, 14) == semaines35 && h.substr(19 * 2, 4) == "4800" &&
                           h.substr(21 * 2, 4) == "0300" && h.substr(27 * 2, 8) == hexa32(matiere->identifiant) &&
                           h.substr(39 * 2, 8) == hexa32(td->identifiant);
                });
            })) << sonde.journal();

            // Refusals send nothing; nor do unchanged values.
            const int avant = requetes();
            // This message marks the key with $1, which is replaced by hand rather than through
            // Format.
            const std::string invalide0 = StringReplaceAll(texte("SupSvcWCoursUnCoursInvalide"), "$1", "0");
            // The values sit just outside the rules: a duration of 10 minutes against slots of 30,
            // a place on Saturday 09h00, week 53 of 52. Eight hours are 16 slots, but the course
            // ends at 15h30, 15 slots after the day begins. One wrong key refuses a whole list, so
            // k1 survives the deletion asked with "0". Weeks [5, 3] equal the stored [3, 5] and
            // are accepted without a request, whereas giving k1 its present mcPlaceFixe again is
            // refused.
            verifier(client,
                     {
                         {appel("CreerCours", {paire("AMatiere", s), paire("ADuree", "0.006944444444444444")}),
                          faute(texte("SupSvcWCoursDureeIncorrecte_SS", {"00:30:00", "10:00:00"}))},
                         {appel("SupprimerTableauDeCours", {T({k1, "0"})}), faute(invalide0)},
                         {appel("ModifierPlaceCours", {K(k1), paire("APlace", "5.375")}),
                          faute(texte("SupSvcWCoursMauvaisePlace"))},
                         {appel("ModifierPlaceCours", {K(k1), paire("APlace", jeudi)}), z},
                         {appel("ModifierDomaineCours", {K(k1), paire("ADomaine", "[53]")}),
                          faute(texte("SupSvcWCoursSemaineHorsLimites_D", {52}))},
                         {appel("ModifierDomaineCours", {K(k1), paire("ADomaine", "[5, 3]")}), z},
                         {appel("ModifierDomainePotentielCours", {K(k1), paire("ADomaine", "[1]")}),
                          faute(texte("SupSvcWCoursEchecModificationDomainePotentiel_D", {std::stoi(k1)}) + "\r\n" +
                                texte("SupSvcWCoursEchecModificationDomainePotentielCoursNonMobile") + erreurServeur())},
                         {appel("ModifierTypeCours", {K(k1), paire("AType", "\"   \"")}),
                          faute(texte("SupSvcWModulesCursusEchecTypeVide") + erreurServeur())},
                         {appel("ModifierPlacementSeancesCours",
                                {K(k1), paire("APlacementSeances", "\"mcPlaceFixe\"")}),
                          faute(texte("SupSvcWCoursEchecModificationPlacementSeances_D", {std::stoi(k1)}) + erreurServeur())},
                         // Eight hours keeping its end: more than the places before Thursday 14h00 allow.
                         {appel("ModifierDureeCours", {K(k1), paire("ADuree", "0.3333333333333333")}),
                          faute(texte("SupSvcWCoursEchecModificationDuree_D", {std::stoi(k1)}) + erreurServeur())},
                         {appel("SemaineEnDate", {paire("ASemaine", "53")}),
                          faute(texte("SupSvcWCoursSemaineHorsLimites_D", {52}))},
                         {appel("MatieresTableauDeCours", {T({k1, "0"})}), faute(invalide0)},
                     });
            // The count has to be the same after the refusals and after the two accepted calls
            // that change nothing.
            EXPECT_EQ(requetes(), avant) << serveur->sortie.substr(serveur->sortie.size() - 2000);
        }

        // Deletions: repeated keys count once.
        verifier(client, {{appel("SupprimerTableauDeCours", {T({k2, k2})}), z},
                          {appel("SupprimerCours", {K(k1)}), z},
                          {appel("ClesCoursValidesTableauDeCours", {T({k1, k2})}), "[]"},
                          {appel("NombreCours"), l[1]}});
    }
    // Neither the password nor the Basic credentials reach a log.
    for (const std::string* journal : {&svc->sortie, &serveur->sortie})
        for (const char* secret : {"SECRET", "QUJDOlNFQ1JFVA"})
            EXPECT_EQ(journal->find(secret), std::string::npos) << secret;
}
