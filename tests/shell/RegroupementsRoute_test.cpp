// The groupings port through zeep and suds against the program in client
// mode on the demo base: every family and one-off operation answers; a
// grouping made and changed through SOAP reaches a second data client;
// refused calls send nothing.
#include "tests/shell/RouteSvcW.h"
#include "tests/support/SondeDonnees.h"

#include <algorithm>

namespace {

using namespace routesvcw;

const char* const PR = "PortRegroupements";

// These helpers each build one named argument. Keys go in as they are, because they are numbers;
// names, codes and identifiers pass through texte() first.
std::string G(const std::string& k) { return paire("ARegroupement", k); }
std::string C(const std::string& k) { return paire("ACours", k); }
std::string N(const std::string& t) { return paire("ANom", texte(t)); }
std::string K(const std::string& t) { return paire("ACode", texte(t)); }
std::string I(const std::string& t) { return paire("AIdentifiant", texte(t)); }

// The fault expected for a key that designates no grouping: the message holds "$1" where the key
// goes, so invalide("0") is the message about key 0.
std::string invalide(const std::string& cle)
{
    return StringReplaceAll(faute("SupSvcWRegroupementsUnRegroupementInvalide"), "$1", cle);
}

class RegroupementsRoute : public RouteSvcW {};

} // namespace

