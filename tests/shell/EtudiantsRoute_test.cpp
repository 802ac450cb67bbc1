// The students port through zeep and suds against the program in client
// mode on the demo base with the management by students on: every family
// and one-off operation answers; a student made and changed through SOAP
// reaches a second data client; refused calls send nothing. On the demo
// base as it is (no management by students) every call is refused.
#include "tests/shell/RouteSvcW.h"
#include "tests/support/SondeDonnees.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

using namespace routesvcw;

const char* const PE = "PortEtudiants";

// Keys go into the argument bare, as E, Dip and TD do, while names and identifiers pass through
// texte first. A key read from one answer can therefore be handed straight to the next call.
std::string E(const std::string& k) { return paire("AEtudiant", k); }
std::string N(const std::string& t) { return paire("ANom", texte(t)); }
std::string P(const std::string& t) { return paire("APrenom", texte(t)); }
std::string I(const std::string& t) { return paire("AIdentifiant", texte(t)); }
// The date travels as a JSON object with a single date member, not through texte. Answers come
// back the other way: DateDeNaissanceEtudiant is expected to give the plain text 2008-01-01.
std::string Dn(const std::string& iso) { return paire("ADateDeNaissance", "{\"date\": \"" + iso + "\"}"); }
std::string Dip(const std::string& k) { return paire("ADiplome", k); }
std::string TD(const std::string& k) { return paire("ATDOption", k); }

// The expected text from faute still holds the mark $1, which is replaced here by the key. It
// suits messages that name one invalid key; messages with typed arguments get them through the
// second parameter of faute instead.
std::string invalide(const char* cle, const std::string& k) { return StringReplaceAll(faute(cle), "$1", k); }
std::string etudiantInvalide(const std::string& k) { return invalide("SupSvcWEtudiantsUnEtudiantInvalide", k); }

// The keys of a result line ("[1, 2]"); nothing for "[]".
std::vector<std::string> cles(const std::string& ligne)
{
    std::vector<std::string> r;
    std::string k;
    // A key is stored when the character after it is not a digit, so the closing bracket is what
    // releases the last one: in "[1, 2]" the comma stores 1 and the bracket stores 2. A line of
    // bare digits such as "12" would therefore give an empty list, so single-key answers are not
    // passed through here.
    for (char c : ligne) {
        if (c >= '0' && c <= '9')
            k += c;
        else if (!k.empty()) {
            r.push_back(k);
            k.clear();
        }
    }
    return r;
}
// Compares whole keys. A plain text search would find key 1 inside "[12, 31]"; here that line
// gives 12 and 31, and 1 is not among them.
bool contient(const std::string& ligne, const std::string& cle)
{
    const auto c = cles(ligne);
    return std::find(c.begin(), c.end(), cle) != c.end();
}

class EtudiantsRoute : public RouteSvcW {
protected:
    // The demo seed with the management by students switched on.
    void demarrerAvecEtudiants()
    {
        std::ifstream f(graineDemo(), std::ios::binary);
        // The seed is copied whole and two lines are added to the copy, so the demo file itself
        // stays unchanged for the test that needs it without students. The added text opens with a
        // line break so that its first line stands apart even if the seed does not end with one.
        // The user has a code, CLA, that differs from the name, Claire: the owner checks give the
        // name and read back the code.
        std::stringstream s;
        // A user known by name, to be given as an owner.
        s << f.rdbuf() << "\nbase students=1\nuser number=3 code=CLA password=x display=Claire name=Claire\n";
        const fs::path graine = dossier.path() / "etudiants.seed";
        // The stream is a temporary, destroyed at the end of this statement, which flushes and
        // closes the file. With a named stream the last bytes could still be in its buffer when
        // demarrer reads the seed.
        std::ofstream(graine, std::ios::binary) << s.str();
        demarrer(graine);
    }
};

} // namespace

