// Subject contributions: their layouts by version, the records refused on
// reading, the requests, the local path with its one (subject, course type)
// per curriculum, the walks and the record rules.
#include "BaseApports.h"

#include "datastore/Verification.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Adds nothing to BaseApports, which supplies the named records used below (maths, cap, td and so
// on). Those names are record numbers, whereas the network layouts and the requests carry
// identifiers, such as 228 for maths or 84 for td; the tests write the latter and expect the
// former.
class ApportMatiereTest : public BaseApports {};

// The checks receive a record as an untyped pointer. The cast holds because each of them is run on
// TableApportMatiere; it must not be used on another table's records.
const TypeApportMatiere& Lu(const void* p)
{
    return *static_cast<const TypeApportMatiere*>(p);
}

} // namespace

TEST_F(ApportMatiereTest, ThreeLayoutsByVersion)
{
    // Each row gives the version declared, the record size in bytes, the bytes of one record and
    // the check of what was read. Size and bytes must agree: 4 + 4 + 100 + 4 = 112 for the oldest
    // layout, 4 × 4 = 16 for the next and 5 × 4 = 20 for the current one.
    VerifierDispositions(
        TableApportMatiere(),
        {
            // Before 2.0.65: subject, resource, 100 bytes not read, duration;
            // a resource's contribution of the type "Cours".
            {Version(2, 0, 0), 112, Entier32(228) + Entier32(560) + std::vector<uint8_t>(100, 0x5A) + Entier32(300),
             [&](const void* p) {
                 EXPECT_EQ(Lu(p).Genre, GenreApportRessource);
                 EXPECT_EQ(Lu(p).Element, diplome);
                 EXPECT_EQ(Lu(p).Matiere, maths);
                 EXPECT_EQ(Lu(p).Typologie, cours);
                 // The duration stands after the unread bytes, so a skip of the wrong length would
                 // take 0x5A bytes into it instead of giving 300.
                 EXPECT_EQ(Lu(p).Duree, 300);
             }},
            // Before 4.0.99: duration, subject, kind, element; type "Cours".
            {Version(4, 0, 98), 16, Entier32(150) + Entier32(456) + Octets({2, 0, 0, 0}) + Entier32(104),
             [&](const void* p) {
                 // The first of the four kind bytes is 2, a module, so 104 is looked up among the
                 // modules and gives gestion.
                 EXPECT_EQ(Lu(p).Genre, GenreApportModule);
                 EXPECT_EQ(Lu(p).Element, gestion);
                 EXPECT_EQ(Lu(p).Matiere, anglais);
                 EXPECT_EQ(Lu(p).Typologie, cours);
                 EXPECT_EQ(Lu(p).Duree, 150);
             }},
            // Current: and the course type's identifier; written back the same.
            {Version(6, 0, 7), 20, Entier32(450) + Entier32(228) + Octets({0, 0, 0, 0}) + Entier32(52) + Entier32(84),
             [&](const void* p) {
                 EXPECT_EQ(Lu(p).Genre, GenreApportCursus);
                 EXPECT_EQ(Lu(p).Element, cap);
                 EXPECT_EQ(Lu(p).Matiere, maths);
                 EXPECT_EQ(Lu(p).Typologie, td);
                 EXPECT_EQ(Lu(p).Duree, 450);
             }},
            {Version(6, 0, 7), 20, Entier32(100) + Entier32(456) + Octets({2, 0, 0, 0}) + Entier32(52) + Entier32(0),
             [&](const void* p) {
                 // Identifier 52 gave cap in the row above, with kind 0, and gives hygiene here,
                 // with kind 2. An identifier is unique only within its own table, so the kind has
                 // to be known before the element can be found.
                 EXPECT_EQ(Lu(p).Element, hygiene);
                 EXPECT_EQ(Lu(p).Typologie, 0u) << "no course type";
             }},
        });

    // An older layout in a base without the type "Cours" has no course type.
    TableTypologieCours().AllerA(cours);
    // XiSupprimer is given only the table's handle and deletes its current record, hence the move
    // to cours just before. The deletion must come after the first series, whose older layouts
    // need that record for their type.
    XiSupprimer(TableTypologieCours().Handle());
    VerifierDispositions(TableApportMatiere(),
                         {{Version(4, 0, 0), 16, Entier32(150) + Entier32(456) + Octets({0, 0, 0, 0}) + Entier32(52),
                           [&](const void* p) { EXPECT_EQ(Lu(p).Typologie, 0u); }}});
}

