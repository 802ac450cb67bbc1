// The families port through zeep and suds against the program in client
// mode on the demo base: every family and one-off operation answers; a
// family with its headings and a classed room made through SOAP reach a
// second data client as made; refused calls send nothing.
#include "tests/shell/RouteSvcW.h"
#include "tests/support/SondeDonnees.h"

#include <algorithm>
#include <array>

namespace {

using namespace routesvcw;

const char* const PF = "PortFamilles";

// The seven kinds: the word of their operations, their element parameter,
// the short label of the test's family, the element read.
struct Genre {
    // Added to the end of NombreFamillesDuGenre, CreerFamilleDuGenre and ToutesLesFamillesDuGenre
    // to form the operation for the kind.
    const char* Mot;
    // Spelled out in full, like the three names below, because the article changes with the kind
    // (ALa, AL, Au) and cannot be built from Mot.
    const char* Acces;
    // Answers with an array: empty when the element has no heading in the family, otherwise the
    // one heading.
    const char* Lecture;
    const char* Ajout;
    // Takes a heading, but removes the element from the family even when it stands under another
    // heading of it.
    const char* Retrait;
    const char* Parametre;
    const char* Libelle;
};
// The order of the rows matters: elements, fam, a and b are indexed in parallel with it, the
// constant Salle points into it, and the key search below fills indexes 1 to 4 by trial and the
// rest from lists.
const std::array<Genre, 7> Genres = {{
    {"Matiere", "AccederFamilleDeMatiereParLibelle", "RubriqueDeLaMatiereDeFamille", "AjouterUneRubriqueALaMatiere",
     "EnleverUneRubriqueALaMatiere", "AMatiere", "Mat"},
    {"Enseignant", "AccederFamilleDEnseignantParLibelle", "RubriqueDeLEnseignantDeFamille",
     "AjouterUneRubriqueALEnseignant", "EnleverUneRubriqueALEnseignant", "AEnseignant", "Ens"},
    {"Diplome", "AccederFamilleDeDiplomeParLibelle", "RubriqueDuDiplomeDeFamille", "AjouterUneRubriqueAuDiplome",
     "EnleverUneRubriqueAuDiplome", "ADiplome", "Dip"},
    {"Etudiant", "AccederFamilleDEtudiantParLibelle", "RubriqueDeLEtudiantDeFamille", "AjouterUneRubriqueALEtudiant",
     "EnleverUneRubriqueALEtudiant", "AEtudiant", "Etu"},
    {"Salle", "AccederFamilleDeSalleParLibelle", "RubriqueDeLaSalleDeFamille", "AjouterUneRubriqueALaSalle",
     "EnleverUneRubriqueALaSalle", "ASalle", "Sal"},
    {"Cursus", "AccederFamilleDeCursusParLibelle", "RubriqueDuCursusDeFamille", "AjouterUneRubriqueAuCursus",
     "EnleverUneRubriqueAuCursus", "ACursus", "Cur"},
    {"Module", "AccederFamilleDeModuleParLibelle", "RubriqueDuModuleDeFamille", "AjouterUneRubriqueAuModule",
     "EnleverUneRubriqueAuModule", "AModule", "Mod"},
}};
// Must stay the index of the "Salle" row in Genres.
constexpr int Salle = 4;

std::string F(const std::string& k) { return paire("AFamille", k); }
std::string R(const std::string& k) { return paire("ARubrique", k); }
std::string L(const std::string& l) { return paire("ALibelle", texte(l)); }

// Gives a text as the probe shows it in a record: one byte for the length, then the characters. "A
// z" becomes 0341207A. The length has to fit in one byte, which the short labels used here do.
std::string hexaChaine(const std::string& t)
{
    std::vector<std::uint8_t> o{static_cast<std::uint8_t>(t.size())};
    o.insert(o.end(), t.begin(), t.end());
    return qztest::hexaMajuscules(o);
}

class FamillesRoute : public RouteSvcW {};

} // namespace

