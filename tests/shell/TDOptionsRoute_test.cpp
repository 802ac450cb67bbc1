// The TD and options port through zeep and suds against the program in
// client mode on the demo base: every family and one-off operation
// answers; a partition, a TD and an option made, renamed, given a headcount
// and a grouping through SOAP reach a second data client; refused calls
// send nothing.
#include "tests/shell/RouteSvcW.h"
#include "tests/support/SondeDonnees.h"

#include <algorithm>

namespace {

using namespace routesvcw;

// Names of the two SOAP ports the calls below are addressed to; PT serves partitions, TD and
// options, PD the diplomas that hold them.
const char* const PT = "PortTDOptions";
const char* const PD = "PortDiplomes";

// Each of these five builds one named argument of a call. P, G and D pass a key exactly as it came
// back in an earlier answer, while N and C take plain text and put it through texte first.
std::string P(const std::string& k) { return paire("APartition", k); }
std::string G(const std::string& k) { return paire("ATDOption", k); }
std::string D(const std::string& k) { return paire("ADiplome", k); }
std::string N(const std::string& t) { return paire("ANom", texte(t)); }
std::string C(const std::string& t) { return paire("ACode", texte(t)); }

// The elements of an array line ("[12, 14]").
std::vector<std::string> elements(const std::string& l)
{
    // The opening bracket is dropped, then each comma or closing bracket ends an element: "[12,
    // 14]" gives "12" and "14", and "[]" gives none because the empty element is skipped. Spaces
    // and commas are not protected by quotes, so only arrays of keys or numbers split correctly.
    // The line must hold at least one character, as substr(1) throws on an empty one.
    std::vector<std::string> r;
    std::string e;
    for (char c : l.substr(1)) {
        if (c == ',' || c == ']') {
            if (!e.empty())
                r.push_back(e);
            e.clear();
        } else if (c != ' ')
            e += c;
    }
    return r;
}
bool contient(const std::string& ligne, const std::string& cle)
{
    // Whole elements are compared, so key "1" is not found in "[12, 14]" as a plain text search
    // would find it.
    const auto e = elements(ligne);
    return std::find(e.begin(), e.end(), cle) != e.end();
}

// The empty class gives these tests their own suite name while keeping the whole fixture of
// RouteSvcW.
class TDOptionsRoute : public RouteSvcW {};

} // namespace

