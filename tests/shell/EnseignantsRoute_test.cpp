// The teachers port through zeep and suds against the program in client
// mode on the demo base (teachers DURAND Claire, MARTIN Julien, BERNARD
// Sophie among others): every family and one-off operation answers; a
// teacher created and changed through SOAP reaches a second data client as
// made, with the civility and the town created for it; refused calls send
// nothing; no password reaches a log.
#include "tests/shell/RouteSvcW.h"
#include "tests/support/SondeDonnees.h"

#include <algorithm>

namespace {

using namespace routesvcw;

// Passed as the port of nearly every call below; the one exception is CreerMatiere, which goes to
// PortMatieres.
const char* const PE = "PortEnseignants";

// The key goes in as the bare digits an earlier answer gave, without quotes, while the helpers
// below that carry text wrap it with texte first. A key quoted here would no longer be the number
// the operation takes.
std::string E(const std::string& k) { return paire("AEnseignant", k); }
std::string C(const std::string& k) { return paire("ACours", k); }
std::string Nom(const std::string& t) { return paire("ANom", texte(t)); }
std::string Prenom(const std::string& t) { return paire("APrenom", texte(t)); }
std::string Code(const std::string& t) { return paire("ACode", texte(t)); }
// The separator decides how an hour amount is written back: with an empty one a stored 2h00 reads
// "2h00", with ":" it reads "2:00".
std::string Sep(const std::string& t) { return paire("ASeparateur", texte(t)); }
// A date goes in as an object with a "date" member, not as bare text, although the operations
// answer it as plain text such as "1980-05-17". The day is pasted in unescaped, so it must hold
// nothing that JSON would need escaped.
std::string Date(const std::string& nom, const std::string& jour) { return paire(nom, "{\"date\": \"" + jour + "\"}"); }
// The fault expected for a teacher key that does not exist. The message is fetched with its "$1"
// mark still in it and the key is put there, so the same helper serves a single key and a bad key
// found inside an array.
std::string invalide(const std::string& cle)
{
    return StringReplaceAll(faute("SupSvcWEnseignantsUnEnseignantInvalide"), "$1", cle);
}

// Adds nothing to its base: it only gives these tests a suite name of their own.
class EnseignantsRoute : public RouteSvcW {};

} // namespace