// A record that names what the base does not hold, or a resource in the
// current layout, is not applied; the error says why.
TEST_F(ApportMatiereTest, UnreadableRecordsSayWhy)
{
    // The literal is cut after the escape because d and e are hexadecimal digits too: written in
    // one piece, they would be read as part of \xE9. Accented letters are single Latin-1 bytes.
    const std::string acceder = "Impossible d'acc\xE9" "der ";
    const struct {
        TypeVersion version;
        std::vector<uint8_t> reseau;
        // The text expected inside the outer error, empty when the record is accepted. Reading
        // does not stop at the first record it cannot find: the second row lacks both its subject
        // and its course type, and both messages are expected, parted by a bar.
        std::string arbre;
    } cas[] = {
        {Version(6, 0, 7), Entier32(300) + Entier32(228) + Octets({1, 0, 0, 0}) + Entier32(560) + Entier32(0),
         "Export TNetRelationApportMatiere[Plus d'apport de classe dans RelationApportMatiere]"},
        {Version(6, 0, 7), Entier32(300) + Entier32(999) + Octets({0, 0, 0, 0}) + Entier32(52) + Entier32(999),
         "Export TNetRelationApportMatiere[" + acceder + "\xE0 la mati\xE8re|" + acceder +
             "\xE0 la typologie de cours]"},
        {Version(6, 0, 7), Entier32(300) + Entier32(228) + Octets({2, 0, 0, 0}) + Entier32(999) + Entier32(0),
         "Export TNetRelationApportMatiere[" + acceder + "au module]"},
        {Version(6, 0, 7), Entier32(300) + Entier32(228) + Octets({0, 0, 0, 0}) + Entier32(999) + Entier32(56),
         "Export TNetRelationApportMatiere[" + acceder + "au cursus]"},
        {Version(4, 0, 0), Entier32(300) + Entier32(228) + Octets({1, 0, 0, 0}) + Entier32(999),
         "Export TNetRelationApportMatiere4099[" + acceder + "\xE0 la classe]"},
        {Version(2, 0, 0), Entier32(228) + Entier32(999) + std::vector<uint8_t>(100, 0) + Entier32(300),
         "Export TNetRelationApportMatiere2064[" + acceder + "\xE0 la ressource]"},
        {Version(6, 0, 7), Entier32(300) + Entier32(228) + Octets({2, 0, 0, 0}) + Entier32(52) + Entier32(56), ""},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.arbre);
        TNetBase b;
        // The version decides which network table is registered in b, and the error names it:
        // TNetRelationApportMatiere for 6.0.7, with 4099 added for 4.0.0 and 2064 for 2.0.0. A
        // base for each row keeps these declarations apart.
        TableApportMatiere().DeclarerDans(b, c.version);
        auto* reseau = dynamic_cast<TNetXi*>(b.TableParNumero(TableApportMatiere().NumeroTable()));
        ASSERT_NE(reseau, nullptr);
        // Creating the table anew makes the count at the end that of this row alone.
        TableApportMatiere().CreerTable();
        TypeEnregistrementModif m;
        m.Genre = 0;
        m.NumeroTable = reseau->NumeroTable();
        m.Identifiant = 20;
        // The bytes go in raw and are cut up by the layout of the version declared above, so a
        // row's bytes must be written for its own version.
        std::copy(c.reseau.begin(), c.reseau.end(), m.Donnees);
        TErreurPossedee e = reseau->TraiterModification(m);
        // An accepted record leaves no error, shown as nil; a refused one has its reason wrapped
        // in the general modification message.
        EXPECT_EQ(nbtest::Arbre(e.Erreur()),
                  c.arbre.empty() ? std::string("nil") : "Modification des donn\xE9" "es[" + c.arbre + "]");
        // A refusal must leave nothing in the table, not even a record filled in part.
        EXPECT_EQ(TableApportMatiere().Nombre(), c.arbre.empty() ? 1u : 0u);
    }
}

