// The rooms port through zeep and suds against the program in client mode
// on the demo base (rooms A101, A102, LABO in the group BAT-A, GYM and CDI
// alone): every family and one-off operation answers; a room created and
// changed through SOAP reaches a second data client as made; refused calls
// send nothing.
#include "tests/shell/RouteSvcW.h"
#include "tests/support/SondeDonnees.h"

#include <algorithm>

namespace {

using namespace routesvcw;

// Drives the rooms port with two SOAP clients in turn against one running program. Each pass first
// creates two rooms and collects keys, then uses those keys in an ordered table of calls and
// expected answers, and at the end deletes what it created so that the next pass finds the same
// number of rooms. The zeep pass also checks what the second data client received and that refused
// calls cost no request. Calls in a batch are answered in order, so results are picked by index.
const char* const PS = "PortSalles";

// Keys are passed as bare numbers, while names and codes go through texte first; a key wrapped in
// texte would be sent as text.
std::string S(const std::string& k) { return paire("ASalle", k); }
std::string G(const std::string& k) { return paire("AGroupeDeSalles", k); }
std::string C(const std::string& k) { return paire("ACours", k); }
std::string Nom(const std::string& t) { return paire("ANom", texte(t)); }
std::string Code(const std::string& t) { return paire("ACode", texte(t)); }
std::string Rang(int r) { return paire("ARang", std::to_string(r)); }

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class SallesRoute : public RouteSvcW {};

} // namespace

