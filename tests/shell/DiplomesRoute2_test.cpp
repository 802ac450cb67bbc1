// A grouping and a diploma created and changed through SOAP (zeep) on the
// demo base reach a second data client with the records the data server
// makes with them: the diploma's label, unnamed partition and marker, the
// grouping's marker, the grouping holding the diploma, the diploma in the
// courses of a grouping of the base and in a course by its weeks.
#include "tests/shell/RouteSvcW.h"
#include "tests/support/SondeDonnees.h"

#include <algorithm>

namespace {

using namespace routesvcw;

const char* const PD = "PortDiplomes";
const char* const PR = "PortRegroupements";

std::string D(const std::string& k) { return paire("ADiplome", k); }
std::string R(const std::string& k) { return paire("ARegroupement", k); }
std::string C(const std::string& k) { return paire("ACours", k); }

class DiplomesRoute2 : public RouteSvcW {};

} // namespace

TEST_F(DiplomesRoute2, UnDiplomeEtUnRegroupementCreesParSoapAvecLeursDependances)
{
    ASSERT_NO_FATAL_FAILURE(demarrerAvecSonde());

    // The demo's grouping "Secondes" and one of its courses.
    const std::vector<std::string> l0 = lignesAppels(
        "zeep", portHttp,
        {appel(PR, "AccederRegroupementParNomEtCode", {paire("ANom", texte("Secondes")), paire("ACode", texte("SEC"))}),
         appel(PR, "CreerRegroupement", {paire("ANom", texte("Groupe R2")), paire("ACode", texte("GR2"))}),
         appel(PD, "CreerDiplome", {paire("ANom", texte("Diplome R2")), paire("ACode", texte("DR2"))})});
    const std::string sec = l0[0], g = l0[1], d = l0[2];
    for (const std::string& k : {sec, g, d})
        ASSERT_EQ(k.find_first_not_of("0123456789"), std::string::npos) << k;
    const std::vector<std::string> l1 = lignesAppels("zeep", portHttp, {appel(PR, "CoursRegroupement", {R(sec)})});
    ASSERT_TRUE(l1[0].size() > 2) << l1[0];
    const std::string cours = premier(l1[0]);
    const std::vector<std::string> l2 =
        lignesAppels("zeep", portHttp, {appel(PR, "DomaineRegroupementDansLeCours", {R(sec), C(cours)})});
    ASSERT_TRUE(l2[0].size() > 2) << l2[0];
    const std::string semaine = "[" + premier(l2[0]) + "]";

    const std::string z = "null";
    verifier("zeep", portHttp,
             {
                 // Each new resource is extracted by its creation.
                 {appel(PD, "DiplomeEstExtrait", {D(d)}), "true"},
                 {appel(PR, "RegroupementEstExtrait", {R(g)}), "true"},
                 {appel(PD, "ModifierNomDiplome", {D(d), paire("ANom", texte("Diplome R2b"))}), z},
                 {appel(PR, "ModifierNomRegroupement", {R(g), paire("ANom", texte("Groupe R2b"))}), z},
                 {appel(PD, "AjouterDiplomeAuRegroupement", {D(d), R(g)}), z},
                 {appel(PD, "DiplomesRegroupement", {R(g)}), tableau({d})},
                 // A grouping of the base: the diploma joins its courses.
                 {appel(PD, "AjouterDiplomeAuRegroupement", {D(d), R(sec)}), z},
                 {appel(PD, "RegroupementsDiplome", {D(d)}), tableau(std::stoi(sec) < std::stoi(g)
                                                                         ? std::vector<std::string>{sec, g}
                                                                         : std::vector<std::string>{g, sec})},
                 {appel(PD, "EnleverDiplomeDuRegroupement", {D(d), R(sec)}), z},
             });
    const std::vector<std::string> c = lignesAppels("zeep", portHttp, {appel(PD, "CoursDiplome", {D(d)})});
    EXPECT_NE(c[0].find(cours), std::string::npos) << c[0];
    verifier("zeep", portHttp, {
                           {appel(PD, "ModifierDomaineDiplomeDansLeCours", {D(d), C(cours), paire("ADomaine", "[]")}), z},
                           {appel(PD, "DomaineDiplomeDansLeCours", {D(d), C(cours)}), "[]"},
                           {appel(PD, "ModifierDomaineDiplomeDansLeCours",
                                  {D(d), C(cours), paire("ADomaine", semaine)}),
                            z},
                           {appel(PD, "DomaineDiplomeDansLeCours", {D(d), C(cours)}), semaine},
                       });

    // The second data client: both records as changed, the diploma's label,
    // unnamed partition and marker, the grouping's marker, the grouping
    // holding the diploma, the diploma in the course.
    const auto enDiplome = sonde.attendreEnregistrement(".RES", "Diplome R2b");
    const auto enGroupe = sonde.attendreEnregistrement(".RES", "Groupe R2b");
    ASSERT_TRUE(enDiplome && enGroupe) << sonde.journal();
    const std::string hd = hexa32(enDiplome->identifiant), hg = hexa32(enGroupe->identifiant);
    auto tient = [&](const std::string& table, const std::function<bool(const std::string&)>& test) {
        return sonde.attendreTable(table, [&](const std::vector<qztest::EnregistrementSonde>& t) {
            return std::any_of(t.begin(), t.end(), [&](const auto& e) { return test(e.reseau); });
        });
    };
    auto commence = [](const std::string& debut) {
        return [debut](const std::string& r) { return r.rfind(debut, 0) == 0; };
    };
    EXPECT_TRUE(tient(".LCL", commence(hd))) << sonde.journal();
    EXPECT_TRUE(tient(".RLR", commence(hd + hd))) << sonde.journal();
    EXPECT_TRUE(tient(".RLR", commence(hg + hg))) << sonde.journal();
    EXPECT_TRUE(tient(".RLR", commence(hg + hd))) << sonde.journal();
    EXPECT_TRUE(tient(".PRT", [&](const std::string& r) { return r.substr(0, 2) == "00" && r.substr(72, 8) == hd; }))
        << sonde.journal();
    // The diploma's relation with the course (keys are record numbers):
    // over the one week given.
    std::vector<std::uint8_t> sept(7, 0);
    const int n = std::stoi(premier(semaine));
    sept[static_cast<std::size_t>(n / 8)] = static_cast<std::uint8_t>(1u << (n % 8));
    const std::string semaines = qztest::hexaMajuscules(sept);
    EXPECT_TRUE(tient(".RLC", [&](const std::string& r) { return r.rfind(hd, 0) == 0 && r.substr(16, 14) == semaines; }))
        << sonde.journal();

    // Refusals send nothing.
    const int avant = serveur->requetes();
    verifier("zeep", portHttp, {
                           {appel(PD, "AjouterDiplomeAuRegroupement", {D(d), R(d)}),
                            StringReplaceAll(faute("SupSvcWRegroupementsUnRegroupementInvalide"), "$1", d)},
                           {appel(PD, "AjouterDiplomeAuRegroupement", {D(d), R(g)}), z},
                       });
    EXPECT_EQ(serveur->requetes(), avant) << serveur->sortie.substr(serveur->sortie.size() - 2000);

    // Deleted: its records go from the second client.
    verifier("zeep", portHttp, {{appel(PD, "SupprimerDiplome", {D(d)}), z}});
    EXPECT_TRUE(sonde.attendreAbsence(".RES", "Diplome R2b")) << sonde.journal();
    auto sans = [&](const std::string& table, const std::function<bool(const std::string&)>& test) {
        return sonde.attendreTable(table, [&](const std::vector<qztest::EnregistrementSonde>& t) {
            return std::none_of(t.begin(), t.end(), [&](const auto& e) { return test(e.reseau); });
        });
    };
    EXPECT_TRUE(sans(".RLR", [&](const std::string& r) { return r.substr(0, 8) == hd || r.substr(8, 8) == hd; }))
        << sonde.journal();
    EXPECT_TRUE(sans(".LCL", commence(hd)) && sans(".RLC", commence(hd)) &&
                sans(".PRT", [&](const std::string& r) { return r.substr(72, 8) == hd; }))
        << sonde.journal();
}