TEST_F(ApportMatiereTest, CommonUnitChecks)
{
    // The case describes one contribution three times, as a call, as request bytes and as a
    // received record. The three must agree when one is changed: maths is 228, td is 84 and cap is
    // 52.
    TCasUnite c;
    c.Creer = [&] { return AjouterApportMatiere(300, maths, cap, td, GenreApportCursus); };
    // The creation request is not laid out like the record: it has the course type third and the
    // kind last, where the current record has the kind third and the course type last.
    c.CodeCreation = CM_AJOUTER_APPORT_POUR_MATIERE_ET_ELEMENT;
    // Duration, subject, course type, element, kind.
    c.Requete = Entier32(300) + Entier32(228) + Entier32(84) + Entier32(52) + Octets({0, 0, 0, 0});
    c.Identifiant = 20;
    // Plays the server's part by inserting the contribution under the identifier it is handed.
    c.Recevoir = [&](int32_t id) { Apport(id, GenreApportCursus, cap, maths, td, 300); };
    c.Unique = false; // a second one adds its duration
    c.Defauts = CreerApportsMatiereParDefaut;
    c.CodeDefauts = CM_CREER_APPORTS_MATIERE_PAR_DEFAUT;
    VerifierUnite(TableApportMatiere(), c);
}

TEST_F(ApportMatiereTest, AddingNeedsLiveRecordsAndTheRight)
{
    // Built without true, the services put the code in client mode, where a creation goes out as a
    // request kept in s.Requetes. The four refusals that follow come before that point, so the
    // list stays empty.
    TServicesFactices s;
    EXPECT_FALSE(AjouterApportMatiere(100, 99, cap, 0, GenreApportCursus)) << "no such subject";
    EXPECT_FALSE(AjouterApportMatiere(100, maths, 99, 0, GenreApportCursus)) << "no such curriculum";
    EXPECT_FALSE(AjouterApportMatiere(100, maths, cap, 99, GenreApportCursus)) << "no such course type";
    EXPECT_FALSE(AjouterApportMatiere(100, maths, cap, 0, 5)) << "no such kind";
    EXPECT_TRUE(s.Requetes.empty());
    // A module's contribution without course type; the positions of the
    // tables read are kept.
    ASSERT_TRUE(TableMatiere().AllerA(anglais));
    ASSERT_TRUE(TableTypologieCours().AllerA(option));
    // The prepared answer accepts and returns identifier 40, but its last part, which could bring
    // the record in, is empty. Only the request matters here, so the result of the call is
    // dropped.
    s.Reponses.push_back({true, Entier32(40), {}});
    static_cast<void>(AjouterApportMatiere(50, maths, gestion, 0, GenreApportModule));
    VerifierRequete(s, CM_AJOUTER_APPORT_POUR_MATIERE_ET_ELEMENT, 0,
                    Entier32(50) + Entier32(228) + Entier32(0) + Entier32(104) + Octets({2, 0, 0, 0}));
    EXPECT_EQ(TableMatiere().NumeroCourant(), anglais);
    EXPECT_EQ(TableTypologieCours().NumeroCourant(), option);

    // Without a connected user code the creation is refused although every record it names exists.
    // The count of one is the request sent before.
    BaseUtilisateurs().CodeUtilisateurConnecte.clear();
    EXPECT_FALSE(AjouterApportMatiere(100, maths, cap, 0, GenreApportCursus));
    EXPECT_EQ(s.Requetes.size(), 1u);
}