TEST_F(SallesRoute, PortSallesParLesDeuxClients)
{
    // A fatal failure inside a helper only leaves that helper, so the macro is needed to stop the
    // test here.
    ASSERT_NO_FATAL_FAILURE(demarrerAvecSonde());

    for (const std::string client : {"zeep", "suds"}) {
        SCOPED_TRACE(client);
        // The client's initial keeps the names, codes and identifiers of the two passes apart:
        // zeep creates Z1z and Z2z, suds Z1s and Z2s.
        const std::string x = client.substr(0, 1);
        const std::string nom1 = "Salle " + x, nom2 = "Annexe " + x, neuf = "Salle neuve " + x;
        // The count and the list come before the creations, so they describe the base alone. With
        // five rooms and one group, d[0] is 5 and d[1] holds six keys, hence five commas.
        // Inserting a call shifts every index used below.
        const std::vector<std::string> d =
            lignesAppels(client, portHttp,
                         {appel(PS, "NombreSalles"), appel(PS, "ToutesLesSalles"),
                          appel(PS, "AccederSalleParNomEtCode", {Nom("salle a101"), Code("A101")}),
                          appel(PS, "AccederSalleParNomEtCode", {Nom("Salle A102"), Code("A102")}),
                          appel(PS, "AccederSalleParNomEtCode", {Nom("Laboratoire de physique"), Code("LABO")}),
                          appel(PS, "AccederSalleParNomEtCode", {Nom("Gymnase"), Code("GYM")}),
                          appel(PS, "CreerSalle", {Nom(nom1), Code("Z1" + x)}),
                          appel(PS, "CreerSalleAvecIdentifiant",
                                {Nom(nom2), Code("Z2" + x), paire("AIdentifiant", texte("ID-" + x))}),
                          appel(PS, "CoursSalle", {S("0")})});
        const std::string a101 = d[2], a102 = d[3], labo = d[4], gym = d[5], s1 = d[6], s2 = d[7];
        // These answers are spliced into later calls as keys. A fault text contains other
        // characters than digits, so the test stops here instead of failing in every row that
        // follows.
        for (const std::string& k : {a101, a102, labo, gym, s1, s2})
            ASSERT_EQ(k.find_first_not_of("0123456789"), std::string::npos) << k;
        EXPECT_EQ(d[8], fauteAvec("SupSvcWSallesUneSalleInvalide", {"0"}));
        // Room groups are listed, not counted.
        EXPECT_EQ(std::count(d[1].begin(), d[1].end(), ',') + 1, std::stoi(d[0]) + 1) << d[1];

        // A second batch, because it needs keys returned by the first. e[1] is the owner of the
        // new room and may be null, which the table below allows for.
        const std::vector<std::string> e =
            lignesAppels(client, portHttp,
                         {appel(PS, "CoursSalle", {S(a101)}), appel(PS, "ProprietaireSalle", {S(s1)}),
                          appel(PS, "GroupeDeSallesSalle", {S(a101)})});
        // An empty list is the two characters [], from which no course could be taken.
        ASSERT_TRUE(e[0].size() > 2) << e[0];
        const std::string bat = e[2];
        ASSERT_EQ(bat.find_first_not_of("0123456789"), std::string::npos) << bat;
        // Takes the first key of the list, up to a comma or the closing bracket: in "[12, 15]" the
        // comma is at 3, so two characters from position 1 give 12. A list of one key ends at the
        // bracket in the same way.
        const std::string cours = e[0].substr(1, e[0].find_first_of(",]") - 1);
        const std::string z = "null";
        // The order of the rows matters, since many read what an earlier one wrote. s1 still
        // answers nom1 before it is renamed and neuf afterwards; it joins the group, is listed
        // there, leaves it, and only then has no group to report. Giving s1 a domain also places
        // it in the course, which is why SallesCours then lists it beside a101. Move a row only
        // together with those that depend on it.
        const Attendus attendus = {
            {appel(PS, "CleSalleEstValide", {S(s1)}), "true"},
            {appel(PS, "ClesSallesValidesTableauDeSalles", {T({s1, "0", bat})}), tableau({s1, bat})},
            {appel(PS, "ClesSallesInvalidesTableauDeSalles", {T({s1, "0", bat})}), "[0]"},
            {appel(PS, "SalleEstUnGroupeDeSalles", {S(bat)}), "true"},
            {appel(PS, "SalleEstDansUnGroupeDeSalles", {S(a101)}), "true"},
            {appel(PS, "SalleEstUneSalleSimple", {S(gym)}), "true"},
            {appel(PS, "RestreindreTableauDeSallesAuxGroupesDeSalles", {T({gym, bat, a101})}), tableau({bat})},
            {appel(PS, "RestreindreTableauDeSallesAuxSallesDansUnGroupeDeSalles", {T({gym, bat, a101})}),
             tableau({a101})},
            {appel(PS, "RestreindreTableauDeSallesAuxSallesSimples", {T({gym, bat, a101})}), tableau({gym})},
            {appel(PS, "AccederSalleParIdentifiant", {paire("AIdentifiant", texte("ID-" + x))}), s2},
            {appel(PS, "NomSalle", {S(s1)}), texte(nom1)},
            {appel(PS, "ModifierNomSalle", {S(s1), Nom(neuf)}), z},
            {appel(PS, "NomsTableauDeSalles", {T({s1, gym})}), tableau({texte(neuf), texte("Gymnase")})},
            {appel(PS, "LibelleLongSalle", {S(gym)}), texte("Gymnase municipal")},
            {appel(PS, "ModifierLibelleLongSalle", {S(s1), paire("ALibelleLong", texte("Long " + x))}), z},
            {appel(PS, "LibellesLongsTableauDeSalles", {T({s1, gym})}),
             tableau({texte("Long " + x), texte("Gymnase municipal")})},
            {appel(PS, "CodeSalle", {S(s1)}), texte("Z1" + x)},
            {appel(PS, "ModifierCodeSalle", {S(s1), Code("Z3" + x)}), z},
            {appel(PS, "CodesTableauDeSalles", {T({s1, gym})}), tableau({texte("Z3" + x), texte("GYM")})},
            {appel(PS, "IdentifiantSalle", {S(s2)}), texte("ID-" + x)},
            {appel(PS, "ModifierIdentifiantSalle", {S(s1), paire("AIdentifiant", texte("ID1-" + x))}), z},
            {appel(PS, "IdentifiantsTableauDeSalles", {T({s1, s2})}), tableau({texte("ID1-" + x), texte("ID-" + x)})},
            {appel(PS, "CapaciteSalle", {S(gym)}), "60"},
            {appel(PS, "ModifierCapaciteSalle", {S(s1), paire("ACapacite", "1200")}), z},
            {appel(PS, "CapacitesTableauDeSalles", {T({s1, gym})}), "[1200, 60]"},
            {appel(PS, "NombreSallesMaxSalle", {S(bat)}), "3"},
            {appel(PS, "ModifierNombreSallesMaxSalle", {S(s1), paire("ANombreMaxSalles", "1")}), z},
            {appel(PS, "NombreSallesMaxTableauDeSalles", {T({bat, s1})}), "[3, 1]"},
            // An empty text is written null alone and left out of an array.
            {appel(PS, "ProprietairesTableauDeSalles", {T({s1})}), e[1] == "null" ? "[]" : tableau({e[1]})},
            {appel(PS, "ModifierProprietaireSalle", {S(s1), paire("AProprietaire", texte("Personne"))}),
             faute("SupSvcWMatieresProprietaireNonTrouve_S", {"Personne"})},
            {appel(PS, "GroupesDeSallesTableauDeSalles", {T({a101, labo})}), tableau({bat, bat})},
            {appel(PS, "SallesGroupeDeSalles", {G(bat)}), tries({a101, a102, labo})},
            {appel(PS, "AjouterSalleAuGroupeDeSalles", {S(s1), G(bat)}), z},
            {appel(PS, "SallesGroupeDeSalles", {G(bat)}), tries({a101, a102, labo, s1})},
            {appel(PS, "EnleverSalleDuGroupeDeSalles", {S(s1), G(bat)}), z},
            {appel(PS, "GroupeDeSallesSalle", {S(s1)}), fauteAvec("SupSvcWSallesUneSalleSansGroupe", {s1})},
            {appel(PS, "CoursSalleEntre2Dates",
                   {S(a101), paire("ADate1", "{\"date\": \"2020-01-06\"}"),
                    paire("ADate2", "{\"date\": \"2020-02-01\"}")}),
             "[]"},
            {appel(PS, "NombreOccurencesSalleDansLeCours", {S(a101), C(cours)}), "1"},
            {appel(PS, "ModifierDomaineSalleDansLeCours", {S(s1), Rang(1), C(cours), paire("ADomaine", "[1, 2]")}), z},
            {appel(PS, "DomaineSalleDansLeCours", {S(s1), Rang(7), C(cours)}), "[1, 2]"},
            {appel(PS, "SallesCours", {C(cours)}), tries({a101, s1})},
            {appel(PS, "NombresOccurencesTableauDeSallesDansLeCours", {T({s1, gym}), C(cours)}), "[1, 0]"},
            {appel(PS, "ModifierDomaineSalleDansLeCours", {S(s1), Rang(1), C(cours), paire("ADomaine", "[3]")}), z},
            {appel(PS, "DomaineSalleDansLeCours", {S(s1), Rang(1), C(cours)}), "[3]"},
            // The base is read with every room extracted: take the room off first.
            {appel(PS, "ExtraireTableauDeSalles", {T({gym}), paire("ASontExtraites", "false")}), z},
            {appel(PS, "SalleEstExtraite", {S(gym)}), "false"},
            {appel(PS, "ExtraireSalle", {S(gym), paire("AEstExtraite", "true")}), z},
            {appel(PS, "RestreindreTableauDeSallesAuxSallesExtraites", {T({gym, gym})}), tableau({gym, gym})},
            {appel(PS, "ExtraireTableauDeSalles", {T({gym}), paire("ASontExtraites", "false")}), z},
            {appel(PS, "SalleEstExtraite", {S(gym)}), "false"},
            {appel(PS, "TrierTableauDeSallesParCle", {T({gym, a101})}), tries({gym, a101})},
            {appel(PS, "TrierTableauDeSallesParNomEtCode", {T({a101, gym})}), tableau({gym, a101})},
            {appel(PS, "TrierTableauDeSallesParGroupeDeSalles", {T({gym, a101, bat})}), tableau({bat, a101, gym})},
            {appel(PS, "TrierTableauDeSallesParIdentifiant", {T({s1, s2})}), tableau({s2, s1})},
        };
        // Array calls keep order and duplicates: {gym, gym} comes back twice, and a101 and labo
        // both answer bat. The validity pair splits {s1, 0, bat} into [s1, bat] and [0] without a
        // fault. A domain written at rank 1 is read back the same at rank 7.
        verifier(client, portHttp, attendus);

        if (client == "zeep") {
            // The second data client holds the room as created and changed.
            const auto salle = sonde.attendreEnregistrement(".RES", neuf);
            // Fatal, because the record is dereferenced just below.
            ASSERT_TRUE(salle) << sonde.journal();
            // Looks for a 3 followed by the three characters Z3z, the code set by
            // ModifierCodeSalle, so the record must hold the change and not the Z1z of the
            // creation. The final z is fixed, which suits the zeep pass only.
            EXPECT_NE(salle->reseau.find(qztest::hexaMajuscules({3, 'Z', '3', 'z'})), std::string::npos)
                << salle->reseau;

            // Refusals send nothing; nor do stored values.
            const int avant = serveur->requetes();
            // Two kinds of rows: calls that must fail, and calls that set what is already stored,
            // such as the capacity 60 of gym or a101 in its own group. The code of 17 characters
            // is one over the limit of 16. In the last row the invalid 0 refuses the whole array,
            // so s1 survives and can still be deleted below.
            const Attendus refus = {
                {appel(PS, "CreerSalle", {Nom(" Salle"), Code("")}), faute("SupSvcWSallesNomAvecEspaces")},
                {appel(PS, "ModifierNomSalle", {S(s1), Nom("")}), faute("SupSvcWSallesNomVide")},
                {appel(PS, "ModifierCodeSalle", {S(s1), Code(std::string(17, 'c'))}),
                 faute("SupSvcWSallesACodeTropLong_D", {16})},
                {appel(PS, "ModifierNomSalle", {S(s1), Nom(neuf)}), z},
                {appel(PS, "ModifierCapaciteSalle", {S(gym), paire("ACapacite", "60")}), z},
                {appel(PS, "NomSalle", {S("0")}), fauteAvec("SupSvcWSallesUneSalleInvalide", {"0"})},
                {appel(PS, "SallesGroupeDeSalles", {G(gym)}),
                 faute("SupSvcWSallesPasUnGroupeDeSalles_D", {std::stoi(gym)})},
                {appel(PS, "AjouterSalleAuGroupeDeSalles", {S(a101), G(bat)}), z},
                {appel(PS, "ModifierDomaineSalleDansLeCours", {S(bat), Rang(2), C(cours), paire("ADomaine", "[1]")}),
                 faute("SupSvcWSallesRangDoitEtreUn_DD", {std::stoi(bat), std::stoi(cours)})},
                {appel(PS, "ExtraireSalle", {S(a101), paire("AEstExtraite", "true")}),
                 fauteAvec("SupSvcWSallesExtractionUneSalleDansGroupeDeSalles", {a101})},
                {appel(PS, "SupprimerTableauDeSalles", {T({s1, "0"})}),
                 fauteAvec("SupSvcWSallesUneSalleInvalide", {"0"})},
            };
            verifier(client, portHttp, refus);
            // One request more than before the table would mean that a refusal or an unchanged
            // value had reached the server.
            EXPECT_EQ(serveur->requetes(), avant) << serveur->sortie.substr(serveur->sortie.size() - 2000);
        }

        // s2 goes by the single call and s1 by the array call, where naming it twice is accepted.
        // Both keys must then be invalid, and the count must equal d[0], read before the
        // creations; the suds pass relies on that state.
        verifier(client, portHttp,
                 {{appel(PS, "SupprimerSalle", {S(s2)}), z},
                  {appel(PS, "SupprimerTableauDeSalles", {T({s1, s1})}), z},
                  {appel(PS, "ClesSallesValidesTableauDeSalles", {T({s1, s2})}), "[]"},
                  {appel(PS, "NombreSalles"), d[0]}});
        if (client == "zeep") {
            // The deletion has to reach the second data client as well, under the last name the
            // room had.
            EXPECT_TRUE(sonde.attendreAbsence(".RES", neuf)) << sonde.journal();
        }
    }
    // Neither the password nor the Authorization header reaches a log.
    for (const Processus* p : {svc.get(), serveur.get()})
        for (const char* secret : {"SECRET", "Authorization", "QUJDOlNFQ1JFVA=="})
            EXPECT_EQ(p->sortie.find(secret), std::string::npos) << secret;
}