TEST_F(RegroupementsRoute, PortRegroupementsParLesDeuxClients)
{
    ASSERT_NO_FATAL_FAILURE(demarrerAvecSonde());

    // The demo's grouping "Secondes", one of its courses and its weeks there.
    const std::vector<std::string> l0 =
        lignesAppels("zeep", portHttp,
                     {appel(PR, "AccederRegroupementParNomEtCode", {N("Secondes"), K("SEC")}),
                      appel(PR, "NombreRegroupements")});
    // The answers come in the order of the calls: the key of "Secondes", then the number of
    // groupings before the test adds its own, to which later counts are compared.
    const std::string sec = l0[0], nombre = l0[1];
    // A key is made of digits alone; a fault text would stop the test here rather than be passed
    // on as a key.
    ASSERT_EQ(sec.find_first_not_of("0123456789"), std::string::npos) << sec;
    const std::vector<std::string> l1 = lignesAppels("zeep", portHttp, {appel(PR, "CoursRegroupement", {G(sec)})});
    // More than two characters means the list is not "[]".
    ASSERT_TRUE(l1[0].size() > 2) << l1[0];
    // Takes the first key of the list: in "[12,15]" the first separator is at position 3, so two
    // characters are taken from position 1, giving "12". With a single key the closing bracket
    // ends it.
    const std::string cours = l1[0].substr(1, l1[0].find_first_of(",]") - 1);
    const std::vector<std::string> l2 =
        lignesAppels("zeep", portHttp, {appel(PR, "DomaineRegroupementDansLeCours", {G(sec), C(cours)})});
    // Kept in the form the client printed, since it serves below both as the argument ADomaine and
    // as the expected answer.
    const std::string semaines = l2[0];
    ASSERT_TRUE(semaines.size() > 2) << semaines;

    // Both clients work on the same running service and base, one after the other. Each round must
    // therefore delete what it creates, or the counts of the next one would be wrong.
    for (const std::string client : {"zeep", "suds"}) {
        SCOPED_TRACE(client);
        // The first letter keeps the two rounds apart: zeep makes "Groupe z", code "Gz" and
        // identifier "ID-z", while suds makes "Groupe s", "Gs" and "ID-s".
        const std::string x = client.substr(0, 1);
        const std::string nom = "Groupe " + x, nom2 = "Groupe " + x + "2", code = "G" + x, ident = "ID-" + x;
        const std::vector<std::string> c = lignesAppels(
            client, portHttp,
            {appel(PR, "CreerRegroupementAvecIdentifiant", {N(nom), K(code), I(ident)}),
             appel(PR, "CreerRegroupement", {N("Autre " + x), K("H" + x)})});
        // The grouping g is created with an identifier and h without one; h receives its own,
        // "ID-zb" in the zeep round, through a later call.
        const std::string g = c[0], h = c[1];
        ASSERT_EQ(g.find_first_not_of("0123456789"), std::string::npos) << g;
        ASSERT_EQ(h.find_first_not_of("0123456789"), std::string::npos) << h;
        // The owner is asked for rather than assumed; the array version of the call must then
        // agree with this answer, empty case included.
        const std::vector<std::string> p =
            lignesAppels(client, portHttp, {appel(PR, "ProprietaireRegroupement", {G(g)})});

        // What the clients show for a call that returns no value.
        const std::string z = "null";
        // The order of the entries matters: each one sees the changes of those before it, so a
        // name or code is read, then changed, then read again through the array call. The count is
        // the initial one plus g and h. Sorts keep duplicates: g given twice comes back twice,
        // after the older key sec. By name "Groupe z2" precedes "Secondes", and by identifier
        // "ID-z" precedes "ID-zb". The weeks and the extraction mark are put back before the end.
        Attendus attendus = {
            {appel(PR, "CleRegroupementEstValide", {G(g)}), "true"},
            {appel(PR, "CleRegroupementEstValide", {G("0")}), "false"},
            {appel(PR, "ClesRegroupementsValidesTableauDeRegroupements", {T({g, "0", sec})}), tableau({g, sec})},
            {appel(PR, "ClesRegroupementsInvalidesTableauDeRegroupements", {T({g, "0", sec})}), "[0]"},
            {appel(PR, "NombreRegroupements"), std::to_string(std::stoi(nombre) + 2)},
            {appel(PR, "AccederRegroupementParNomEtCode", {N(nom), K(code)}), g},
            {appel(PR, "AccederRegroupementParIdentifiant", {I(ident)}), g},
            {appel(PR, "NomRegroupement", {G(g)}), texte(nom)},
            {appel(PR, "ModifierNomRegroupement", {G(g), N(nom2)}), z},
            {appel(PR, "NomsTableauDeRegroupements", {T({g, h})}), tableau({texte(nom2), texte("Autre " + x)})},
            {appel(PR, "CodeRegroupement", {G(g)}), texte(code)},
            {appel(PR, "ModifierCodeRegroupement", {G(g), K(code + "2")}), z},
            {appel(PR, "CodesTableauDeRegroupements", {T({g, h})}), tableau({texte(code + "2"), texte("H" + x)})},
            {appel(PR, "IdentifiantRegroupement", {G(g)}), texte(ident)},
            {appel(PR, "ModifierIdentifiantRegroupement", {G(h), I(ident + "b")}), z},
            {appel(PR, "IdentifiantsTableauDeRegroupements", {T({h, g})}), tableau({texte(ident + "b"), texte(ident)})},
            {appel(PR, "EffectifSaisiRegroupement", {G(g)}), "0"},
            {appel(PR, "ModifierEffectifSaisiRegroupement", {G(g), paire("AEffectif", "25")}), z},
            {appel(PR, "EffectifsSaisisTableauDeRegroupements", {T({g, h})}), "[25, 0]"},
            // An empty text in an array reaches the clients as no element.
            {appel(PR, "ProprietairesTableauDeRegroupements", {T({g})}), p[0] == "null" ? "[]" : tableau({p[0]})},
            {appel(PR, "OccupationAnnuelleRegroupement", {G(g), paire("ASeparateur", texte(":"))}), texte("0:00")},
            {appel(PR, "OccupationsAnnuellesTableauDeRegroupements", {T({h}), paire("ASeparateur", texte(""))}),
             tableau({texte("0h00")})},
            // Weeks in a course: added, read, listed both ways, removed.
            {appel(PR, "DomaineRegroupementDansLeCours", {G(g), C(cours)}), "[]"},
            {appel(PR, "ModifierDomaineRegroupementDansLeCours", {G(g), C(cours), paire("ADomaine", semaines)}), z},
            {appel(PR, "DomaineRegroupementDansLeCours", {G(g), C(cours)}), semaines},
            {appel(PR, "CoursRegroupement", {G(g)}), "[" + cours + "]"},
            {appel(PR, "CoursRegroupementEntre2Dates",
                   {G(g), paire("ADate1", "{\"date\": \"1990-01-01\"}"), paire("ADate2", "{\"date\": \"1990-02-01\"}")}),
             "[]"},
            {appel(PR, "RegroupementsCours", {C(cours)}), tableau({sec, g})},
            {appel(PR, "ModifierDomaineRegroupementDansLeCours", {G(g), C(cours), paire("ADomaine", "[]")}), z},
            {appel(PR, "CoursRegroupement", {G(g)}), "[]"},
            // Extraction (on a grouping of the base, whose mark is on its marker
            // relation), sorts.
            {appel(PR, "ExtraireRegroupement", {G(sec), paire("AEstExtrait", "true")}), z},
            {appel(PR, "RegroupementEstExtrait", {G(sec)}), "true"},
            {appel(PR, "RestreindreTableauDeRegroupementsAuxRegroupementsExtraits", {T({sec, sec})}), tableau({sec, sec})},
            {appel(PR, "ExtraireTableauDeRegroupements", {T({sec}), paire("ASontExtraits", "false")}), z},
            {appel(PR, "RegroupementEstExtrait", {G(sec)}), "false"},
            {appel(PR, "TrierTableauDeRegroupementsParCle", {T({g, sec, g})}), tableau({sec, g, g})},
            {appel(PR, "TrierTableauDeRegroupementsParNomEtCode", {T({sec, g})}), tableau({g, sec})},
            {appel(PR, "TrierTableauDeRegroupementsParIdentifiant", {T({h, g})}), tableau({g, h})},
        };
        verifier(client, portHttp, attendus);
        {
            const std::vector<std::string> l = lignesAppels(client, portHttp, {appel(PR, "TousLesRegroupements")});
            EXPECT_NE(l[0].find(g), std::string::npos) << l[0];
            // Commas plus one is the number of keys: "[1,2,3]" has two commas and three keys. It
            // must agree with the count checked above.
            EXPECT_EQ(std::count(l[0].begin(), l[0].end(), ',') + 1, std::stoi(nombre) + 2) << l[0];
        }

        if (client == "zeep") {
            // The second data client holds the grouping as changed.
            const auto r = sonde.attendreEnregistrement(".RES", nom2);
            ASSERT_TRUE(r) << sonde.journal();

            // Refusals send nothing; nor does a stored value.
            const int avant = serveur->requetes();
            // Two kinds of call are mixed here. Some are refused on their limits or keys: a code
            // of 17 characters for 16 allowed, a head count of 1000, week 53 of 52. Others write
            // what is already stored, 25, nom2 or an empty list of weeks, and succeed without a
            // request. The list {h, "0"} is refused as a whole: h must still be there for the
            // deletion that follows.
            const Attendus refus = {
                {appel(PR, "CreerRegroupement", {N("Trop"), K(std::string(17, 'C'))}),
                 faute("SupSvcWRegroupementsACodeTropLong_D", {16})},
                {appel(PR, "CreerRegroupement", {N(""), K("")}), faute("SupSvcWRegroupementsNomVide")},
                {appel(PR, "ModifierEffectifSaisiRegroupement", {G(g), paire("AEffectif", "1000")}),
                 faute("SupSvcWRegroupementsEffectifTropGrand")},
                {appel(PR, "ModifierEffectifSaisiRegroupement", {G(g), paire("AEffectif", "25")}), z},
                {appel(PR, "ModifierNomRegroupement", {G(g), N(nom2)}), z},
                {appel(PR, "SupprimerTableauDeRegroupements", {T({h, "0"})}), invalide("0")},
                {appel(PR, "ModifierDomaineRegroupementDansLeCours", {G(g), C(cours), paire("ADomaine", "[53]")}),
                 faute("SupSvcWCoursSemaineHorsLimites_D", {52})},
                {appel(PR, "ModifierDomaineRegroupementDansLeCours", {G(g), C(cours), paire("ADomaine", "[]")}), z},
                {appel(PR, "ModifierProprietaireRegroupement",
                       {G(g), paire("AProprietaire", texte("Personne"))}),
                 faute("SupSvcWMatieresProprietaireNonTrouve_S", {"Personne"})},
                {appel(PR, "AccederRegroupementParIdentifiant", {I("Aucun")}),
                 faute("SupSvcWRegroupementsIdentifiantIntrouvable_SS", {"Aucun"})},
                {appel(PR, "NomRegroupement", {G("0")}), invalide("0")},
            };
            verifier(client, portHttp, refus);
            // Compared after the batch, so one unexpected request is enough to fail; the end of
            // the server's output then helps to find which.
            EXPECT_EQ(serveur->requetes(), avant) << serveur->sortie.substr(serveur->sortie.size() - 2000);
        }

        // Runs for both clients. The list {h, h} shows that a key given twice is accepted in a
        // deletion, and the final count must be the initial one, from which the next client
        // starts.
        const Attendus suppressions = {
            {appel(PR, "SupprimerRegroupement", {G(g)}), z},
            {appel(PR, "CleRegroupementEstValide", {G(g)}), "false"},
            {appel(PR, "SupprimerTableauDeRegroupements", {T({h, h})}), z},
            {appel(PR, "NombreRegroupements"), nombre},
        };
        verifier(client, portHttp, suppressions);
        if (client == "zeep") {
            // The deletion has to reach the second data client as well; the record is looked for
            // under its last name.
            EXPECT_TRUE(sonde.attendreAbsence(".RES", nom2)) << sonde.journal();
        }
    }
}