// Locally a pair is held once per element, its durations summed, and once
// per curriculum counting the curriculum's modules.
TEST_F(ApportMatiereTest, LocallyDurationsAddUpAndACurriculumHoldsAPairOnce)
{
    TServicesFactices s(true);
    EXPECT_TRUE(AjouterApportMatiere(300, maths, cap, td, GenreApportCursus));
    const uint32_t a = TableApportMatiere().NumeroCourant();
    EXPECT_TRUE(AjouterApportMatiere(200, maths, cap, td, GenreApportCursus));
    EXPECT_EQ(TableApportMatiere().Nombre(), 1u);
    EXPECT_EQ(LireApport(a).Duree, 500) << "3 h + 2 h";
    // Adding to an existing contribution makes that record current, just as inserting one does, so
    // a caller can go on with the current record in both cases.
    EXPECT_EQ(TableApportMatiere().NumeroCourant(), a);
    EXPECT_FALSE(AjouterApportMatiere(0, maths, cap, td, GenreApportCursus)) << "nothing to add";
    EXPECT_EQ(LireApport(a).Duree, 500);
    // One mark comes from the insertion and one from the change that summed the durations; the
    // refused duration of 0 leaves none.
    EXPECT_EQ(s.Marques, (std::vector<std::pair<uint8_t, int32_t>>{{0, SlotApportMatiere}, {1, SlotApportMatiere}}));

    // HYG is in CAP: CAP's pair is refused to HYG, another course type is
    // not; GES in BAC holds ANG without type, which BAC cannot take then.
    Relation(8, cap, hygiene);
    Relation(16, bac, gestion);
    // The rows build on each other, so their order matters. The second gives HYG maths/cours,
    // which is why the seventh, the same pair for CAP itself, is refused: the rule looks from a
    // module to its curriculum and from a curriculum to its modules. The fifth is refused because
    // GES already brings anglais without type into BAC. The last shows a resource taking maths/td
    // although CAP holds it.
    const struct {
        uint32_t matiere, element, typologie;
        uint8_t genre;
        bool accepte;
    } cas[] = {
        {maths, hygiene, td, GenreApportModule, false},
        {maths, hygiene, cours, GenreApportModule, true},
        {maths, gestion, td, GenreApportModule, true},
        {anglais, gestion, 0, GenreApportModule, true},
        {anglais, bac, 0, GenreApportCursus, false},
        {anglais, bac, option, GenreApportCursus, true},
        {maths, cap, cours, GenreApportCursus, false},
        {maths, diplome, td, GenreApportRessource, true},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(std::to_string(c.matiere) + "/" + std::to_string(c.element) + "/" + std::to_string(c.typologie));
        const uint32_t avant = TableApportMatiere().Nombre();
        EXPECT_EQ(AjouterApportMatiere(100, c.matiere, c.element, c.typologie, c.genre), c.accepte);
        // An accepted row must add a record of its own; an unchanged count would mean that its
        // duration had been added to an existing contribution.
        EXPECT_EQ(TableApportMatiere().Nombre(), avant + (c.accepte ? 1 : 0));
    }
    EXPECT_TRUE(s.Requetes.empty());
}