// Reads reference data from two demo students, then runs the same life cycle through each client:
// create two students, change and read them, list them, move one, then delete both. Both passes
// work on the same running base, so the first must leave the student count as it found it, and the
// names and identifiers it gives carry a letter for the client.
TEST_F(EtudiantsRoute, PortEtudiantsParLesDeuxClients)
{
    // An ASSERT that fails inside a helper leaves just that helper. The wrapper stops the test as
    // well, so nothing below runs without a program or a probe.
    ASSERT_NO_FATAL_FAILURE(demarrerAvecEtudiants());
    ASSERT_NO_FATAL_FAILURE(demarrerSonde());

    // A student of the demo in Seconde A, one of its half-groups and an
    // option; a student of Seconde B.
    const std::vector<std::string> l0 = lignesAppels(
        "zeep", portHttp,
        {appel(PE, "AccederEtudiantParNomPrenomEtDateDeNaissance", {N("MARTIN"), P("Lucas"), Dn("2010-01-01")}),
         appel(PE, "AccederEtudiantParNomPrenomEtDateDeNaissance", {N("ANDRE"), P("Rose"), Dn("2010-06-02")})});
    const std::string m = l0[0], mb = l0[1];
    // A successful lookup gives a bare number. A fault contains other characters, and without this
    // check its text would be sent on as a key by all the calls that follow.
    ASSERT_EQ(m.find_first_not_of("0123456789"), std::string::npos) << m;
    ASSERT_EQ(mb.find_first_not_of("0123456789"), std::string::npos) << mb;
    const std::vector<std::string> l1 =
        lignesAppels("zeep", portHttp,
                     {appel(PE, "DiplomeEtudiant", {E(m)}), appel(PE, "DiplomeEtudiant", {E(mb)}),
                      appel(PE, "TDOptionsEtudiant", {E(m)}), appel(PE, "RegroupementsEtudiant", {E(m)}),
                      appel(PE, "CoursEtudiant", {E(m)})});
    // The indexes follow the order of the calls above; l1[2], the TD options, is used further
    // down. The groupings and courses are kept as whole lines because the new student, once placed
    // like this one, must give exactly the same text.
    const std::string secA = l1[0], secB = l1[1], regroupementsM = l1[3], coursM = l1[4];
    // "0" is what DiplomeEtudiant answers for a student in no diploma. The two diplomas must also
    // differ, or the later move from one to the other would prove nothing.
    ASSERT_NE(secA, "0");
    ASSERT_NE(secB, "0");
    ASSERT_NE(secA, secB);
    ASSERT_EQ(cles(l1[2]).size(), 2u) << l1[2];
    ASSERT_FALSE(cles(regroupementsM).empty()) << regroupementsM;
    ASSERT_FALSE(cles(coursM).empty()) << coursM;
    // Any course of the reference student will do. Since it comes from that student's own list,
    // EtudiantsCours must later name both that student and the new one.
    const std::string cours = cles(coursM)[0];
    // The first of the two options is the one the new student joins. The later comparison with
    // regroupementsM and coursM relies on the diploma and this option alone giving the same
    // groupings and courses as the reference student has.
    const std::string td = cles(l1[2])[0];

    for (const std::string client : {"zeep", "suds"}) {
        SCOPED_TRACE(client);
        // For zeep the letters are z and Z, for suds s and S. The small one goes into identifiers
        // (ETU-z), the capital into names (NOUVEAUZ).
        const std::string x = client.substr(0, 1), X = client == "zeep" ? "Z" : "S";
        // Taken before the creations and kept as text: it is the base for the "+ 2" checks, and
        // the exact answer expected once both students are deleted.
        const std::string nombre = lignesAppels(client, portHttp, {appel(PE, "NombreEtudiants")})[0];
        const std::vector<std::string> c =
            lignesAppels(client, portHttp,
                         {appel(PE, "CreerEtudiantAvecIdentifiant", {N("NOUVEAU" + X), P("Eve"), Dn("2008-01-01"),
                                                                     I("ETU-" + x)}),
                          appel(PE, "CreerEtudiant", {N("AUTRE" + X), P(""), Dn("2008-02-02")})});
        // The first student has an identifier and a first name, the second has neither, which
        // shows that both may be missing at creation. The second receives its identifier later
        // through ModifierIdentifiantEtudiant.
        const std::string e = c[0], h = c[1];
        ASSERT_EQ(e.find_first_not_of("0123456789"), std::string::npos) << e;
        ASSERT_EQ(h.find_first_not_of("0123456789"), std::string::npos) << h;
        const std::string national = client == "zeep" ? "A-123456789Z" : "A-123456789S";
        // The test does not assume which key is the smaller; it works out the expected order for
        // the sort by key. The comparison is on numbers because as texts "10" would come before
        // "9".
        const bool eAvant = std::stoul(e) < std::stoul(h);

        const std::string z = "null";
        // The rows build on one another and must keep their order: the search by name has to come
        // before the rename to LEROY. Several answers differ from what was sent: the search
        // ignores case, "f" is read back as "F", "ANNECY" as "Annecy", and the owner "Claire" as
        // "CLA". The second student's sex is never set and reads "M". Joining the same diploma
        // twice is accepted and still lists it once. The option is left and joined again, so the
        // student ends in secA and td, which the lists below need.
        const Attendus attendus = {
            {appel(PE, "CleEtudiantEstValide", {E(e)}), "true"},
            {appel(PE, "CleEtudiantEstValide", {E("0")}), "false"},
            {appel(PE, "ClesEtudiantsValidesTableauDEtudiants", {T({e, "0", h})}), tableau({e, h})},
            {appel(PE, "ClesEtudiantsInvalidesTableauDEtudiants", {T({e, "0", h})}), "[0]"},
            {appel(PE, "NombreEtudiants"), std::to_string(std::stoi(nombre) + 2)},
            {appel(PE, "AccederEtudiantParNomPrenomEtDateDeNaissance", {N("nouveau" + x), P("EVE"), Dn("2008-01-01")}),
             e},
            {appel(PE, "AccederEtudiantParIdentifiant", {I("ETU-" + x)}), e},
            // The twenty fields: changed, read, read as an array.
            {appel(PE, "ModifierNomEtudiant", {E(e), N("LEROY" + X)}), z},
            {appel(PE, "NomEtudiant", {E(e)}), texte("LEROY" + X)},
            {appel(PE, "NomsTableauDEtudiants", {T({e, h})}), tableau({texte("LEROY" + X), texte("AUTRE" + X)})},
            {appel(PE, "ModifierPrenomEtudiant", {E(e), P("Eva")}), z},
            {appel(PE, "PrenomEtudiant", {E(e)}), texte("Eva")},
            {appel(PE, "PrenomsTableauDEtudiants", {T({e})}), tableau({texte("Eva")})},
            {appel(PE, "DateDeNaissanceEtudiant", {E(e)}), texte("2008-01-01")},
            {appel(PE, "ModifierDateDeNaissanceEtudiant", {E(e), Dn("2008-03-04")}), z},
            {appel(PE, "DatesDeNaissancesTableauDEtudiants", {T({e, h})}),
             tableau({texte("2008-03-04"), texte("2008-02-02")})},
            {appel(PE, "ModifierIdentifiantEtudiant", {E(h), I("ETU-" + x + "2")}), z},
            {appel(PE, "IdentifiantEtudiant", {E(h)}), texte("ETU-" + x + "2")},
            {appel(PE, "IdentifiantsTableauDEtudiants", {T({h, e})}), tableau({texte("ETU-" + x + "2"), texte("ETU-" + x)})},
            {appel(PE, "ModifierEMailEtudiant", {E(e), paire("AEMail", texte("eva@ecole.fr"))}), z},
            {appel(PE, "EMailEtudiant", {E(e)}), texte("eva@ecole.fr")},
            {appel(PE, "EMailsTableauDEtudiants", {T({e})}), tableau({texte("eva@ecole.fr")})},
            {appel(PE, "ModifierSexeEtudiant", {E(e), paire("ASexe", texte("f"))}), z},
            {appel(PE, "SexeEtudiant", {E(e)}), texte("F")},
            {appel(PE, "SexesTableauDEtudiants", {T({e, h})}), tableau({texte("F"), texte("M")})},
            {appel(PE, "ModifierNumeroNationalEtudiant", {E(e), paire("ANumeroNational", texte(national))}), z},
            {appel(PE, "NumeroNationalEtudiant", {E(e)}), texte(national)},
            {appel(PE, "NumerosNationauxTableauDEtudiants", {T({e})}), tableau({texte(national)})},
            {appel(PE, "ModifierNomJeuneFilleEtudiant", {E(e), paire("ANomJeuneFille", texte("DURAND"))}), z},
            {appel(PE, "NomJeuneFilleEtudiant", {E(e)}), texte("DURAND")},
            {appel(PE, "NomsJeuneFilleTableauDEtudiants", {T({e})}), tableau({texte("DURAND")})},
            {appel(PE, "ModifierLieuDeNaissanceEtudiant", {E(e), paire("AVille", texte("Annecy"))}), z},
            {appel(PE, "LieuDeNaissanceEtudiant", {E(e)}), texte("Annecy")},
            {appel(PE, "LieuxDeNaissanceTableauDEtudiants", {T({e})}), tableau({texte("Annecy")})},
            {appel(PE, "ModifierNationaliteEtudiant", {E(e), paire("ANationalite", texte("Suisse"))}), z},
            {appel(PE, "NationaliteEtudiant", {E(e)}), texte("Suisse")},
            {appel(PE, "NationalitesTableauDEtudiants", {T({e})}), tableau({texte("Suisse")})},
            {appel(PE, "ModifierAdresse1Etudiant", {E(e), paire("AAdresse1", texte("3 rue des Lilas"))}), z},
            {appel(PE, "Adresse1Etudiant", {E(e)}), texte("3 rue des Lilas")},
            {appel(PE, "Adresses1TableauDEtudiants", {T({e})}), tableau({texte("3 rue des Lilas")})},
            {appel(PE, "ModifierAdresse2Etudiant", {E(e), paire("AAdresse2", texte("Bat. B"))}), z},
            {appel(PE, "Adresse2Etudiant", {E(e)}), texte("Bat. B")},
            {appel(PE, "Adresses2TableauDEtudiants", {T({e})}), tableau({texte("Bat. B")})},
            {appel(PE, "ModifierCodePostalEtudiant", {E(e), paire("ACodePostal", texte("CH-12"))}), z},
            {appel(PE, "CodePostalEtudiant", {E(e)}), texte("CH-12")},
            {appel(PE, "CodesPostauxTableauDEtudiants", {T({e})}), tableau({texte("CH-12")})},
            {appel(PE, "ModifierVilleEtudiant", {E(e), paire("AVille", texte("ANNECY"))}), z},
            {appel(PE, "VilleEtudiant", {E(e)}), texte("Annecy")},
            {appel(PE, "VillesTableauDEtudiants", {T({e})}), tableau({texte("Annecy")})},
            {appel(PE, "ModifierTelephoneFixeEtudiant", {E(e), paire("ATelephoneFixe", texte("+33 450 00 00"))}), z},
            {appel(PE, "TelephoneFixeEtudiant", {E(e)}), texte("+33 450 00 00")},
            {appel(PE, "TelephonesFixesTableauDEtudiants", {T({e})}), tableau({texte("+33 450 00 00")})},
            {appel(PE, "ModifierTelephonePortableEtudiant", {E(e), paire("ATelephonePortable", texte("+33 600 00 00"))}),
             z},
            {appel(PE, "TelephonePortableEtudiant", {E(e)}), texte("+33 600 00 00")},
            {appel(PE, "TelephonesPortablesTableauDEtudiants", {T({e})}), tableau({texte("+33 600 00 00")})},
            {appel(PE, "LEtudiantEstRedoublant", {E(e)}), "false"},
            {appel(PE, "ModifierRedoublantEtudiant", {E(e), paire("ARedoublant", "true")}), z},
            {appel(PE, "LeTableauDEtudiantsSontRedoublants", {T({e, h})}), "[true, false]"},
            {appel(PE, "ModifierModaliteDAdmissionEtudiant", {E(e), paire("AModalite", texte("Voie scolaire"))}), z},
            {appel(PE, "ModaliteDAdmissionEtudiant", {E(e)}), texte("Voie scolaire")},
            {appel(PE, "ModalitesDAdmissionTableauDEtudiants", {T({e})}), tableau({texte("Voie scolaire")})},
            {appel(PE, "ModifierCursusAnterieurEtudiant", {E(e), paire("ACursusAnterieur", texte("Seconde"))}), z},
            {appel(PE, "CursusAnterieurEtudiant", {E(e)}), texte("Seconde")},
            {appel(PE, "CursusAnterieurTableauDEtudiants", {T({e})}), tableau({texte("Seconde")})},
            {appel(PE, "ModifierProprietaireEtudiant", {E(e), paire("AProprietaire", texte("Claire"))}), z},
            {appel(PE, "ProprietaireEtudiant", {E(e)}), texte("CLA")},
            {appel(PE, "ProprietairesTableauDEtudiants", {T({e})}), tableau({texte("CLA")})},
            // Memberships, groupings and courses.
            {appel(PE, "DiplomeEtudiant", {E(e)}), "0"},
            {appel(PE, "AjouterEtudiantAuDiplome", {E(e), Dip(secA)}), z},
            {appel(PE, "AjouterEtudiantAuDiplome", {E(e), Dip(secA)}), z},
            {appel(PE, "DiplomeEtudiant", {E(e)}), secA},
            {appel(PE, "DiplomesEtudiant", {E(e)}), tableau({secA})},
            {appel(PE, "AjouterEtudiantATDOption", {E(e), TD(td)}), z},
            {appel(PE, "TDOptionsEtudiant", {E(e)}), tableau({td})},
            {appel(PE, "EnleverEtudiantDeTDOption", {E(e), TD(td)}), z},
            {appel(PE, "TDOptionsEtudiant", {E(e)}), "[]"},
            {appel(PE, "AjouterEtudiantATDOption", {E(e), TD(td)}), z},
            {appel(PE, "RegroupementsEtudiant", {E(e)}), regroupementsM},
            {appel(PE, "CoursEtudiant", {E(e)}), coursM},
            {appel(PE, "CoursEtudiantEntre2Dates",
                   {E(e), paire("ADate1", "{\"date\": \"1990-01-01\"}"), paire("ADate2", "{\"date\": \"1990-02-01\"}")}),
             "[]"},
        };
        verifier(client, portHttp, attendus);
        {
            // Lists the new student is one of.
            const std::vector<std::string> l =
                lignesAppels(client, portHttp,
                             {appel(PE, "EtudiantsDiplome", {Dip(secA)}), appel(PE, "EtudiantsTDOption", {TD(td)}),
                              appel(PE, "EtudiantsCours", {paire("ACours", cours)}), appel(PE, "TousLesEtudiants")});
            // Holds for the four lists because the table above left the student in the diploma and
            // in the option, and so in the course.
            for (const std::string& r : l)
                EXPECT_TRUE(contient(r, e)) << r;
            EXPECT_TRUE(contient(l[2], m)) << l[2];
            // The list must have one key for each student counted before this pass plus the two
            // just made, which ties TousLesEtudiants to NombreEtudiants.
            EXPECT_EQ(cles(l[3]).size(), std::stoul(nombre) + 2);
        }
        // Starts from the student in secA and td. One mark is cleared before the other is set, so
        // restricting [e, h, e] gives [e, e]: order and repeats are kept. The sort by key keeps
        // repeats too. By name AUTRE comes before LEROY, which puts the second student first; by
        // identifier ETU-z comes before ETU-z2, since a text sorts before a longer one that begins
        // with it. The student ends in no diploma, which a row of the refusals relies on.
        const Attendus suite = {
            // Moving to Seconde B takes the TD of Seconde A with it.
            {appel(PE, "ModifierDiplomeEtudiant", {E(e), Dip(secB)}), z},
            {appel(PE, "DiplomesEtudiant", {E(e)}), tableau({secB})},
            {appel(PE, "TDOptionsEtudiant", {E(e)}), "[]"},
            {appel(PE, "EnleverEtudiantDuDiplome", {E(e), Dip(secB)}), z},
            {appel(PE, "DiplomeEtudiant", {E(e)}), "0"},
            // Extraction (local marks) and sorts.
            {appel(PE, "ExtraireTableauDEtudiants", {T({h}), paire("ASontExtraits", "false")}), z},
            {appel(PE, "ExtraireEtudiant", {E(e), paire("AEstExtrait", "true")}), z},
            {appel(PE, "EtudiantEstExtrait", {E(h)}), "false"},
            {appel(PE, "EtudiantEstExtrait", {E(e)}), "true"},
            {appel(PE, "RestreindreTableauDEtudiantsAuxEtudiantsExtraits", {T({e, h, e})}), tableau({e, e})},
            {appel(PE, "TrierTableauDEtudiantsParCle", {T({h, e, h})}), eAvant ? tableau({e, h, h}) : tableau({h, h, e})},
            {appel(PE, "TrierTableauDEtudiantsParNomPrenomEtDateDeNaissance", {T({e, h})}), tableau({h, e})},
            {appel(PE, "TrierTableauDEtudiantsParIdentifiant", {T({h, e})}), tableau({e, h})},
        };
        verifier(client, portHttp, suite);

        // Done in the zeep pass alone; the literals below, such as ETU-z and LEROYZ, are the ones
        // that pass creates.
        if (client == "zeep") {
            // The second data client holds the student as changed (its first
            // text is its identifier).
            const auto r = sonde.attendreTable(".ELE", [&](const std::vector<qztest::EnregistrementSonde>& t) {
                // Both conditions must hold for the same record, so an identifier that has arrived
                // before the new name is not enough. The identifier is compared whole, which keeps
                // ETU-z2 apart; the name is looked for as hexadecimal bytes anywhere in the
                // record, so its position is not checked.
                return std::any_of(t.begin(), t.end(), [&](const qztest::EnregistrementSonde& s) {
                    return s.nom == "ETU-z" && s.reseau.find(qztest::hexaMajuscules({'L', 'E', 'R', 'O', 'Y', 'Z'})) !=
                                                   std::string::npos;
                });
            });
            EXPECT_TRUE(r) << sonde.journal();

            // Refusals send nothing; nor does a stored value, nor an extraction.
            const int avant = serveur->requetes();
            // A name of 26 letters passes the limit of 25 by one. The national number is refused
            // because the first student already holds it. The rows that expect null ask for what
            // is already so: same name, same city, or leaving a diploma the student is not in. An
            // array holding key 0 gives a fault, yet ExtraireTableauDEtudiants has marked the
            // valid student by then, as the next row reads. The refused deletion must leave that
            // student in place, since it is deleted by itself later. Keys of another kind, td as a
            // diploma or secA as an option, are refused as well.
            const Attendus refus = {
                {appel(PE, "CreerEtudiant", {N(""), P(""), Dn("2008-01-01")}), faute("SupSvcWEtudiantsNomVide")},
                {appel(PE, "CreerEtudiant", {N(std::string(26, 'N')), P(""), Dn("2008-01-01")}),
                 faute("SupSvcWEtudiantsNomTropLong_D", {25})},
                {appel(PE, "ModifierSexeEtudiant", {E(e), paire("ASexe", texte("X"))}),
                 faute("SupSvcWEtudiantsSexeMalforme")},
                {appel(PE, "ModifierNumeroNationalEtudiant", {E(h), paire("ANumeroNational", texte(national))}),
                 faute("SupSvcWEtudiantsNumeroNationalExisteDeja")},
                {appel(PE, "ModifierNomEtudiant", {E(e), N("LEROYZ")}), z},
                {appel(PE, "ModifierVilleEtudiant", {E(e), paire("AVille", texte("Annecy"))}), z},
                {appel(PE, "ModifierProprietaireEtudiant", {E(e), paire("AProprietaire", texte("Personne"))}),
                 faute("SupSvcWMatieresProprietaireNonTrouve_S", {"Personne"})},
                {appel(PE, "EnleverEtudiantDuDiplome", {E(e), Dip(secA)}), z},
                {appel(PE, "ExtraireTableauDEtudiants", {T({h, "0"}), paire("ASontExtraits", "true")}),
                 etudiantInvalide("0")},
                {appel(PE, "EtudiantEstExtrait", {E(h)}), "true"},
                {appel(PE, "AjouterEtudiantAuDiplome", {E(e), Dip(td)}),
                 invalide("SupSvcWDiplomesUnDiplomeInvalide", td)},
                {appel(PE, "EtudiantsTDOption", {TD(secA)}), invalide("SupSvcWTDOptionsUnTDOptionInvalide", secA)},
                {appel(PE, "SupprimerTableauDEtudiants", {T({h, "0"})}), etudiantInvalide("0")},
                {appel(PE, "AccederEtudiantParIdentifiant", {I("Aucun")}),
                 faute("SupSvcWEtudiantIdentifiantIntrouvable_S", {"Aucun"})},
                {appel(PE, "NomEtudiant", {E("0")}), etudiantInvalide("0")},
            };
            verifier(client, portHttp, refus);
            EXPECT_EQ(serveur->requetes(), avant) << serveur->sortie.substr(serveur->sortie.size() - 2000);

            // The same sex is sent again.
            verifier(client, portHttp, {{appel(PE, "ModifierSexeEtudiant", {E(e), paire("ASexe", texte("F"))}), z}});
            // The wait comes before the exact count, so that the count is not read before the
            // request has shown in the server's output. The count then rules out a second request.
            EXPECT_TRUE(serveur->attendre(" <- 0x", avant + 1, qztest::DelaiGardeMs));
            EXPECT_EQ(serveur->requetes(), avant + 1);
        }

        // The array names the same student twice, and the repeat is accepted. A deleted key then
        // answers "false" to the validity check, not a fault. The count back at its first value
        // gives the suds pass the same starting point.
        const Attendus suppressions = {
            {appel(PE, "SupprimerEtudiant", {E(h)}), z},
            {appel(PE, "CleEtudiantEstValide", {E(h)}), "false"},
            {appel(PE, "SupprimerTableauDEtudiants", {T({e, e})}), z},
            {appel(PE, "NombreEtudiants"), nombre},
        };
        verifier(client, portHttp, suppressions);
        if (client == "zeep") {
            // No record may still carry the identifier, so the deletion has reached the second
            // data client and not just the program that made it.
            EXPECT_TRUE(sonde.attendreTable(".ELE", [](const std::vector<qztest::EnregistrementSonde>& t) {
                return std::none_of(t.begin(), t.end(), [](const qztest::EnregistrementSonde& s) {
                    return s.nom == "ETU-z";
                });
            })) << sonde.journal();
        }
    }
}