// Both clients run one after the other against the same program and the same base. Each pass
// creates its own two teachers, takes them through the tables of calls, then deletes them, so that
// the next pass starts from the same number of teachers.
TEST_F(EnseignantsRoute, PortEnseignantsParLesDeuxClients)
{
    // A fatal failure inside a helper only returns from that helper. Without this wrapper the test
    // would go on with no program to call.
    ASSERT_NO_FATAL_FAILURE(demarrerAvecSonde());

    // The program is not started again between the passes: what the first leaves behind, such as
    // its subject, its civility and its town, is still there for the second.
    for (const std::string client : {"zeep", "suds"}) {
        SCOPED_TRACE(client);
        // "z" for zeep and "s" for suds. It ends the names, codes and identifiers made below, so
        // that the second pass cannot meet a value the first one stored.
        const std::string x = client.substr(0, 1);
        // The first name is given at creation and replaced by the third early in the table. The
        // new name still begins with Z, which the sort by name relies on to put this teacher after
        // DURAND and MARTIN.
        const std::string nom1 = "Zola " + x, nom2 = "Yourcenar " + x, neuf = "Zola neuf " + x;
        // Values no earlier pass has used, such as "Drz" and "Quimper z", so that setting them on
        // a teacher has to create the civility and the town. "Mme", also set below, is by contrast
        // already carried by a teacher of the base.
        const std::string civilite = "Dr" + x, ville = "Quimper " + x;
        // The answers come back in the order of the calls and are read by index. The count and the
        // list stand first because they must describe the base before the two creations.
        // CoursEnseignant is given a key that does not exist, and the subject created after it
        // shows that a refused call does not stop the rest. In the subject's label the literal is
        // cut after \xA9, since the "e" that follows would otherwise be read as part of the
        // hexadecimal escape.
        const std::vector<std::string> d = lignesAppels(
            client, portHttp,
            {appel(PE, "NombreEnseignants"), appel(PE, "TousLesEnseignants"),
             appel(PE, "AccederEnseignantParNomPrenomEtCode", {Nom("DURAND"), Prenom("Claire"), Code("DUR")}),
             appel(PE, "AccederEnseignantParNomPrenomEtCode", {Nom("MARTIN"), Prenom("Julien"), Code("MAR")}),
             appel(PE, "CreerEnseignant", {Nom(nom1), Prenom("Eve"), Code("Z1" + x)}),
             appel(PE, "CreerEnseignantAvecIdentifiant",
                   {Nom(nom2), Prenom("Marguerite"), Code("Z2" + x), paire("AIdentifiant", texte("ID-" + x))}),
             appel(PE, "CoursEnseignant", {E("0")}),
             {"PortMatieres", "CreerMatiere",
              tableau({paire("ALibelle", texte("Enseign\xC3\xA9" "e " + x)), paire("ACode", texte("ENS-" + x))})}});
        // Index 6 is skipped: it is the refused call, checked on its own below.
        const std::string dur = d[2], mar = d[3], t1 = d[4], t2 = d[5], matiere = d[7];
        // These answers become arguments of the later calls, so a fault text in place of a key
        // must end the test here, where the message shows it, rather than spoil every row that
        // uses it.
        for (const std::string& k : {dur, mar, t1, t2, matiere})
            ASSERT_TRUE(estCle(k)) << k;
        EXPECT_EQ(d[6], invalide("0"));
        // Keys hold no comma, so n keys are parted by n - 1 commas: "[4, 7, 9]" has two and counts
        // as three. An empty list would count as one, which cannot arise here because the base
        // already has teachers.
        EXPECT_EQ(std::count(d[1].begin(), d[1].end(), ',') + 1, std::stoi(d[0])) << d[1];

        // A separate run of the client, because its argument is a key that the first run returned.
        const std::vector<std::string> e =
            lignesAppels(client, portHttp, {appel(PE, "CoursEnseignant", {E(dur)})});
        // An empty list is "[]", two characters long. The table needs a real course to put the new
        // teacher in, so the test stops if DURAND has none.
        ASSERT_TRUE(e[0].size() > 2) << e[0];
        // Takes the first key of the list: in "[12, 15]" the first comma is at position 3, so two
        // characters are taken from position 1, giving "12". With a single key the closing bracket
        // ends it instead, and "[7]" gives "7".
        const std::string cours = e[0].substr(1, e[0].find_first_of(",]") - 1);
        // Expected both from operations that return nothing and from reads of an empty text, as
        // when the civility has been set to "".
        const std::string z = "null";
        // The order of the rows matters: each read expects what the changes above it stored. The
        // domain [2, 1, 2] comes back as [1, 2], sorted and without the duplicate, and giving
        // weeks is what puts the teacher in the course; an empty domain takes him out again. The
        // key filters and the sort by key keep duplicates. In the sort by identifier, "ID-z" comes
        // before "ID1-z" because the hyphen precedes the digit 1.
        const Attendus attendus = {
            {appel(PE, "CleEnseignantEstValide", {E(t1)}), "true"},
            {appel(PE, "ClesEnseignantsValidesTableauDEnseignants", {T({t1, "0", dur})}), tableau({t1, dur})},
            {appel(PE, "ClesEnseignantsInvalidesTableauDEnseignants", {T({t1, "0", dur})}), "[0]"},
            {appel(PE, "AccederEnseignantParIdentifiant", {paire("AIdentifiant", texte("ID-" + x))}), t2},
            {appel(PE, "NomEnseignant", {E(t1)}), texte(nom1)},
            {appel(PE, "ModifierNomEnseignant", {E(t1), Nom(neuf)}), z},
            {appel(PE, "NomsTableauDEnseignants", {T({t1, dur})}), tableau({texte(neuf), texte("DURAND")})},
            {appel(PE, "PrenomEnseignant", {E(dur)}), texte("Claire")},
            {appel(PE, "ModifierPrenomEnseignant", {E(t1), Prenom("Emile")}), z},
            {appel(PE, "PrenomsTableauDEnseignants", {T({t1, mar})}), tableau({texte("Emile"), texte("Julien")})},
            {appel(PE, "CodeEnseignant", {E(t1)}), texte("Z1" + x)},
            {appel(PE, "ModifierCodeEnseignant", {E(t1), Code("Z3" + x)}), z},
            {appel(PE, "CodesTableauDEnseignants", {T({t1, dur})}), tableau({texte("Z3" + x), texte("DUR")})},
            {appel(PE, "ModifierMotDePasseEnseignant", {E(t1), paire("AMotDePasse", texte("mdp-" + x))}), z},
            {appel(PE, "IdentifiantEnseignant", {E(t2)}), texte("ID-" + x)},
            {appel(PE, "ModifierIdentifiantEnseignant", {E(t1), paire("AIdentifiant", texte("ID1-" + x))}), z},
            {appel(PE, "IdentifiantsTableauDEnseignants", {T({t1, t2})}),
             tableau({texte("ID1-" + x), texte("ID-" + x)})},
            {appel(PE, "EMailEnseignant", {E(dur)}), texte("claire.durand@lycee-demo.fr")},
            {appel(PE, "ModifierEMailEnseignant", {E(t1), paire("AEMail", texte("zola@" + x + ".fr"))}), z},
            {appel(PE, "EMailsTableauDEnseignants", {T({t1})}), tableau({texte("zola@" + x + ".fr")})},
            {appel(PE, "CiviliteEnseignant", {E(dur)}), texte("Mme")},
            {appel(PE, "ModifierCiviliteEnseignant", {E(t1), paire("ACivilite", texte(civilite))}), z},
            {appel(PE, "ModifierCiviliteEnseignant", {E(t2), paire("ACivilite", texte("Mme"))}), z},
            {appel(PE, "CivilitesTableauDEnseignants", {T({t1, t2, mar})}),
             tableau({texte(civilite), texte("Mme"), texte("M.")})},
            {appel(PE, "ModifierCiviliteEnseignant", {E(t2), paire("ACivilite", texte(""))}), z},
            {appel(PE, "CiviliteEnseignant", {E(t2)}), z},
            {appel(PE, "ModifierMHJEnseignant", {E(t1), paire("AMHJ", texte("2h00"))}), z},
            {appel(PE, "MHJEnseignant", {E(t1), Sep("")}), texte("2h00")},
            {appel(PE, "MHJTableauDEnseignants", {T({t1}), Sep(":")}), tableau({texte("2:00")})},
            {appel(PE, "ModifierMHHEnseignant", {E(t1), paire("AMHH", texte("9h30"))}), z},
            {appel(PE, "MHHEnseignant", {E(t1), Sep("")}), texte("9h30")},
            {appel(PE, "MHHTableauDEnseignants", {T({t1}), Sep(":")}), tableau({texte("9:30")})},
            {appel(PE, "ModifierApportAnnuelEnseignant", {E(t1), paire("AApportAnnuel", texte("1h30"))}), z},
            {appel(PE, "ApportAnnuelEnseignant", {E(t1), Sep("")}), texte("1h30")},
            {appel(PE, "ApportsAnnuelsTableauDEnseignants", {T({t1}), Sep(":")}), tableau({texte("1:30")})},
            {appel(PE, "ModifierNomJeuneFilleEnseignant", {E(t1), paire("ANomJeuneFille", texte("Aubert"))}), z},
            {appel(PE, "NomJeuneFilleEnseignant", {E(t1)}), texte("Aubert")},
            {appel(PE, "NomsJeuneFilleTableauDEnseignants", {T({t1})}), tableau({texte("Aubert")})},
            {appel(PE, "ModifierDateDeNaissanceEnseignant", {E(t1), Date("ADateDeNaissance", "1980-05-17")}), z},
            {appel(PE, "DateDeNaissanceEnseignant", {E(t1)}), "\"1980-05-17\""},
            {appel(PE, "DatesDeNaissanceTableauDEnseignants", {T({t1})}), "[\"1980-05-17\"]"},
            {appel(PE, "ModifierAdresse1Enseignant", {E(t1), paire("AAdresse1", texte("1 rue Haute"))}), z},
            {appel(PE, "Adresse1Enseignant", {E(t1)}), texte("1 rue Haute")},
            {appel(PE, "Adresses1TableauDEnseignants", {T({t1})}), tableau({texte("1 rue Haute")})},
            {appel(PE, "ModifierAdresse2Enseignant", {E(t1), paire("AAdresse2", texte("B\xC3\xA2t. B"))}), z},
            {appel(PE, "Adresse2Enseignant", {E(t1)}), "\"B\\u00e2t. B\""},
            {appel(PE, "Adresses2TableauDEnseignants", {T({t1})}), "[\"B\\u00e2t. B\"]"},
            {appel(PE, "ModifierCodePostalEnseignant", {E(t1), paire("ACodePostal", texte("29000"))}), z},
            {appel(PE, "CodePostalEnseignant", {E(t1)}), "29000"},
            {appel(PE, "CodesPostauxTableauDEnseignants", {T({t1})}), "[29000]"},
            {appel(PE, "ModifierVilleEnseignant", {E(t1), paire("AVille", texte(ville))}), z},
            {appel(PE, "ModifierVilleEnseignant", {E(t2), paire("AVille", texte("Nantes"))}), z},
            {appel(PE, "VilleEnseignant", {E(t1)}), texte(ville)},
            {appel(PE, "VillesTableauDEnseignants", {T({t1, t2})}), tableau({texte(ville), texte("Nantes")})},
            {appel(PE, "ModifierTelephoneFixeEnseignant", {E(t1), paire("ATelephoneFixe", texte("02 98 00 00 00"))}),
             z},
            {appel(PE, "TelephoneFixeEnseignant", {E(t1)}), texte("02 98 00 00 00")},
            {appel(PE, "TelephonesFixesTableauDEnseignants", {T({t1})}), "[02 98 00 00 00]"},
            {appel(PE, "ModifierTelephonePortableEnseignant",
                   {E(t1), paire("ATelephonePortable", texte("06 00 00 00 00"))}),
             z},
            {appel(PE, "TelephonePortableEnseignant", {E(t1)}), texte("06 00 00 00 00")},
            {appel(PE, "TelephonesPortablesTableauDEnseignants", {T({t1})}), "[06 00 00 00 00]"},
            // No user of the demo base has a name to give as an owner.
            {appel(PE, "ProprietaireEnseignant", {E(t1)}), z},
            {appel(PE, "ProprietairesTableauDEnseignants", {T({t1})}), "[]"},
            {appel(PE, "OccupationAnnuelleEnseignant", {E(t1), Sep("")}), texte("0h00")},
            {appel(PE, "OccupationsAnnuellesTableauDEnseignants", {T({dur}), Sep(":")}), "*"},
            {appel(PE, "PonderationEnseignant", {E(dur)}), "*"},
            {appel(PE, "PonderationsTableauDEnseignants", {T({t1})}), "*"},
            // The demo base does not manage apprenticeship hours: empty texts.
            {appel(PE, "T1Enseignant", {E(dur)}), z},
            {appel(PE, "T1TableauDEnseignants", {T({t1})}), "[]"},
            {appel(PE, "T2ConvEnseignant", {E(dur)}), z},
            {appel(PE, "T2ConvTableauDEnseignants", {T({dur})}), "[]"},
            {appel(PE, "T2RealEnseignant", {E(dur)}), z},
            {appel(PE, "T2RealTableauDEnseignants", {T({dur})}), "[]"},
            {appel(PE, "T3Enseignant", {E(dur)}), z},
            {appel(PE, "T3TableauDEnseignants", {T({dur})}), "[]"},
            {appel(PE, "MatieresEnseignant", {E(t1)}), "[]"},
            {appel(PE, "AjouterMatiereEnseignant", {E(t1), paire("AMatiere", matiere)}), z},
            {appel(PE, "MatieresEnseignant", {E(t1)}), tableau({matiere})},
            {appel(PE, "EnleverMatiereEnseignant", {E(t1), paire("AMatiere", matiere)}), z},
            {appel(PE, "MatieresEnseignant", {E(t1)}), "[]"},
            {appel(PE, "CoursEnseignantEntre2Dates",
                   {E(t1), Date("ADate1", "2026-09-07"), Date("ADate2", "2027-07-01")}),
             "[]"},
            {appel(PE, "ModifierDomaineEnseignantDansLeCours", {E(t1), C(cours), paire("ADomaine", "[2, 1, 2]")}), z},
            {appel(PE, "DomaineEnseignantDansLeCours", {E(t1), C(cours)}), "[1, 2]"},
            {appel(PE, "CoursEnseignant", {E(t1)}), tableau({cours})},
            {appel(PE, "CoursEnseignantEntre2Dates",
                   {E(t1), Date("ADate1", "2026-09-07"), Date("ADate2", "2026-09-20")}),
             tableau({cours})},
            {appel(PE, "ModifierDomaineEnseignantDansLeCours", {E(t1), C(cours), paire("ADomaine", "[]")}), z},
            {appel(PE, "DomaineEnseignantDansLeCours", {E(t1), C(cours)}), "[]"},
            {appel(PE, "CoursEnseignant", {E(t1)}), "[]"},
            // The base is read with every teacher extracted: take one off first.
            {appel(PE, "ExtraireTableauDEnseignants", {T({mar}), paire("ASontExtraits", "false")}), z},
            {appel(PE, "EnseignantEstExtrait", {E(mar)}), "false"},
            {appel(PE, "ExtraireEnseignant", {E(mar), paire("AEstExtrait", "true")}), z},
            {appel(PE, "EnseignantEstExtrait", {E(mar)}), "true"},
            {appel(PE, "ExtraireEnseignant", {E(dur), paire("AEstExtrait", "false")}), z},
            {appel(PE, "RestreindreTableauDEnseignantsAuxEnseignantsExtraits", {T({mar, dur, mar})}),
             tableau({mar, mar})},
            {appel(PE, "ExtraireTableauDEnseignants", {T({dur}), paire("ASontExtraits", "true")}), z},
            {appel(PE, "TrierTableauDEnseignantsParCle", {T({t1, dur, t1})}), tries({t1, dur, t1})},
            {appel(PE, "TrierTableauDEnseignantsParNomPrenomEtCode", {T({t1, mar, dur})}), tableau({dur, mar, t1})},
            // Emile, Claire, Julien.
            {appel(PE, "TrierTableauDEnseignantsParPrenomEtNom", {T({t1, mar, dur})}), tableau({dur, t1, mar})},
            {appel(PE, "TrierTableauDEnseignantsParIdentifiant", {T({t1, t2})}), tableau({t2, t1})},
        };
        // Once the table has run, the new teacher is again without subject and without course, and
        // the demo teachers taken off extraction are put back. The checks that follow start from
        // that state.
        verifier(client, portHttp, attendus);
        // The teacher was in the course only for this while.
        EXPECT_EQ(lignesAppels(client, portHttp, {appel(PE, "EnseignantsCours", {C(cours)})})[0].find(t1),
                  std::string::npos);

        // The records are looked for in this pass only, and the bytes compared below spell the "z"
        // of its suffix.
        if (client == "zeep") {
            // The second data client holds the teacher as created and
            // changed, with the civility and the town made for him.
            const auto prof = sonde.attendreEnregistrement(".RES", neuf);
            // Waited for under the new name, so the renaming itself must have reached the second
            // client. The test stops if it has not, since the record is dereferenced just after.
            ASSERT_TRUE(prof) << sonde.journal();
            // The record's bytes are compared as hexadecimal text. The code is searched for with
            // its length in front: 3, then the characters of "Z3z", the code given by the change
            // and not the "Z1z" of the creation.
            EXPECT_NE(prof->reseau.find(qztest::hexaMajuscules({3, 'Z', '3', 'z'})), std::string::npos)
                << prof->reseau;
            // The civility was only ever given as a text on a teacher. Finding it in its own table
            // shows that a record was made for it and sent.
            const auto civ = sonde.attendreEnregistrement(".CIV", civilite);
            const auto lieu = sonde.attendreEnregistrement(".LIE", ville);
            ASSERT_TRUE(civ && lieu) << sonde.journal();
            // The name and the postal code must be found in the same record: 5, then the
            // characters of "29000". Either of them in two different records would not do.
            EXPECT_TRUE(sonde.attendreTable(".RES", [&](const std::vector<qztest::EnregistrementSonde>& t) {
                return std::any_of(t.begin(), t.end(), [&](const auto& r) {
                    return r.nom == neuf &&
                           r.reseau.find(qztest::hexaMajuscules({5, '2', '9', '0', '0', '0'})) != std::string::npos;
                });
            })) << sonde.journal();

            // Refusals send nothing; nor do stored values.
            const int avant = serveur->requetes();
            // Two kinds of calls are mixed: refused ones, and changes to the value already stored,
            // which answer null. The lengths and the week go one past their limit: 17 characters
            // for 16, 31 for 30, week 53 for 52. Taking the subject off is refused because the
            // table above already did so. In the last row one bad key refuses the whole array, so
            // the valid teacher beside it is not deleted and remains for the deletion below.
            const Attendus refus = {
                {appel(PE, "CreerEnseignant", {Nom(" Nom"), Prenom(""), Code("")}),
                 faute("SupSvcWEnseignantsNomAvecEspaces")},
                {appel(PE, "ModifierNomEnseignant", {E(t1), Nom("")}), faute("SupSvcWEnseignantsNomVide")},
                {appel(PE, "ModifierCodeEnseignant", {E(t1), Code(std::string(17, 'c'))}),
                 faute("SupSvcWEnseignantsACodeTropLong_D", {16})},
                {appel(PE, "ModifierNomEnseignant", {E(t1), Nom(neuf)}), z},
                {appel(PE, "ModifierCiviliteEnseignant", {E(t1), paire("ACivilite", texte(civilite))}), z},
                {appel(PE, "ModifierVilleEnseignant", {E(t1), paire("AVille", texte(ville))}), z},
                {appel(PE, "ModifierCiviliteEnseignant", {E(t1), paire("ACivilite", texte("Mme "))}),
                 faute("SupSvcWEnseignantsCiviliteAvecEspaces")},
                {appel(PE, "ModifierMotDePasseEnseignant", {E(t1), paire("AMotDePasse", texte(std::string(31, 'm')))}),
                 faute("SupSvcWEnseignantsAMDPTropLong_D", {30})},
                {appel(PE, "ModifierMHJEnseignant", {E(t1), paire("AMHJ", texte(" 2"))}),
                 faute("SupSvcWMatieresMHAvecEspaces")},
                {appel(PE, "ModifierApportAnnuelEnseignant", {E(t1), paire("AApportAnnuel", texte("1h75"))}),
                 faute("SupSvcWMatieresMHChampMalForme")},
                {appel(PE, "ModifierProprietaireEnseignant", {E(t1), paire("AProprietaire", texte("Personne"))}),
                 faute("SupSvcWMatieresProprietaireNonTrouve_S", {"Personne"})},
                {appel(PE, "AccederEnseignantParNomPrenomEtCode", {Nom("Personne"), Prenom(""), Code("")}),
                 faute("SupSvcWEnseignantsIntrouvable_SSS", {"Personne", "", ""})},
                {appel(PE, "NomEnseignant", {E("0")}), invalide("0")},
                {appel(PE, "EnleverMatiereEnseignant", {E(t1), paire("AMatiere", matiere)}),
                 fauteRefus("SupSvcWEnseignantsEchecSuppressionMAtiere_DD", {std::stoi(t1), std::stoi(matiere)})},
                {appel(PE, "ModifierDomaineEnseignantDansLeCours", {E(t1), C(cours), paire("ADomaine", "[53]")}),
                 faute("SupSvcWCoursSemaineHorsLimites_D", {52})},
                {appel(PE, "ModifierDomaineEnseignantDansLeCours", {E(t1), C(cours), paire("ADomaine", "[]")}), z},
                {appel(PE, "SupprimerTableauDEnseignants", {T({t1, "0"})}), invalide("0")},
            };
            // The answers are checked before the count is compared, so that every call has been
            // answered by then.
            verifier(client, portHttp, refus);
            // The count was taken just before these calls. It must not have moved at all, so even
            // a single request sent for a refused or unchanged value fails here.
            EXPECT_EQ(serveur->requetes(), avant) << serveur->sortie.substr(serveur->sortie.size() - 2000);
        }

        // The same key given twice to the array deletion is accepted and answers null. With both
        // created teachers gone, neither key is valid any more and the number of teachers is again
        // the one read first in this pass, before the creations.
        verifier(client, portHttp,
                 {{appel(PE, "SupprimerEnseignant", {E(t2)}), z},
                  {appel(PE, "SupprimerTableauDEnseignants", {T({t1, t1})}), z},
                  {appel(PE, "ClesEnseignantsValidesTableauDEnseignants", {T({t1, t2})}), "[]"},
                  {appel(PE, "NombreEnseignants"), d[0]}});
        // Only this pass has seen the record arrive at the second client, so only here does its
        // absence show that the deletion was passed on.
        if (client == "zeep") {
            EXPECT_TRUE(sonde.attendreAbsence(".RES", neuf)) << sonde.journal();
        }
    }
    // Neither the passwords nor the Authorization header reach a log.
    for (const Processus* p : {svc.get(), serveur.get()})
        for (const char* secret : {"SECRET", "Authorization", "QUJDOlNFQ1JFVA==", "mdp-z", "mdp-s"})
            EXPECT_EQ(p->sortie.find(secret), std::string::npos) << secret;
}