TEST_F(ApportMatiereTest, ChangesAndDeletionsAreSentByIdentifier)
{
    TServicesFactices s;
    // Apport puts the record straight into the table under identifier 20; it pushes no code, as
    // the list at the end of the test shows.
    const uint32_t a = Apport(20, GenreApportCursus, cap, maths, td, 300);
    ASSERT_TRUE(TableApportMatiere().AllerA(a));
    // The request carries the whole record in the current layout, not just the new duration, and
    // names it by identifier 20.
    EXPECT_TRUE(ModifierDureeApportMatiere(450));
    VerifierRequete(s, CM_MODIFIER_APPORT_MATIERE, 20,
                    Entier32(450) + Entier32(228) + Octets({0, 0, 0, 0}) + Entier32(52) + Entier32(84));
    // Going to the record again reloads it from the table. This is why the next request carries a
    // duration of 300 and not 450: in client mode the first change was sent but not kept locally.
    ASSERT_TRUE(TableApportMatiere().AllerA(a));
    EXPECT_TRUE(ModifierMatiereApportMatiere(anglais));
    VerifierRequete(s, CM_MODIFIER_APPORT_MATIERE, 20,
                    Entier32(300) + Entier32(456) + Octets({0, 0, 0, 0}) + Entier32(52) + Entier32(84));
    EXPECT_EQ(LireApport(a).Matiere, maths) << "the server's order changes it";

    ASSERT_TRUE(TableApportMatiere().AllerA(a));
    EXPECT_FALSE(SupprimerApportMatiere()) << "still there until the server's order";
    VerifierRequete(s, CM_SUPPRIMER_APPORT_MATIERE, 20, {});
    // The deletions by subject and by element aim at no single contribution, so their record
    // identifier is 0 and the data say what to delete. For an element the kind goes first, as 104
    // means gestion only among the modules.
    static_cast<void>(SupprimerApportsDeMatiere(maths));
    VerifierRequete(s, CM_SUPPRIMER_APPORTS_MATIERE_DE_MATIERE, 0, Entier32(228));
    EXPECT_TRUE(SupprimerApportsMatiereElement(gestion, GenreApportModule));
    VerifierRequete(s, CM_SUPPRIMER_APPORTS_MATIERE_ELEMENT_DU_GENRE, 0, Octets({2, 0, 0, 0}) + Entier32(104));
    // Three deletions have been asked for and the record is still there, because client mode
    // leaves the table to the server's orders.
    EXPECT_EQ(TableApportMatiere().Nombre(), 1u);
    EXPECT_EQ(s.CodesEmpiles,
              (std::vector<uint32_t>{CM_MODIFIER_APPORT_MATIERE, CM_MODIFIER_APPORT_MATIERE, CM_SUPPRIMER_APPORT_MATIERE,
                                     CM_SUPPRIMER_APPORTS_MATIERE_DE_MATIERE,
                                     CM_SUPPRIMER_APPORTS_MATIERE_ELEMENT_DU_GENRE}));
}

TEST_F(ApportMatiereTest, LocalChangesKeepTheRuleAndTakeThePeriodRelations)
{
    TServicesFactices s(true);
    // a belongs to CAP itself and b to HYG, which is then put in CAP. Both have the type td, so
    // only their subjects keep the two pairs apart, and changing the subject of a is enough to
    // break the rule.
    const uint32_t a = Apport(20, GenreApportCursus, cap, maths, td, 300);
    const uint32_t b = Apport(40, GenreApportModule, hygiene, anglais, td, 200);
    Relation(8, cap, hygiene);
    const uint32_t p1 = ApportPeriode(24, groupeTD, a);
    const uint32_t p2 = ApportPeriode(48, diplome, b);

    // ANG/TD is HYG's, and HYG is in CAP.
    ASSERT_TRUE(TableApportMatiere().AllerA(a));
    EXPECT_FALSE(ModifierMatiereApportMatiere(anglais));
    EXPECT_EQ(LireApport(a).Matiere, maths);
    // TD to TP of the same kind keeps the period relations; to an option
    // (another kind) they go first.
    const uint32_t tp = Typologie(140, "TP", 2);
    ASSERT_TRUE(TableApportMatiere().AllerA(a));
    // The change is made in the current record and then written by ModifierApportMatiere, so the
    // table must stand on a beforehand; the test goes back to it before each change.
    ApportMatiereCourant().Typologie = tp;
    EXPECT_TRUE(ModifierApportMatiere());
    EXPECT_TRUE(Vivant(TableApportPeriode(), p1));
    ASSERT_TRUE(TableApportMatiere().AllerA(a));
    ApportMatiereCourant().Typologie = option;
    EXPECT_TRUE(ModifierApportMatiere());
    EXPECT_EQ(LireApport(a).Typologie, option);
    EXPECT_FALSE(Vivant(TableApportPeriode(), p1));
    ASSERT_TRUE(TableApportMatiere().AllerA(a));
    EXPECT_TRUE(ModifierDureeApportMatiere(120));
    EXPECT_EQ(LireApport(a).Duree, 120);

    // A deletion takes its period relations; a subject's deletion takes
    // its contributions of every element.
    ASSERT_TRUE(TableApportMatiere().AllerA(b));
    EXPECT_TRUE(SupprimerApportMatiere());
    EXPECT_FALSE(Vivant(TableApportPeriode(), p2));
    // Only a is left at this point, with maths in CAP. This second maths contribution, on another
    // element, gives the deletion by subject two records to take, and the anglais one must remain:
    // 3 - 2 = 1.
    Apport(60, GenreApportModule, gestion, maths, 0, 100);
    const uint32_t reste = Apport(80, GenreApportModule, gestion, anglais, 0, 100);
    EXPECT_TRUE(SupprimerApportsDeMatiere(maths));
    EXPECT_EQ(TableApportMatiere().Nombre(), 1u);
    EXPECT_TRUE(Vivant(TableApportMatiere(), reste));
    EXPECT_TRUE(SupprimerApportsMatiereElement(gestion, GenreApportModule));
    EXPECT_EQ(TableApportMatiere().Nombre(), 0u);
    EXPECT_TRUE(s.Requetes.empty());
}