// Finds one existing element of each kind, then through each client creates seven families with
// two headings each, classes the elements, and deletes all it made. The deletions bring the counts
// back, so the second client starts from the same numbers.
TEST_F(FamillesRoute, PortFamillesParLesDeuxClients)
{
    ASSERT_NO_FATAL_FAILURE(demarrerAvecSonde());

    // An element of each kind: the first key each kind's check accepts
    // (the demo base has 28 resources with the placeholders, 30 students).
    std::vector<qztest::AppelSoap> recherche = {
        appel("PortMatieres", "ToutesLesMatieres"),
        appel("PortModulesCursus", "TousLesModules"),
        appel("PortModulesCursus", "TousLesCursus"),
        appel(PF, "ToutesLesFamillesDuGenreEnseignant"),
    };
    const std::vector<std::string> l0 = lignesAppels("zeep", portHttp, recherche);
    // More than two characters means the list is not "[]". A valid family is needed because the
    // trial below reads headings within it.
    ASSERT_TRUE(l0[3].size() > 2) << l0[3];
    // Takes the first key of an array line: in "[12, 15]" the comma is at index 3, so two
    // characters are taken from index 1, giving 12. For "[7]" the closing bracket ends the key.
    auto premier = [](const std::string& l) { return l.substr(1, l.find_first_of(",]") - 1); };
    // Modules were asked before cursus, but the table has Cursus at 5 and Module at 6, hence l0[2]
    // before l0[1]. The four empty places are filled by the trial.
    std::array<std::string, 7> elements{premier(l0[0]), "", "", "", "", premier(l0[2]), premier(l0[1])};
    const std::string f0 = premier(l0[3]);
    recherche.clear();
    const int Maximum = 40;
    // Tries keys 1 to 40 for four kinds in one batch, all against the same teacher family. The
    // answers form four blocks of 40, so room key 5 is at (4 - 1) * 40 + 5 - 1 = 124.
    for (int g : {1, 2, 3, 4})
        for (int k = 1; k <= Maximum; ++k)
            recherche.push_back(appel(PF, Genres[g].Lecture, {F(f0), paire(Genres[g].Parametre, std::to_string(k))}));
    const std::vector<std::string> l1 = lignesAppels("zeep", portHttp, recherche);
    for (int g : {1, 2, 3, 4}) {
        // "[]" means the key was accepted and has no heading in that family; a fault moves on to
        // the next key. The loop ends at the first key found.
        for (int k = 1; k <= Maximum && elements[g].empty(); ++k)
            if (l1[(g - 1) * Maximum + k - 1] == "[]")
                elements[g] = std::to_string(k);
        ASSERT_FALSE(elements[g].empty()) << Genres[g].Mot;
    }

    for (const std::string client : {"zeep", "suds"}) {
        SCOPED_TRACE(client);
        const std::string x = client.substr(0, 1);
        // Counts, then a family of each kind with two headings "A x" and "B x".
        std::vector<qztest::AppelSoap> creations;
        // The seven counts are asked before the seven creations in the same batch. So c[g] is the
        // count without the new family, used again after the deletions, and c[7 + g] is the new
        // family's key.
        for (const Genre& g : Genres)
            creations.push_back(appel(PF, std::string("NombreFamillesDuGenre") + g.Mot));
        for (const Genre& g : Genres)
            creations.push_back(
                appel(PF, std::string("CreerFamilleDuGenre") + g.Mot, {L(std::string(g.Libelle) + " " + x)}));
        const std::vector<std::string> c = lignesAppels(client, portHttp, creations);
        std::array<std::string, 7> fam, a, b;
        for (int g = 0; g < 7; ++g) {
            fam[g] = c[7 + g];
            ASSERT_EQ(fam[g].find_first_not_of("0123456789"), std::string::npos) << fam[g];
        }
        creations.clear();
        for (int g = 0; g < 7; ++g)
            for (const char* h : {"A ", "B "})
                creations.push_back(appel(PF, "CreerRubriqueDeFamille", {F(fam[g]), L(h + x)}));
        const std::vector<std::string> h = lignesAppels(client, portHttp, creations);
        for (int g = 0; g < 7; ++g) {
            // The headings were created in pairs, family by family: for rooms, index 4, they are
            // answers 8 and 9.
            a[g] = h[2 * g];
            b[g] = h[2 * g + 1];
        }

        const std::string z = "null";
        const std::string fs = fam[Salle], fm = fam[0], as = a[Salle], bs = b[Salle];
        // The room family is renamed partway through the table, so checks before that point use
        // libSalle and those after it use neuf.
        const std::string libSalle = "Sal " + x, neuf = "Salles " + x;
        // Order matters, since labels change on the way. Family 0 gives a count of 0 and an empty
        // list here, not a fault. "a z" finds the heading "A z", and "SALLES z" is refused because
        // "Salles z" exists: case does not make a label new. The sorts by key expect the order of
        // creation, and they keep repeats.
        Attendus attendus = {
            {appel(PF, "CleFamilleEstValide", {F(fs)}), "true"},
            {appel(PF, "CleRubriqueEstValide", {R(as)}), "true"},
            {appel(PF, "ClesFamillesValidesTableauDeFamilles", {T({fs, "0", fm})}), tableau({fs, fm})},
            {appel(PF, "ClesFamillesInvalidesTableauDeFamilles", {T({fs, "0", fm})}), "[0]"},
            {appel(PF, "ClesRubriquesValidesTableauDeRubriques", {T({as, "0"})}), tableau({as})},
            {appel(PF, "ClesRubriquesInvalidesTableauDeRubriques", {T({as, "0"})}), "[0]"},
            {appel(PF, "NombreRubriquesDeLaFamille", {F(fs)}), "2"},
            {appel(PF, "ToutesLesRubriquesDeLaFamille", {F(fs)}), tableau({as, bs})},
            {appel(PF, "NombreRubriquesDeLaFamille", {F("0")}), "0"},
            {appel(PF, "ToutesLesRubriquesDeLaFamille", {F("0")}), "[]"},
            {appel(PF, "AccederRubriqueDeLaFamilleParLibelle", {F(fs), L("a " + x)}), as},
            {appel(PF, "LibelleFamille", {F(fs)}), texte(libSalle)},
            {appel(PF, "LibellesTableauDeFamilles", {T({fm, fs})}), tableau({texte("Mat " + x), texte(libSalle)})},
            {appel(PF, "LibelleRubrique", {R(as)}), texte("A " + x)},
            {appel(PF, "LibellesTableauDeRubriques", {T({bs, as})}), tableau({texte("B " + x), texte("A " + x)})},
            {appel(PF, "ModifierLibelleFamille", {F(fs), L(neuf)}), z},
            {appel(PF, "LibelleFamille", {F(fs)}), texte(neuf)},
            {appel(PF, "ModifierLibelleRubrique", {R(bs), L("C " + x)}), z},
            {appel(PF, "LibelleRubrique", {R(bs)}), texte("C " + x)},
            {appel(PF, "TrierTableauDeFamillesParCle", {T({fs, fm, fs})}), tableau({fm, fs, fs})},
            {appel(PF, "TrierTableauDeFamillesParLibelle", {T({fs, fm})}), tableau({fm, fs})},
            {appel(PF, "TrierTableauDeRubriquesParCle", {T({bs, as})}), tableau({as, bs})},
            {appel(PF, "TrierTableauDeRubriquesParLibelle", {T({bs, as})}), tableau({as, bs})},
            {appel(PF, "CreerFamilleDuGenreSalle", {L("SALLES " + x)}),
             fauteRefus("SupSvcWFamillesCreationImpossible_SS", {"SALLES " + x, TraduireCleTexte("SupConstSalle")})},
        };
        for (int g = 0; g < 7; ++g) {
            const Genre& G = Genres[g];
            const std::string e = paire(G.Parametre, elements[g]);
            // The label in capitals, "MAT Z" for "Mat z", checks that the search for a family
            // ignores case too.
            std::string maj = std::string(G.Libelle) + " " + x;
            std::transform(maj.begin(), maj.end(), maj.begin(), ::toupper);
            // Classing the element under the second heading replaces the first, so it has at most
            // one heading in a family. It is then taken out by naming the first heading although
            // it stood under the second. The last row classes it again, which the probe needs for
            // the room. The room family is looked up by its new label, as the rename comes earlier
            // in the table.
            const Attendus parGenre = {
                {appel(PF, G.Acces, {L(g == Salle ? neuf : maj)}), fam[g]},
                {appel(PF, G.Lecture, {F(fam[g]), e}), "[]"},
                {appel(PF, G.Ajout, {R(a[g]), e}), z},
                {appel(PF, G.Lecture, {F(fam[g]), e}), tableau({a[g]})},
                {appel(PF, G.Ajout, {R(b[g]), e}), z},
                {appel(PF, G.Lecture, {F(fam[g]), e}), tableau({b[g]})},
                // Through either heading of the family, the element comes out.
                {appel(PF, G.Retrait, {R(a[g]), e}), z},
                {appel(PF, G.Lecture, {F(fam[g]), e}), "[]"},
                {appel(PF, G.Ajout, {R(a[g]), e}), z},
            };
            attendus.insert(attendus.end(), parGenre.begin(), parGenre.end());
        }
        {
            // The counts of each kind hold the new family, the lists too.
            std::vector<qztest::AppelSoap> comptes;
            for (const Genre& g : Genres)
                comptes.push_back(appel(PF, std::string("NombreFamillesDuGenre") + g.Mot));
            for (const Genre& g : Genres)
                comptes.push_back(appel(PF, std::string("ToutesLesFamillesDuGenre") + g.Mot));
            const std::vector<std::string> n = lignesAppels(client, portHttp, comptes);
            for (int g = 0; g < 7; ++g) {
                EXPECT_EQ(std::stoi(n[g]), std::stoi(c[g]) + 1) << Genres[g].Mot;
                // Keys are counted as commas plus one, which holds because the list has at least
                // the family just made.
                EXPECT_EQ(std::count(n[7 + g].begin(), n[7 + g].end(), ',') + 1, std::stoi(n[g])) << n[7 + g];
                EXPECT_NE(n[7 + g].find(fam[g]), std::string::npos) << n[7 + g];
            }
        }
        verifier(client, portHttp, attendus);

        if (client == "zeep") {
            // The second data client holds the family, its headings and the classed room as made.
            const auto famille = sonde.attendreEnregistrement(".FMR", neuf);
            // Must stop the test here, because the record is read through famille below.
            ASSERT_TRUE(famille) << sonde.journal();
            // "Salles z" has 8 characters, so its length byte and text take 9 bytes, or 18 digits;
            // with the byte before them that makes the 20 compared.
            EXPECT_EQ(famille->reseau.substr(0, 2 + 2 * 9), "04" + hexaChaine(neuf)) << famille->reseau;
            // Stays 0 until a heading record is found that begins with the family's identifier
            // followed by the label "A z". The next check needs this identifier.
            std::int32_t rubrique = 0;
            ASSERT_TRUE(sonde.attendreTable(".SFM", [&](const std::vector<qztest::EnregistrementSonde>& t) {
                for (const auto& e : t)
                    if (e.reseau.starts_with(hexa32(famille->identifiant) + hexaChaine("A " + x)))
                        rubrique = e.identifiant;
                return rubrique != 0;
            })) << sonde.journal();
            EXPECT_TRUE(sonde.attendreTable(".RFM", [&](const std::vector<qztest::EnregistrementSonde>& t) {
                return std::any_of(t.begin(), t.end(), [&](const auto& e) {
                    // Skips the first 8 digits, then requires the family and the heading, and
                    // nothing after them. It depends on the room having been put back under its
                    // first heading.
                    return e.reseau.substr(8) == hexa32(famille->identifiant) + hexa32(rubrique);
                });
            })) << sonde.journal();

            // Refusals send nothing; nor do a stored label and a key that is no family.
            const int avant = serveur->requetes();
            // The key of a room passed as a teacher: it must be refused as a teacher, although it
            // is valid for its own kind.
            const std::string ens = paire("AEnseignant", elements[Salle]);
            // Fourteen letters exceed the limit of 13 by one. "Cur z" exists, but among the
            // cursus, so the search among the matieres fails. An array with two bad keys gives a
            // message that names both and leaves out the valid one. Giving the family the label it
            // already has is accepted without a request.
            const Attendus refus = {
                {appel(PF, "CreerFamilleDuGenreSalle", {L(std::string(14, 'L'))}),
                 faute("SupSvcWFamillesLibelleTropLong_D", {13})},
                {appel(PF, "CreerFamilleDuGenreSalle", {L(" Labo")}), faute("SupSvcWFamillesLibelleAvecEspaces")},
                {appel(PF, "CreerRubriqueDeFamille", {F(fs), L("")}), faute("SupSvcWFamillesLibelleRubriqueVide")},
                {appel(PF, "AccederFamilleDeMatiereParLibelle", {L("Cur " + x)}),
                 faute("SupSvcWFamillesIntrouvable_SS", {"Cur " + x, TraduireCleTexte("SupConstMatiereMin")})},
                {appel(PF, "AccederRubriqueDeLaFamilleParLibelle", {F(fs), L("Z")}),
                 faute("SupSvcWFamillesRubriquesIntrouvable_SD", {"Z", std::stoi(fs)})},
                {appel(PF, "AjouterUneRubriqueALEnseignant", {R(a[1]), ens}),
                 StringReplaceAll(faute("SupSvcWEnseignantsUnEnseignantInvalide"), "$1", elements[Salle])},
                {appel(PF, "EnleverUneRubriqueALaSalle", {R(as), paire("ASalle", "0")}),
                 StringReplaceAll(faute("SupSvcWSallesUneSalleInvalide"), "$1", "0")},
                {appel(PF, "LibellesTableauDeFamilles", {T({fs, "0", "999999"})}),
                 StringReplaceAll(StringReplaceAll(faute("SupSvcWFamillesDeuxFamillesInvalides"), "$1", "0"), "$2",
                                  "999999")},
                {appel(PF, "TrierTableauDeRubriquesParCle", {T({"0"})}),
                 StringReplaceAll(faute("SupSvcWFamillesUneRubriqueInvalide"), "$1", "0")},
                {appel(PF, "ModifierLibelleFamille", {F(fs), L(neuf)}), z},
                {appel(PF, "ModifierLibelleRubrique", {R("0"), L("X")}),
                 StringReplaceAll(faute("SupSvcWFamillesUneRubriqueInvalide"), "$1", "0")},
            };
            verifier(client, portHttp, refus);
            EXPECT_EQ(serveur->requetes(), avant) << serveur->sortie.substr(serveur->sortie.size() - 2000);
        }

        // Deletions: one heading, then an array of one; one family, then the others.
        std::vector<std::string> autres(fam.begin() + 1, fam.end());
        // The heading that still holds the room can be deleted, and its key may be given twice.
        // The families go with their elements still classed, and those other than the room family
        // with both headings, so a family need not be emptied first.
        Attendus suppressions = {
            {appel(PF, "SupprimerRubrique", {R(bs)}), z},
            {appel(PF, "NombreRubriquesDeLaFamille", {F(fs)}), "1"},
            {appel(PF, "SupprimerTableauDeRubriques", {T({as, as})}), z},
            {appel(PF, "CleRubriqueEstValide", {R(as)}), "false"},
            {appel(PF, "SupprimerFamille", {F(fm)}), z},
            {appel(PF, "CleFamilleEstValide", {F(fm)}), "false"},
            {appel(PF, "SupprimerTableauDeFamilles", {T(autres)}), z},
            {appel(PF, "ClesFamillesValidesTableauDeFamilles", {T(autres)}), "[]"},
        };
        // Each count must be back at the value read before the creations, which also shows that
        // the refused creations left nothing behind.
        for (int g = 0; g < 7; ++g)
            suppressions.push_back({appel(PF, std::string("NombreFamillesDuGenre") + Genres[g].Mot), c[g]});
        verifier(client, portHttp, suppressions);
        if (client == "zeep") {
            EXPECT_TRUE(sonde.attendreAbsence(".FMR", neuf)) << sonde.journal();
        }
    }
}