TEST_F(TDOptionsRoute, PortTDOptionsParLesDeuxClients)
{
    // A fatal failure inside a helper only leaves that helper; the wrapper also ends the test, so
    // no call is made to a program that did not start.
    ASSERT_NO_FATAL_FAILURE(demarrerAvecSonde());

    // The demo's diploma "Seconde A" with its partitions "Langues" and
    // "Demi-groupes", its grouping, one of its courses, a curriculum.
    const std::vector<std::string> l0 =
        lignesAppels("zeep", portHttp,
                     {appel(PD, "AccederDiplomeParNomEtCode", {N("Seconde A"), C("2A")}),
                      appel("PortModulesCursus", "TousLesCursus"), appel(PT, "NombrePartitions"),
                      appel(PT, "NombreTDOptions")});
    // Answers come back in the order of the calls. The last two, l0[2] and l0[3], are the
    // partition and TD/option counts before anything is created; the loop measures its own
    // creations against them, and its deletions must bring them back.
    const std::string a2 = l0[0];
    ASSERT_TRUE(estCle(a2)) << a2;
    // at(0) throws on an empty list, so a base without a curriculum fails here and not through a
    // meaningless key later.
    const std::string cursus = elements(l0[1]).at(0);
    // A batch's arguments are built before it is sent, so calls that need the diploma's key wait
    // for this second batch. "langues" is asked in lower case on purpose: the partition is named
    // "Langues", and the search must ignore case.
    const std::vector<std::string> l1 =
        lignesAppels("zeep", portHttp,
                     {appel(PT, "AccederPartitionParDiplomeEtNom", {D(a2), N("langues")}),
                      appel(PT, "AccederPartitionParDiplomeEtNom", {D(a2), N("Demi-groupes")}),
                      appel(PD, "RegroupementsDiplome", {D(a2)}), appel(PD, "CoursDiplome", {D(a2)})});
    const std::string pL = l1[0], pD = l1[1];
    ASSERT_TRUE(estCle(pL) && estCle(pD)) << pL << " " << pD;
    // An empty array "[]" is two characters long, so a longer line holds at least one element and
    // the at(0) below can succeed.
    ASSERT_TRUE(l1[2].size() > 2 && l1[3].size() > 2) << l1[2] << " " << l1[3];
    // The first grouping and the first course of the demo diploma serve both clients, so their
    // arguments are built once, outside the loop.
    const std::string sec = elements(l1[2]).at(0), cours = elements(l1[3]).at(0);
    const std::string R = paire("ARegroupement", sec), K = paire("ACours", cours);
    const std::vector<std::string> l2 = lignesAppels(
        "zeep", portHttp,
        {appel(PT, "AccederTDParPartitionNomEtCode", {P(pD), N("2A groupe 1"), C("2A-G1")}),
         appel(PT, "TousLesTDOptionsDeCode", {C("2A-ALL")}), appel(PT, "PartitionsDiplome", {D(a2)})});
    const std::string g1 = l2[0];
    ASSERT_TRUE(estCle(g1)) << g1;
    // One of the demo's TD or options, kept as an item of another diploma: its diploma is later
    // expected to be a2 next to dk for the item created here.
    const std::string all = elements(l2[1]).at(0);
    // The diploma's partitions are expected in ascending key order. Keys are compared as numbers,
    // because as text "10" would come before "9".
    EXPECT_EQ(l2[2], tableau({std::min(pL, pD, [](auto& a, auto& b) { return std::stoul(a) < std::stoul(b); }),
                              std::max(pL, pD, [](auto& a, auto& b) { return std::stoul(a) < std::stoul(b); })}));
    // The answer expected from calls that change something and return nothing.
    const std::string z = "null";

    // Both clients talk to the same running program and base, one after the other. Each pass must
    // therefore delete all it created, or the second pass would find the counts in l0 wrong.
    for (const std::string client : {"zeep", "suds"}) {
        SCOPED_TRACE(client);
        // The client's initial, "z" or "s", goes into every name, code and identifier made below,
        // so the two passes use different texts: "Dip z" and "Dip s", for example.
        const std::string x = client.substr(0, 1);
        // A diploma of its own (its unnamed partition holds the options), a
        // partition, two TD and an option.
        const std::vector<std::string> c = lignesAppels(
            client, portHttp,
            {appel(PD, "CreerDiplome", {N("Dip " + x), C("DIP" + x)})});
        const std::string dk = c[0];
        ASSERT_TRUE(estCle(dk)) << dk;
        // Creation takes three batches because each level needs the key of the one above: the
        // diploma for the partition, then the partition for its TD.
        const std::vector<std::string> c2 = lignesAppels(
            client, portHttp, {appel(PT, "CreerPartition", {D(dk), N("P " + x)})});
        const std::string pk = c2[0];
        ASSERT_TRUE(estCle(pk)) << pk;
        // TD are created under a partition, options directly under a diploma. The variants with an
        // identifier are given an empty code, which must be accepted.
        const std::vector<std::string> c3 = lignesAppels(
            client, portHttp,
            {appel(PT, "CreerTD", {P(pk), N("TD " + x), C("TD" + x)}),
             appel(PT, "CreerTDAvecIdentifiant", {P(pk), N("TE " + x), C(""), paire("AIdentifiant", texte("ID-" + x))}),
             appel(PT, "CreerOption", {D(dk), N("Opt " + x), C("O" + x)}),
             appel(PT, "CreerOptionAvecIdentifiant",
                   {D(dk), N("Opu " + x), C(""), paire("AIdentifiant", texte("IDO-" + x))})});
        // The keys follow the order of creation. The table below relies on it: sorting ok, tk, ok
        // by key must give tk, ok, ok.
        const std::string tk = c3[0], tk2 = c3[1], ok = c3[2], ok2 = c3[3];
        for (const std::string& k : c3)
            ASSERT_TRUE(estCle(k)) << k;

        // The doubled backslash leaves the six characters of a JSON escape in the expected text,
        // since the answer lines are compared as JSON and not as decoded text.
        const std::string defaut = "\"D\\u00e9faut\"";
        // The order of the entries matters: a change answers null and the reads after it expect
        // the new value, so the search for "p z" must precede the renaming to "Q z". Filters keep
        // order and duplicates: pk, 0, pk gives pk, pk. Two more partitions are counted, pk and
        // the diploma's unnamed one, although PartitionsDiplome lists only pk. Hours are typed as
        // decimals and read as hours and minutes: "20,5" becomes "20h30". By identifier, "ID-z"
        // comes before "K-z", hence tk2 before tk.
        const Attendus attendus = {
            {appel(PT, "ClePartitionEstValide", {P(pk)}), "true"},
            {appel(PT, "ClePartitionEstValide", {P("0")}), "false"},
            {appel(PT, "ClesPartitionsValidesTableauDePartitions", {T({pk, "0", pk})}), tableau({pk, pk})},
            {appel(PT, "ClesPartitionsInvalidesTableauDePartitions", {T({pk, "0"})}), tableau({"0"})},
            {appel(PT, "CleTDOptionEstValide", {G(tk)}), "true"},
            {appel(PT, "CleTDOptionEstValide", {G(dk)}), "false"},
            {appel(PT, "ClesTDOptionsValidesTableauDeTDOptions", {T({tk, dk, ok})}), tableau({tk, ok})},
            {appel(PT, "ClesTDOptionsInvalidesTableauDeTDOptions", {T({tk, dk})}), tableau({dk})},
            {appel(PT, "NombrePartitions"), std::to_string(std::stoi(l0[2]) + 2)},
            {appel(PT, "NombreTDOptions"), std::to_string(std::stoi(l0[3]) + 4)},
            {appel(PT, "TousLesTDOptionsDeCode", {C("TD" + x)}), tableau({tk})},
            {appel(PT, "TDOptionEstUnTD", {G(ok)}), "false"},
            {appel(PT, "TDOptionEstUnTD", {G(tk)}), "true"},
            {appel(PT, "RestreindreTableauDeTDOptionsAuxTD", {T({ok, tk, tk2, tk})}), tableau({tk, tk2, tk})},
            {appel(PT, "RestreindreTableauDeTDOptionsAuxOptions", {T({ok, tk, ok2})}), tableau({ok, ok2})},
            {appel(PT, "AccederPartitionParDiplomeEtNom", {D(dk), N("p " + x)}), pk},
            {appel(PT, "AccederTDParPartitionNomEtCode", {P(pk), N("td " + x), C("td" + x)}), tk},
            {appel(PT, "AccederOptionParDiplomeNomEtCode", {D(dk), N("Opt " + x), C("O" + x)}), ok},
            {appel(PT, "AccederTDOptionParIdentifiant", {paire("AIdentifiant", texte("IDO-" + x))}), ok2},
            {appel(PT, "ModifierNomPartition", {P(pk), N("Q " + x)}), z},
            {appel(PT, "NomPartition", {P(pk)}), texte("Q " + x)},
            {appel(PT, "NomsTableauDePartitions", {T({pk, pL})}), tableau({texte("Q " + x), texte("Langues")})},
            {appel(PT, "ModifierNomTDOption", {G(tk), N("TD y" + x)}), z},
            {appel(PT, "NomTDOption", {G(tk)}), texte("TD y" + x)},
            {appel(PT, "NomsTableauDeTDOptions", {T({tk, ok})}), tableau({texte("TD y" + x), texte("Opt " + x)})},
            {appel(PT, "ModifierCodeTDOption", {G(tk), C("TDY" + x)}), z},
            {appel(PT, "CodeTDOption", {G(tk)}), texte("TDY" + x)},
            {appel(PT, "CodesTableauDeTDOptions", {T({tk, tk})}), tableau({texte("TDY" + x), texte("TDY" + x)})},
            {appel(PT, "ModifierIdentifiantTDOption", {G(tk), paire("AIdentifiant", texte("K-" + x))}), z},
            {appel(PT, "IdentifiantTDOption", {G(tk)}), texte("K-" + x)},
            {appel(PT, "IdentifiantsTableauDeTDOptions", {T({tk, tk2})}), tableau({texte("K-" + x), texte("ID-" + x)})},
            {appel(PT, "ModifierEffectifSaisiTDOption", {G(tk), paire("AEffectif", "25")}), z},
            {appel(PT, "EffectifSaisiTDOption", {G(tk)}), "25"},
            {appel(PT, "EffectifsSaisisTableauDeTDOptions", {T({tk, ok})}), "[25, 0]"},
            {appel(PT, "ModifierCursusTDOption", {G(tk), paire("ACursus", cursus)}), z},
            {appel(PT, "CursusTDOption", {G(tk)}), cursus},
            {appel(PT, "CursusTableauDeTDOptions", {T({tk, ok})}), tableau({cursus, "0"})},
            {appel(PT, "NombreEtudiantsTDOption", {G(tk)}), "0"},
            {appel(PT, "NombresEtudiantsTableauDeTDOptions", {T({tk})}), "[0]"},
            {appel(PT, "ModifierMHJTDOption", {G(tk), paire("AMHJ", texte("6"))}), z},
            {appel(PT, "MHJTDOption", {G(tk), paire("ASeparateur", texte(":"))}), texte("6:00")},
            {appel(PT, "MHJTableauDeTDOptions", {T({tk, ok}), paire("ASeparateur", texte(":"))}),
             tableau({texte("6:00"), texte("0:00")})},
            {appel(PT, "ModifierMHHTDOption", {G(tk), paire("AMHH", texte("20,5"))}), z},
            {appel(PT, "MHHTDOption", {G(tk), paire("ASeparateur", texte("h"))}), texte("20h30")},
            {appel(PT, "MHHTableauDeTDOptions", {T({tk}), paire("ASeparateur", texte("h"))}), tableau({texte("20h30")})},
            {appel(PT, "ModifierLibelleLongTDOption", {G(tk), paire("ALibelleLong", texte("Long " + x))}), z},
            {appel(PT, "LibelleLongTDOption", {G(tk)}), texte("Long " + x)},
            {appel(PT, "LibellesLongsTableauDeTDOptions", {T({tk})}), tableau({texte("Long " + x)})},
            {appel(PT, "CalendrierTDOption", {G(tk)}), defaut},
            {appel(PT, "CalendriersTableauDeTDOptions", {T({ok})}), tableau({defaut})},
            {appel(PT, "HorsDecompteHoraireTDOption", {G(tk)}), "false"},
            {appel(PT, "NePasPrendreEnCompteLeTDOptionDansLesDecomptesHoraires", {G(tk), paire("AHorsDecompte", "true")}),
             z},
            {appel(PT, "HorsDecompteHoraireTableauDeTDOptions", {T({tk, tk2})}), "[true, false]"},
            {appel(PT, "DiplomePartition", {P(pk)}), dk},
            {appel(PT, "DiplomesTableauDePartitions", {T({pk, pL})}), tableau({dk, a2})},
            {appel(PT, "PartitionsDiplome", {D(dk)}), tableau({pk})},
            {appel(PT, "DiplomeTDOption", {G(ok)}), dk},
            {appel(PT, "DiplomesTableauDeTDOptions", {T({tk, all})}), tableau({dk, a2})},
            {appel(PT, "TDOptionsDiplome", {D(dk)}), tableau({tk, tk2, ok, ok2})},
            {appel(PT, "PartitionTD", {paire("ATD", tk)}), pk},
            {appel(PT, "PartitionsTableauDeTD", {T({tk2, g1})}), tableau({pk, pD})},
            {appel(PT, "TDPartition", {P(pk)}), tableau({tk, tk2})},
            {appel(PT, "AjouterTDOptionAuRegroupement", {G(ok), R}), z},
            {appel(PT, "RegroupementsTDOption", {G(ok)}), tableau({sec})},
            {appel(PT, "CoursTDOption", {G(tk)}), "[]"},
            {appel(PT, "CoursTDOptionEntre2Dates",
                   {G(tk), paire("ADate1", "{\"date\": \"2020-01-01\"}"), paire("ADate2", "{\"date\": \"2020-02-01\"}")}),
             "[]"},
            {appel(PT, "DomaineTDOptionDansLeCours", {G(tk), K}), "[]"},
            {appel(PT, "ModifierDomaineTDOptionDansLeCours", {G(tk), K, paire("ADomaine", "[]")}), z},
            {appel(PT, "TDOptionsSontLies", {paire("ATDOption1", tk), paire("ATDOption2", tk)}), "true"},
            {appel(PT, "TDOptionsSontLies", {paire("ATDOption1", tk), paire("ATDOption2", ok)}), "false"},
            {appel(PT, "TDOptionsLiesATDOption", {G(ok)}), "[]"},
            {appel(PT, "TrierTableauDePartitionsParCle", {T({pk, pL, pk})}),
             std::stoul(pk) < std::stoul(pL) ? tableau({pk, pk, pL}) : tableau({pL, pk, pk})},
            {appel(PT, "TrierTableauDePartitionsParDiplome", {T({pL, pk})}), tableau({pk, pL})},
            {appel(PT, "TrierTableauDeTDOptionsParCle", {T({ok, tk, ok})}), tableau({tk, ok, ok})},
            {appel(PT, "TrierTableauDeTDOptionsParDiplomeEtPartition", {T({ok, g1, tk})}), tableau({tk, g1, ok})},
            {appel(PT, "TrierTableauDeTDOptionsParIdentifiant", {T({tk, tk2})}), tableau({tk2, tk})},
        };
        // Later steps build on the state this leaves: the new names, the headcount of 25 and ok's
        // place in the grouping are looked for again below.
        verifier(client, portHttp, attendus);
        {
            // These answers may also hold the demo's own entries, so they are tested for the
            // presence of a key and not against a complete list.
            const std::vector<std::string> m = lignesAppels(
                client, portHttp,
                {appel(PT, "TDOptionsRegroupement", {R}), appel(PT, "ToutesLesPartitions"),
                 appel(PT, "TousLesTDOptions"), appel(PT, "TDOptionsCours", {K}), appel(PT, "CoursTDOption", {G(g1)}),
                 appel(PT, "ProprietaireTDOption", {G(tk)}), appel(PT, "ProprietairesTableauDeTDOptions", {T({tk})})});
            // ok joined this grouping in the table above, so the grouping must now list it from
            // its side too.
            EXPECT_TRUE(contient(m[0], ok)) << m[0];
            EXPECT_TRUE(contient(m[1], pk) && contient(m[1], pL)) << m[1];
            // The diploma's key is checked as absent to show that the list holds TD and options
            // only.
            EXPECT_TRUE(contient(m[2], tk) && contient(m[2], ok2) && !contient(m[2], dk)) << m[2];
            // The demo's TD take part in the course of the diploma or not;
            // each answer agrees with the other.
            EXPECT_EQ(contient(m[3], g1), contient(m[4], cours)) << m[3] << " " << m[4];
            // The owner is what the data server stored (the clients write an
            // empty text each their own way).
            EXPECT_FALSE(m[5].starts_with("{\"fault\"") || m[6].starts_with("{\"fault\"")) << m[5] << m[6];
        }

        // The second data client is consulted in the zeep pass only; the suds pass checks the
        // answers and the deletions.
        if (client == "zeep") {
            // The second data client holds the partition renamed, the TD with
            // its headcount, the option in the grouping.
            EXPECT_TRUE(sonde.attendreEnregistrement(".PRT", "Q " + x)) << sonde.journal();
            const auto td = sonde.attendreEnregistrement(".RES", "TD y" + x);
            // The record is dereferenced just below, so the test must stop here if it never
            // arrived.
            ASSERT_TRUE(td) << sonde.journal();
            // The record is held as hexadecimal text, two characters for each byte. Offset 140
            // therefore starts at character 280, and the eight characters read there are the four
            // bytes of the headcount.
            EXPECT_EQ(td->reseau.substr(2 * 140, 8), hexa32(25)) << td->reseau;
            const auto opt = sonde.attendreEnregistrement(".RES", "Opt " + x);
            ASSERT_TRUE(opt) << sonde.journal();
            const std::string idOpt = hexa32(opt->identifiant);
            // Each link record starts with two four-byte keys of eight characters each. The option
            // must be the second one, and the first must be a different key, so a record that
            // merely repeats the option's own key does not count.
            EXPECT_TRUE(sonde.attendreTable(".RLR", [&](const std::vector<qztest::EnregistrementSonde>& t) {
                return std::any_of(t.begin(), t.end(), [&](const auto& e) {
                    return e.reseau.substr(8, 8) == idOpt && e.reseau.substr(0, 8) != idOpt;
                });
            })) << sonde.journal();

            // Refusals send nothing; nor do stored values.
            const int avant = serveur->requetes();
            // Two kinds of call are mixed here. Some are refused at a limit: a code of 17
            // characters where 16 is the maximum, week 53 where 52 is the last, a headcount of
            // 1000. Others repeat the stored value, such as headcount 25 or name "Q z", and
            // succeed with null. A table with one bad key is refused as a whole: pk, 0 must leave
            // pk in place, since the final deletions still need it.
            const Attendus refus = {
                {appel(PT, "ModifierEffectifSaisiTDOption", {G(tk), paire("AEffectif", "1000")}),
                 faute("SupSvcWTDOptionsEffectifTropGrand")},
                {appel(PT, "ModifierEffectifSaisiTDOption", {G(tk), paire("AEffectif", "25")}), z},
                {appel(PT, "ModifierCursusTDOption", {G(tk), paire("ACursus", "0")}),
                 fauteAvec("SupSvcWModulesCursusUnCursusInvalide", {"0"})},
                {appel(PT, "PartitionTD", {paire("ATD", ok)}), fauteAvec("SupSvcWTDOptionsUnTDInvalide", {ok})},
                {appel(PT, "ClesPartitionsValidesTableauDePartitions", {T({pk})}), tableau({pk})},
                {appel(PT, "ModifierNomPartition", {P(pk), N(" X")}), faute("SupSvcWTDOptionsNomPartitionAvecEspaces")},
                {appel(PT, "ModifierNomPartition", {P(pk), N("Q " + x)}), z},
                {appel(PT, "CreerPartition", {D(dk), N("")}), faute("SupSvcWTDOptionsNomPartitionVide")},
                {appel(PT, "CreerTD", {P(pk), N("T"), C(std::string(17, 'c'))}),
                 faute("SupSvcWTDOptionsACodeTropLong_D", {16})},
                {appel(PT, "ModifierMHJTDOption", {G(tk), paire("AMHJ", texte(" 2"))}),
                 faute("SupSvcWMatieresMHAvecEspaces")},
                {appel(PT, "ModifierNomTDOption", {G(tk), N("TD y" + x)}), z},
                {appel(PT, "AjouterTDOptionAuRegroupement", {G(ok), R}), z},
                {appel(PT, "AccederTDOptionParIdentifiant", {paire("AIdentifiant", texte("ID-absent"))}),
                 faute("SupSvcWTDOptionsTDOptionIdentifiantIntrouvable_S", {"ID-absent"})},
                {appel(PT, "ModifierDomaineTDOptionDansLeCours", {G(tk), K, paire("ADomaine", "[53]")}),
                 faute("SupSvcWCoursSemaineHorsLimites_D", {52})},
                {appel(PT, "SupprimerTableauDePartitions", {T({pk, "0"})}),
                 fauteAvec("SupSvcWTDOptionsUnePartitionInvalide", {"0"})},
                {appel(PT, "TDOptionsRegroupement", {paire("ARegroupement", tk)}),
                 fauteAvec("SupSvcWRegroupementsUnRegroupementInvalide", {tk})},
            };
            verifier(client, portHttp, refus);
            // One comparison covers the whole table, so a single call that reached the data server
            // is enough to fail it.
            EXPECT_EQ(serveur->requetes(), avant) << serveur->sortie.substr(serveur->sortie.size() - 2000);
        }

        // Leaving the grouping, then the deletions: a partition goes with its TD.
        const Attendus fin = {
            {appel(PT, "EnleverTDOptionDuRegroupement", {G(ok), R}), z},
            {appel(PT, "RegroupementsTDOption", {G(ok)}), "[]"},
            {appel(PT, "SupprimerTDOption", {G(ok2)}), z},
            {appel(PT, "SupprimerTableauDeTDOptions", {T({ok, ok})}), z},
            {appel(PT, "CleTDOptionEstValide", {G(ok)}), "false"},
            {appel(PT, "SupprimerTableauDePartitions", {T({pk, pk})}), z},
            {appel(PT, "ClePartitionEstValide", {P(pk)}), "false"},
            {appel(PT, "CleTDOptionEstValide", {G(tk)}), "false"},
            {appel(PD, "SupprimerDiplome", {D(dk)}), z},
            {appel(PT, "NombreTDOptions"), l0[3]},
            {appel(PT, "NombrePartitions"), l0[2]},
        };
        // The order goes from the inside out. ok leaves its grouping before it is deleted, and
        // tables naming the same key twice must be accepted. Deleting pk makes tk invalid without
        // a call of its own. Deleting the diploma then removes its unnamed partition, which is why
        // both counts are read last and must equal those of l0.
        verifier(client, portHttp, fin);
        if (client == "zeep") {
            // No call named this TD for deletion; it went with its partition, and that too must
            // reach the second client.
            EXPECT_TRUE(sonde.attendreAbsence(".RES", "TD y" + x)) << sonde.journal();
        }
    }
}