TEST_F(ApportMatiereTest, WalksBySubjectAndByElement)
{
    const uint32_t a1 = Apport(20, GenreApportCursus, cap, anglais, td, 100);
    const uint32_t a2 = Apport(40, GenreApportCursus, cap, maths, td, 200);
    const uint32_t a3 = Apport(60, GenreApportModule, hygiene, maths, 0, 300);
    const uint32_t a4 = Apport(80, GenreApportCursus, cap, maths, 0, 400);
    std::vector<uint32_t> vus;
    std::vector<int32_t> durees;
    // Returning false lets the walk go on, and the walk's own result tells whether the callback
    // stopped it. Comparing x.Numero with the current number checks that the table is moved to
    // each record before the callback is run.
    auto noter = [&](const TApportMatiere& x) {
        vus.push_back(TableApportMatiere().NumeroCourant());
        EXPECT_EQ(x.Numero, vus.back());
        durees.push_back(x.Duree);
        return false;
    };
    ASSERT_TRUE(TableMatiere().AllerA(maths));
    ASSERT_TRUE(TableApportMatiere().AllerA(a1));
    EXPECT_FALSE(ParcourirApportsDeMatiereCourante(noter));
    EXPECT_EQ(vus, (std::vector<uint32_t>{a2, a3, a4})) << "record order";
    // The walk by subject moves the table from record to record, so it has to put back the
    // position the caller had.
    EXPECT_EQ(TableApportMatiere().NumeroCourant(), a1);
    vus.clear();
    EXPECT_FALSE(ParcourirApportsMatiereElement(GenreApportCursus, cap, noter));
    // maths comes before anglais, and within maths no course type (0) comes before td. That gives
    // a4 (maths, 0), a2 (maths, td) and a1 (anglais, td), the reverse of their record order.
    EXPECT_EQ(vus, (std::vector<uint32_t>{a4, a2, a1})) << "subject, then course type";
    EXPECT_TRUE(ParcourirApportsMatiereElement(GenreApportModule, hygiene, [](const TApportMatiere&) { return true; }));
    EXPECT_FALSE(ParcourirApportsMatiereElement(GenreApportModule, gestion, noter));
    // Three durations come from each of the two full walks. The walk over gestion, which has no
    // contribution, returns false without calling noter.
    EXPECT_EQ(durees, (std::vector<int32_t>{200, 300, 400, 400, 200, 100}));
}