// Uses the demo seed unchanged. The calls cover a validity check, a count, a creation, a change
// and a sort, so that the refusal is seen on reading, writing and local work alike.
TEST_F(EtudiantsRoute, SansGestionDesEtudiantsToutAppelEstRefuseSansRienEnvoyer)
{
    demarrer();
    // A failed ASSERT inside demarrer returns here as if all were well, so the test has to stop
    // itself before using the port.
    if (HasFatalFailure())
        return;
    // Once the first call is answered the service has done its start-up.
    lignesAppels("zeep", portHttp, {appel(PE, "NombreEtudiants")});
    for (const std::string client : {"zeep", "suds"}) {
        SCOPED_TRACE(client);
        // Read afresh for each client and after the first call above, so that requests made at
        // start-up are not counted against the refused calls.
        const int avant = serveur->requetes();
        // The same fault is expected whatever the call. Even CleEtudiantEstValide, which answers
        // "false" for a bad key when students are managed, gives this fault here.
        const std::string refus = faute("SupSvcWEtudiantsGestionDesactivee");
        verifier(client, portHttp,
                 {{appel(PE, "CleEtudiantEstValide", {E("1")}), refus},
                  {appel(PE, "NombreEtudiants"), refus},
                  {appel(PE, "CreerEtudiant", {N("NOUVEAU"), P(""), Dn("2008-01-01")}), refus},
                  {appel(PE, "ModifierNomEtudiant", {E("1"), N("AUTRE")}), refus},
                  {appel(PE, "TrierTableauDEtudiantsParCle", {T({"1"})}), refus}});
        EXPECT_EQ(serveur->requetes(), avant) << serveur->sortie.substr(serveur->sortie.size() - 1500);
    }
}
