// A course made through SOAP on the whole road (zeep, the program in
// client mode on the demo base): created on a new subject, placed, given
// weeks, given a teacher and a room through their ports, then moved; a
// second data client holds the course and its two resource relations
// exactly as made.
#include "tests/shell/RouteSvcW.h"
#include "tests/support/SondeDonnees.h"

#include <algorithm>

namespace {

using namespace routesvcw;

// Returns the identifier of the first record with exactly this name, or 0 when there is none, so
// callers can test the result as a condition.
std::int32_t identifiantDe(const std::vector<qztest::EnregistrementSonde>& t, const std::string& nom)
{
    const auto e = std::find_if(t.begin(), t.end(), [&](const auto& r) { return r.nom == nom; });
    return e == t.end() ? 0 : e->identifiant;
}

class CoursRoute2 : public RouteSvcW {};

} // namespace

TEST_F(CoursRoute2, UnCoursFaitParSoapArriveTelQuelChezUnAutreClient)
{
    ASSERT_NO_FATAL_FAILURE(demarrerAvecSonde());

    const std::string client = "zeep";
    // The replies come back in the order of the calls, hence d[0] for the subject, d[1] for the
    // teacher and d[2] for the room.
    const std::vector<std::string> d = lignesAppels(
        client, portHttp,
        {{"PortMatieres", "CreerMatiere", tableau({paire("ALibelle", texte("Chant")), paire("ACode", texte("CHANT"))})},
         appel("PortEnseignants", "AccederEnseignantParNomPrenomEtCode",
               {paire("ANom", texte("DURAND")), paire("APrenom", texte("Claire")), paire("ACode", texte("DUR"))}),
         appel("PortSalles", "AccederSalleParNomEtCode", {paire("ANom", texte("Gymnase")), paire("ACode", texte("GYM"))})});
    const std::string matiere = d[0], dur = d[1], gym = d[2];
    // These replies are pasted unchanged into the arguments of later calls, so one holding
    // anything but digits stops the test here.
    for (const std::string& k : {matiere, dur, gym})
        ASSERT_EQ(k.find_first_not_of("0123456789"), std::string::npos) << k;
    // The duration is a fraction of a day: 0.0625 x 24 h = 1 h 30, which the second client later
    // sees as 3 slots.
    const std::string k =
        lignesAppels(client, portHttp,
                     {appel("PortCours", "CreerCours", {paire("AMatiere", matiere), paire("ADuree", "0.0625")})})[0];
    ASSERT_EQ(k.find_first_not_of("0123456789"), std::string::npos) << k;

    // Tuesday 08h30, then Thursday 14h00 (place 72).
    const std::string mardi = "1.3541666666666667", jeudi = "3.5833333333333335", z = "null";
    // A place is a day number plus a fraction of the day: 1 + 8.5/24 = 1.35416 for Tuesday 08h30,
    // 3 + 14/24 = 3.58333 for Thursday 14h00.
    const std::string C = paire("ACours", k), semaines = paire("ADomaine", "[1, 2, 3]");
    // Each call is paired with the reply expected for it, "null" for those that only modify. The
    // order matters: the teacher and the room join while the course is on Tuesday, so the reads
    // after the move also show that both relations and their weeks survived it.
    const std::vector<std::pair<qztest::AppelSoap, std::string>> cas = {
        {appel("PortCours", "ModifierPlaceCours", {C, paire("APlace", mardi)}), z},
        {appel("PortCours", "ModifierDomaineCours", {C, semaines}), z},
        {appel("PortCours", "DomaineCours", {C}), "[1, 2, 3]"},
        {appel("PortEnseignants", "ModifierDomaineEnseignantDansLeCours", {paire("AEnseignant", dur), C, semaines}),
         z},
        {appel("PortSalles", "ModifierDomaineSalleDansLeCours",
               {paire("ASalle", gym), paire("ARang", "1"), C, semaines}),
         z},
        {appel("PortCours", "ModifierPlaceCours", {C, paire("APlace", jeudi)}), z},
        {appel("PortCours", "PlaceCours", {C}), jeudi},
        {appel("PortEnseignants", "EnseignantsCours", {C}), tableau({dur})},
        {appel("PortSalles", "SallesCours", {C}), tableau({gym})},
        {appel("PortEnseignants", "DomaineEnseignantDansLeCours", {paire("AEnseignant", dur), C}), "[1, 2, 3]"},
        {appel("PortSalles", "DomaineSalleDansLeCours", {paire("ASalle", gym), paire("ARang", "1"), C}),
         "[1, 2, 3]"},
    };
    std::vector<qztest::AppelSoap> appels;
    for (const auto& c : cas)
        appels.push_back(c.first);
    const std::vector<std::string> r = lignesAppels(client, portHttp, appels);
    for (size_t i = 0; i < cas.size(); ++i)
        EXPECT_EQ(r[i], cas[i].second) << cas[i].first.Operation;

    // The second data client: the course of the subject "Chant" on Thursday
    // 14h00, 3 slots, weeks 1 to 3; DURAND and the gymnasium in it over
    // those weeks, and no one else.
    const auto matieres = sonde.lister(".MAT");
    const auto ressources = sonde.lister(".RES");
    ASSERT_TRUE(matieres && ressources) << sonde.journal();
    // The subject is looked up by its label, then by its code if the label gives 0. Records are
    // found again by name here, not by the keys SOAP returned.
    const std::int32_t idMatiere = identifiantDe(*matieres, "Chant") ? identifiantDe(*matieres, "Chant")
                                                                      : identifiantDe(*matieres, "CHANT");
    const std::int32_t idDurand = identifiantDe(*ressources, "DURAND"), idGym = identifiantDe(*ressources, "Gymnase");
    ASSERT_TRUE(idMatiere && idDurand && idGym) << sonde.journal();
    // Seven bytes in hexadecimal, one bit per week: 0x0E is binary 1110, so bits 1, 2 and 3 are
    // set.
    const std::string semaines123 = "0E000000000000";
    std::int32_t idCours = 0;
    EXPECT_TRUE(sonde.attendreTable(".CRS", [&](const std::vector<qztest::EnregistrementSonde>& t) {
        for (const auto& e : t) {
            const std::string& h = e.reseau;
            // The record is hexadecimal text, two characters per byte, so byte offsets are
            // doubled: the subject is at byte 27 and the weeks at byte 2. The size test comes
            // first because substr throws when it starts past the end.
            if (h.size() >= 86 && h.substr(27 * 2, 8) == hexa32(idMatiere) && h.substr(2 * 2, 14) == semaines123 &&
                h.substr(19 * 2, 4) == "4800" && h.substr(21 * 2, 4) == "0300") {
                idCours = e.identifiant;
                return true;
            }
        }
        return false;
    })) << sonde.journal();
    // The relations below are filtered by this identifier, so the test cannot go on without it.
    ASSERT_NE(idCours, 0);
    // Keeps the relations whose bytes 4 to 7 name the course, each reduced to its resource (bytes
    // 0 to 3) and its weeks (bytes 8 to 14).
    EXPECT_TRUE(sonde.attendreTable(".RLC", [&](const std::vector<qztest::EnregistrementSonde>& t) {
        std::vector<std::string> duCours;
        for (const auto& e : t)
            if (e.reseau.size() >= 32 && e.reseau.substr(8, 8) == hexa32(idCours))
                duCours.push_back(e.reseau.substr(0, 8) + " " + e.reseau.substr(16, 14));
        // Both lists are sorted because the relations may arrive in either order. Comparing whole
        // lists makes a third relation or a duplicate fail as surely as a missing one.
        std::sort(duCours.begin(), duCours.end());
        std::vector<std::string> attendu = {hexa32(idDurand) + " " + semaines123, hexa32(idGym) + " " + semaines123};
        std::sort(attendu.begin(), attendu.end());
        return duCours == attendu;
    })) << sonde.journal();
}