// The curricula's rules that stood on contributions now answer for real.
TEST_F(ApportMatiereTest, CurriculaAndModulesAnswerThroughContributions)
{
    TServicesFactices s(true);
    Apport(20, GenreApportCursus, cap, maths, td, 300);
    Apport(40, GenreApportModule, hygiene, maths, td, 100);
    Apport(60, GenreApportModule, gestion, anglais, td, 200);
    Apport(80, GenreApportModule, hygiene, anglais, td, 50);
    EXPECT_FALSE(CreerRelationCursusModule(cap, hygiene)) << "MATHS/TD twice in CAP";
    // GES brings anglais/td, which CAP does not hold yet. From here on CAP has one pair of its own
    // and one through the module, and the checks below count both.
    EXPECT_TRUE(CreerRelationCursusModule(cap, gestion));
    EXPECT_TRUE(CreerRelationCursusModule(bac, hygiene));
    EXPECT_FALSE(CreerRelationCursusModule(bac, gestion)) << "ANG/TD from two modules of BAC";
    EXPECT_TRUE(ExisteApportMatiereDansCursus(anglais, td, {cap}));
    // A course type of 0 means a contribution without type, not one of any type: both curricula
    // hold anglais/td through a module, yet the answer is false.
    EXPECT_FALSE(ExisteApportMatiereDansCursus(anglais, 0, {cap, bac}));

    ASSERT_TRUE(TableCursus().AllerA(cap));
    // 300 of CAP's own plus 200 from GES. HYG was refused to CAP, so its 150 are not counted.
    EXPECT_EQ(DureeApportsCursus(), 500);
    ASSERT_TRUE(TableModule().AllerA(hygiene));
    EXPECT_EQ(DureeApportsModule(), 150);
    // A curriculum's deletion takes its contributions.
    ASSERT_TRUE(TableCursus().AllerA(cap));
    EXPECT_TRUE(SupprimerCursus());
    // Only CAP's own contribution goes, 4 - 1 = 3. The one of GES belongs to the module and
    // outlives the curriculum it was in.
    EXPECT_EQ(TableApportMatiere().Nombre(), 3u);
    EXPECT_FALSE(ParcourirApportsMatiereElement(GenreApportCursus, cap, [](const TApportMatiere&) { return true; }));
}

TEST_F(ApportMatiereTest, RecordRulesReportAndDeleteBrokenContributions)
{
    TServicesFactices s(true);
    // A course type of 0 is valid and means none, unlike 99, which names a record that does not
    // exist. This is the one contribution of the seven that must survive the correction.
    const uint32_t bon = Apport(20, GenreApportCursus, cap, maths, 0, 100);
    Apport(40, GenreApportCursus, cap, 9, cours, 100);             // no such subject
    Apport(60, GenreApportCursus, cap, maths, 99, 100);            // no such course type
    Apport(80, GenreApportCursus, cap, anglais, aucun, 100);       // a type of kind 0
    Apport(100, GenreApportRessource, diplome, maths, cours, 100); // a resource
    Apport(120, GenreApportCursus, 7, maths, cours, 100);          // no such curriculum
    Apport(140, GenreApportModule, 9, anglais, cours, 100);        // no such module
    TNetXi* reseau = Reseau(TableApportMatiere());
    ASSERT_NE(reseau, nullptr);

    TOptionsVerification sans(OV_Globale, {OV_AvecTrace}, false);
    auto e = reseau->Verifier(&sans);
    const std::string arbre = nbtest::Arbre(e.Erreur());
    // Each text is looked for on its own in the whole tree, so the order of the checks and the
    // messages around it do not matter.
    for (const char* texte : {"TVerificateurMatiereApportMatiere[Impossible d'acc\xE8" "der \xE0 la mati\xE8re no = 9]",
                              "TVerificateurTypeApportMatiere[Impossible d'acc\xE8" "der au type no = 99",
                              "Structure de type incompatible avec l'apport mati\xE8re",
                              "TVerificateurGenreApportMatiere[Genre apport mati\xE8re incompatible]",
                              "Impossible d'acc\xE8" "der au cursus no = 7", "Impossible d'acc\xE8" "der au module no = 9"})
        EXPECT_NE(arbre.find(texte), std::string::npos) << texte << " in " << arbre;
    EXPECT_EQ(TableApportMatiere().Nombre(), 7u) << "nothing corrected";

    TOptionsVerification avec(OV_Globale, {OV_AvecCorrection}, false);
    static_cast<void>(reseau->Verifier(&avec));
    EXPECT_EQ(TableApportMatiere().Nombre(), 1u);
    EXPECT_TRUE(Vivant(TableApportMatiere(), bon)) << "no course type passes";
    // The codes have been gathered since the start of the test, so a total of 6 also shows that
    // the first pass, without correction, asked for no deletion.
    EXPECT_EQ(std::count(s.CodesEmpiles.begin(), s.CodesEmpiles.end(), CM_SUPPRIMER_APPORT_MATIERE), 6)
        << "each deleted once";
}
