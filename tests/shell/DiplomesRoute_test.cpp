// The diplomas port through zeep and suds against the program in client
// mode on the demo base: every family and one-off operation answers; a
// diploma made and changed through SOAP reaches a second data client with
// its dependent records; refused calls send nothing.
#include "tests/shell/RouteSvcW.h"
#include "tests/support/SondeDonnees.h"

#include <algorithm>

namespace {

using namespace routesvcw;

const char* const PD = "PortDiplomes";

std::string D(const std::string& k) { return paire("ADiplome", k); }

// Adds nothing to the route fixture; it only gives the test its own suite name.
class DiplomesRoute : public RouteSvcW {};

} // namespace

TEST_F(DiplomesRoute, PortDiplomesParLesDeuxClients)
{
    // Starts the processes and the second data client; the wrapper ends the test if a fatal check
    // fails in there.
    ASSERT_NO_FATAL_FAILURE(demarrerAvecSonde());

    // The demo's diploma "Seconde A", its grouping, one of its courses and a curriculum.
    const std::vector<std::string> l0 = lignesAppels(
        "zeep", portHttp,
        {appel(PD, "AccederDiplomeParNomEtCode", {paire("ANom", texte("Seconde A")), paire("ACode", texte("2A"))}),
         appel("PortModulesCursus", "TousLesCursus"), appel(PD, "NombreDiplomes")});
    // The key of a diploma that belongs to the base, used by both passes and never deleted.
    const std::string a2 = l0[0];
    // A key is made of digits only, so a fault line is caught here and shown instead of being
    // passed on as a key.
    ASSERT_EQ(a2.find_first_not_of("0123456789"), std::string::npos) << a2;
    // The first curriculum listed will do: it is only assigned to the new diploma and read back.
    const std::string cursus = premier(l0[1]);
    const std::vector<std::string> l1 =
        lignesAppels("zeep", portHttp, {appel(PD, "RegroupementsDiplome", {D(a2)}), appel(PD, "CoursDiplome", {D(a2)})});
    // An empty array is the two characters [], so a longer line has at least one key for premier
    // to take.
    ASSERT_TRUE(l1[0].size() > 2 && l1[1].size() > 2) << l1[0] << " " << l1[1];
    // sec also serves below as a key that exists but is not a diploma's, which the validity checks
    // must turn down.
    const std::string sec = premier(l1[0]), cours = premier(l1[1]);
    // Unlike D, which builds a pair from a key, these are finished pairs, as the grouping and the
    // course stay the same throughout.
    const std::string R = paire("ARegroupement", sec), C = paire("ACours", cours);
    const std::string z = "null";

    // Each pass deletes the diplomas it made, so the count l0[2] read before the loop holds for
    // both. The client's initial in the names, codes and identifiers tells the two passes apart.
    for (const std::string client : {"zeep", "suds"}) {
        SCOPED_TRACE(client);
        const std::string x = client.substr(0, 1);
        const std::string nom = "Diplome " + x, code = "DIP" + x, id = "ID-" + x;
        // The two creations differ on purpose: k has a code and gets its identifier later, k2 has
        // an identifier from the start and an empty code.
        const std::vector<std::string> c = lignesAppels(
            client, portHttp,
            {appel(PD, "CreerDiplome", {paire("ANom", texte(nom)), paire("ACode", texte(code))}),
             appel(PD, "CreerDiplomeAvecIdentifiant",
                   {paire("ANom", texte("Autre " + x)), paire("ACode", texte("")), paire("AIdentifiant", texte(id))})});
        const std::string k = c[0], k2 = c[1];
        // Both keys go into the calls and one into std::stoi below, so a refused creation must
        // stop the test here with its fault shown.
        ASSERT_EQ(k.find_first_not_of("0123456789"), std::string::npos) << k;
        ASSERT_EQ(k2.find_first_not_of("0123456789"), std::string::npos) << k2;
        // The new name is chosen with the sorts in mind. "Autre z" comes before "Dip z", and
        // "ID-z" before "KID-z", so sorting by name or by identifier puts k2 first while sorting
        // by key puts k first; the wrong order cannot pass for the right one.
        const std::string nom2 = "Dip " + x, long1 = "Diplome long " + x;
        // The answer lines write the accented letter as an escape of six characters, so the
        // expected text holds the backslash itself and not the letter.
        const std::string defaut = "\"D\\u00e9faut\"";
        // The rows depend on their order: the name and code of the creation are searched for
        // before they are changed, and the lists are read after the single values are set. k2 is
        // left without headcount, curriculum or hours and shows the unset values 0 and "0:00".
        // Hours are given as decimals and read in minutes, so "20,5" comes back as "20h30"; with
        // an empty separator the translated hour letter is used. Lists keep repeated keys and the
        // order asked for. The extraction of a2 is set back to false, as the next pass uses it
        // too.
        const Attendus attendus = {
            {appel(PD, "NombreDiplomes"), std::to_string(std::stoi(l0[2]) + 2)},
            {appel(PD, "CleDiplomeEstValide", {D(k)}), "true"},
            {appel(PD, "CleDiplomeEstValide", {D(sec)}), "false"},
            {appel(PD, "ClesDiplomesValidesTableauDeDiplomes", {T({k, "0", k2})}), tableau({k, k2})},
            {appel(PD, "ClesDiplomesInvalidesTableauDeDiplomes", {T({k, "0", sec})}), tableau({"0", sec})},
            {appel(PD, "TousLesDiplomesDeCode", {paire("ACode", texte(code))}), tableau({k})},
            {appel(PD, "AccederDiplomeParNomEtCode", {paire("ANom", texte(nom)), paire("ACode", texte(code))}), k},
            {appel(PD, "AccederDiplomeParIdentifiant", {paire("AIdentifiant", texte(id))}), k2},
            {appel(PD, "ModifierNomDiplome", {D(k), paire("ANom", texte(nom2))}), z},
            {appel(PD, "NomDiplome", {D(k)}), texte(nom2)},
            {appel(PD, "NomsTableauDeDiplomes", {T({k2, k})}), tableau({texte("Autre " + x), texte(nom2)})},
            {appel(PD, "ModifierCodeDiplome", {D(k), paire("ACode", texte(code + "2"))}), z},
            {appel(PD, "CodeDiplome", {D(k)}), texte(code + "2")},
            {appel(PD, "CodesTableauDeDiplomes", {T({k})}), tableau({texte(code + "2")})},
            {appel(PD, "ModifierIdentifiantDiplome", {D(k), paire("AIdentifiant", texte("K" + id))}), z},
            {appel(PD, "IdentifiantDiplome", {D(k)}), texte("K" + id)},
            {appel(PD, "IdentifiantsTableauDeDiplomes", {T({k, k2})}), tableau({texte("K" + id), texte(id)})},
            {appel(PD, "ModifierLibelleLongDiplome", {D(k), paire("ALibelleLong", texte(long1))}), z},
            {appel(PD, "LibelleLongDiplome", {D(k)}), texte(long1)},
            {appel(PD, "LibellesLongsTableauDeDiplomes", {T({k, k})}), tableau({texte(long1), texte(long1)})},
            {appel(PD, "ModifierEffectifSaisiDiplome", {D(k), paire("AEffectif", "25")}), z},
            {appel(PD, "EffectifSaisiDiplome", {D(k)}), "25"},
            {appel(PD, "EffectifsSaisisTableauDeDiplomes", {T({k, k2})}), "[25, 0]"},
            {appel(PD, "NombreEtudiantsDiplome", {D(k)}), "0"},
            {appel(PD, "NombresEtudiantsTableauDeDiplomes", {T({k})}), "[0]"},
            {appel(PD, "ModifierCursusDiplome", {D(k), paire("ACursus", cursus)}), z},
            {appel(PD, "CursusDiplome", {D(k)}), cursus},
            {appel(PD, "CursusTableauDeDiplomes", {T({k, k2})}), tableau({cursus, "0"})},
            {appel(PD, "ModifierMHJDiplome", {D(k), paire("AMHJ", texte("6"))}), z},
            {appel(PD, "MHJDiplome", {D(k), paire("ASeparateur", texte(":"))}), texte("6:00")},
            {appel(PD, "MHJTableauDeDiplomes", {T({k, k2}), paire("ASeparateur", texte(":"))}),
             tableau({texte("6:00"), texte("0:00")})},
            {appel(PD, "ModifierMHHDiplome", {D(k), paire("AMHH", texte("20,5"))}), z},
            {appel(PD, "MHHDiplome", {D(k), paire("ASeparateur", texte("h"))}), texte("20h30")},
            {appel(PD, "MHHTableauDeDiplomes", {T({k}), paire("ASeparateur", texte(""))}),
             tableau({texte("20" + TraduireCleTexte("SupConstH") + "30")})},
            {appel(PD, "CalendrierDiplome", {D(k)}), defaut},
            {appel(PD, "CalendriersTableauDeDiplomes", {T({k})}), tableau({defaut})},
            {appel(PD, "GestionAutomatiqueDesLiensDiplome", {D(k)}), "true"},
            {appel(PD, "GestionAutomatiqueDesLiensTableauDeDiplomes", {T({k, k2})}), "[true, true]"},
            {appel(PD, "GestionManuelleDesLiensDiplome", {D(k)}), "false"},
            {appel(PD, "GestionManuelleDesLiensTableauDeDiplomes", {T({k})}), "[false]"},
            {appel(PD, "RendreGestionDesLiensAutomatiqueDiplome", {D(k), paire("AAutomatique", "true")}), z},
            {appel(PD, "EnleverDiplomeDuRegroupement", {D(k), R}), z},
            {appel(PD, "RegroupementsDiplome", {D(k)}), "[]"},
            {appel(PD, "DiplomesCours", {C}), tableau({a2})},
            {appel(PD, "DomaineDiplomeDansLeCours", {D(k), C}), "[]"},
            {appel(PD, "CoursDiplome", {D(k)}), "[]"},
            {appel(PD, "CoursDiplomeEntre2Dates",
                   {D(a2), paire("ADate1", "{\"date\": \"2020-01-01\"}"), paire("ADate2", "{\"date\": \"2020-02-01\"}")}),
             "[]"},
            {appel(PD, "ExtraireDiplome", {D(a2), paire("AEstExtrait", "true")}), z},
            {appel(PD, "DiplomeEstExtrait", {D(a2)}), "true"},
            // A diploma created here is extracted by its creation.
            {appel(PD, "RestreindreTableauDeDiplomesAuxDiplomesExtraits", {T({k2, a2, a2})}), tableau({k2, a2, a2})},
            {appel(PD, "ExtraireTableauDeDiplomes", {T({a2}), paire("ASontExtraits", "false")}), z},
            {appel(PD, "DiplomeEstExtrait", {D(a2)}), "false"},
            {appel(PD, "TrierTableauDeDiplomesParCle", {T({k2, k, k2})}), tableau({k, k2, k2})},
            {appel(PD, "TrierTableauDeDiplomesParNomEtCode", {T({k, k2})}), tableau({k2, k})},
            {appel(PD, "TrierTableauDeDiplomesParIdentifiant", {T({k, k2})}), tableau({k2, k})},
        };
        // Has to come before the block for the second data client, which looks for the diploma
        // under its new name and sends back values stored here.
        verifier(client, portHttp, attendus);
        {
            // The grouping may hold other diplomas than a2, so this answer is searched instead of
            // being compared whole in the table above.
            const std::vector<std::string> m =
                lignesAppels(client, portHttp, {appel(PD, "DiplomesRegroupement", {R})});
            EXPECT_NE(m[0].find(a2), std::string::npos) << m[0];
        }

        // One pass is enough for these checks; the suds pass goes straight on to the deletions.
        if (client == "zeep") {
            // The second data client holds the diploma as changed, with its
            // long label.
            const auto d = sonde.attendreEnregistrement(".RES", nom2);
            // The record is read on the next line, so its absence has to end the test here.
            ASSERT_TRUE(d) << sonde.journal();
            const std::string idD = hexa32(d->identifiant);
            // Looks for the hexadecimal text anywhere in a record of the table: it proves that
            // some record mentions the diploma, not in which field.
            auto contient = [&](const std::string& table, const std::string& hexa) {
                return sonde.attendreTable(table, [&](const std::vector<qztest::EnregistrementSonde>& t) {
                    return std::any_of(t.begin(), t.end(),
                                       [&](const auto& e) { return e.reseau.find(hexa) != std::string::npos; });
                });
            };
            // Only the link to the diploma is checked here; the text of the long label was
            // compared through SOAP above.
            EXPECT_TRUE(contient(".LCL", idD)) << sonde.journal();

            // Refusals send nothing; nor do stored values.
            const int avant = serveur->requetes();
            // Several values are one step past a limit: 74 letters for 73, week 53 for 52. Others
            // are of the wrong kind, such as the diploma's own key given as a grouping. The list
            // holding k and "0" is refused as a whole, so k is still there for the rows after it.
            // The last row is not a refusal: it gives the name already stored, which is accepted
            // but must not lead to a request either.
            const Attendus refus = {
                {appel(PD, "ModifierEffectifSaisiDiplome", {D(k), paire("AEffectif", "1000")}),
                 faute("SupSvcWDiplomesEffectifTropGrand")},
                {appel(PD, "ModifierCursusDiplome", {D(k), paire("ACursus", "0")}),
                 fauteAvec("SupSvcWModulesCursusUnCursusInvalide", {"0"})},
                {appel(PD, "ModifierNomDiplome", {D(k), paire("ANom", texte(" X"))}),
                 faute("SupSvcWDiplomesNomAvecEspaces")},
                {appel(PD, "ModifierLibelleLongDiplome", {D(k), paire("ALibelleLong", texte(std::string(74, 'L')))}),
                 faute("SupSvcWDiplomesLibelleLongTropLong_D", {73})},
                {appel(PD, "ModifierMHJDiplome", {D(k), paire("AMHJ", texte("11"))}),
                 faute("SupSvcWMatieresSeuilJourDepasse")},
                {appel(PD, "RendreGestionDesLiensAutomatiqueDiplome", {D(k), paire("AAutomatique", "false")}),
                 fauteRefus("SupSvcWDiplomesEchecModificationLiens_D", {std::stoi(k)})},
                {appel(PD, "SupprimerTableauDeDiplomes", {T({k, "0"})}), fauteAvec("SupSvcWDiplomesUnDiplomeInvalide", {"0"})},
                {appel(PD, "AccederDiplomeParIdentifiant", {paire("AIdentifiant", texte("ID-absent"))}),
                 faute("SupSvcWDiplomesIdentifiantIntrouvable_S", {"ID-absent"})},
                {appel(PD, "ModifierDomaineDiplomeDansLeCours", {D(k), C, paire("ADomaine", "[53]")}),
                 faute("SupSvcWCoursSemaineHorsLimites_D", {52})},
                {appel(PD, "DiplomesRegroupement", {paire("ARegroupement", k)}),
                 fauteAvec("SupSvcWRegroupementsUnRegroupementInvalide", {k})},
                {appel(PD, "ModifierNomDiplome", {D(k), paire("ANom", texte(nom2))}), z},
            };
            verifier(client, portHttp, refus);
            // Covers the refusals and the unchanged name together; a single request sent for one
            // of them would show as a difference.
            EXPECT_EQ(serveur->requetes(), avant) << serveur->sortie.substr(serveur->sortie.size() - 2000);
        }

        // Leaving the grouping, then the deletions.
        const Attendus fin = {
            {appel(PD, "RegroupementsDiplome", {D(k)}), "[]"},
            {appel(PD, "SupprimerDiplome", {D(k2)}), z},
            {appel(PD, "CleDiplomeEstValide", {D(k2)}), "false"},
            {appel(PD, "SupprimerTableauDeDiplomes", {T({k, k})}), z},
            {appel(PD, "CleDiplomeEstValide", {D(k)}), "false"},
            {appel(PD, "NombreDiplomes"), l0[2]},
        };
        // k2 is deleted by the single call and k by the list call, where its key given twice
        // counts once and causes no fault. The count must be back at l0[2], which the next pass
        // takes as its starting point.
        verifier(client, portHttp, fin);
        // The second client was seen to hold the diploma under this name in this pass, so its
        // absence now shows that the deletion has reached it.
        if (client == "zeep") {
            EXPECT_TRUE(sonde.attendreAbsence(".RES", nom2)) << sonde.journal();
        }
    }
}
