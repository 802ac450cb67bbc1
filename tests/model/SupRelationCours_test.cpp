/*
 * Checks how relations between a course and its resources are read, sent, created, cut to weeks,
 * walked and counted. The fixture inserts two courses, and each test adds relations under chosen
 * identifiers, acts, then looks at the table or the requests. The model works through shared
 * current positions, so a test makes a course, resource or relation current before calling a
 * function that takes none as argument. A plain TServicesFactices records requests and plays
 * queued replies, while one built with true lets the functions change the tables directly. The
 * walker tests use their own helper, which records what each call sees.
 */
#include "model/tables/SupRelationCours.h"

#include "RelationsTest.h"

#include "dataclient/NetXi.h"
#include "model/tables/SupRelationParenteCours.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// Weeks count from 1 and both bounds are included. The two halves share no week and together make
// the year, so cutting one to the other leaves nothing.
const TypeDomaineHebdomadaire AnneeRelationCours = TypeDomaineHebdomadaire::Intervalle(1, 52);
const TypeDomaineHebdomadaire Semestre1 = TypeDomaineHebdomadaire::Intervalle(1, 26);
const TypeDomaineHebdomadaire Semestre2 = TypeDomaineHebdomadaire::Intervalle(27, 52);

// The seven bytes of a set of weeks as they stand in a record or a request. With two 4-byte
// identifiers and one last byte they make the 16 bytes of a relation.
std::vector<uint8_t> SemainesRelationCours(const TypeDomaineHebdomadaire& d)
{
    return std::vector<uint8_t>(d.octets, d.octets + 7);
}

// Both members are record numbers, which the model functions take. The identifiers 102 and 204 are
// what travels in requests, so an expected request never contains maths_ itself. The third
// argument makes the second course mobile, which lifts the week limits checked further down.
class RelationCoursTest : public RelationsTest {
protected:
    void SetUp() override
    {
        RelationsTest::SetUp();
        maths_ = Cours(102, Semestre1);
        anglais_ = Cours(204, AnneeRelationCours, true);
    }
    // A relation as the server's order brings it; its record number.
    static uint32_t Relation(int32_t id, uint32_t ressource, uint32_t cours, const TypeDomaineHebdomadaire& semaines)
    {
        // The identifier comes first in this helper and last in the one it calls.
        return RelationCours(ressource, cours, semaines, id);
    }
    static std::vector<uint32_t> RessourcesDu(uint32_t cours)
    {
        // The comma expression stores the resource and then yields false, which keeps the walk
        // going; true would end it after the first relation. The result keeps the order of the
        // walk and its duplicates, so a room group used twice appears twice.
        std::vector<uint32_t> v;
        ParcourirRelationsDuCours(cours, [&] { return v.push_back(RelationCoursCourant().RessourceRelation), false; });
        return v;
    }
    uint32_t maths_ = 0, anglais_ = 0;
};

} // namespace

TEST_F(RelationCoursTest, TheRecordNamesTheResourceAndTheCourseAndItsKindComesFromTheResource)
{
    // A resource's identifier is 560 times its record number, so the check on Salles proves that
    // the identifier was turned into a number. The kind is not among the 16 bytes (4 + 4 + 7 + 1)
    // and can only have been taken from the resource.
    VerifierDispositions(
        TableRelationCours(),
        {{Version(6, 0, 7), 16, Entier32(560 * Salles) + Entier32(204) + SemainesRelationCours(Semestre2) + Octets({0}),
          [this](const void* p) {
              const auto& r = *static_cast<const TypeRelationCours*>(p);
              EXPECT_EQ(r.RessourceRelation, static_cast<uint32_t>(Salles));
              EXPECT_EQ(r.CoursRelation, anglais_);
              EXPECT_EQ(r.GenreRessourceRelation, GenreSalle);
              EXPECT_EQ(r.SemainesRelation, Semestre2);
          }}});
    // An unknown resource, an unknown course.
    for (const auto& reseau :
         {Entier32(99) + Entier32(204) + SemainesRelationCours(AnneeRelationCours) + Octets({0}),
          Entier32(560) + Entier32(99) + SemainesRelationCours(AnneeRelationCours) + Octets({0})}) {
        // The table is created afresh for each case, so the count of 0 concerns that image alone.
        CreerTableRelationCours();
        std::string erreur;
        // The image is a 16-byte prefix, as long as one record, followed by the relation itself. A
        // reference that cannot be resolved makes the whole reading fail.
        EXPECT_FALSE(TableRelationCours().LireImage(std::vector<uint8_t>(16, 0xFF) + reseau, erreur));
        EXPECT_EQ(TableRelationCours().Nombre(), 0u);
    }
    // A relation not transmitted is never written.
    TypeRelationCours r{};
    r.RessourceRelation = Durand;
    r.CoursRelation = maths_;
    // The same record is offered twice with only this field changed, so the refusal can come from
    // nothing else.
    r.NonTransmisRelation = 1;
    std::vector<uint8_t> ecrit(16, 0);
    TTableModele& t = TableRelationCours();
    EXPECT_FALSE(t.VersReseau(t.Disposition(), &r, ecrit.data(), 16, 1));
    r.NonTransmisRelation = 0;
    EXPECT_TRUE(t.VersReseau(t.Disposition(), &r, ecrit.data(), 16, 1));
    // The eight zero bytes are the seven bytes of weeks, left empty in the record, and the last
    // byte.
    EXPECT_EQ(ecrit, Entier32(560 * Durand) + Entier32(102) + std::vector<uint8_t>(8, 0));
}

// The server's order that creates or changes a relation makes its course
// visible again through its resources; a deletion leaves it alone.
TEST_F(RelationCoursTest, AServersOrderRecomputesTheVisibilityOfTheRelationsCourse)
{
    // The hook is called directly with a record in hand, so its effect is seen apart from the
    // decoding of an order.
    const auto& apres = TableRelationCours().Definition().ApresModification;
    ASSERT_TRUE(apres);
    const uint32_t rel = Relation(12, Durand, maths_, Semestre1);
    TypeRelationCours r{};
    // The hook receives a copy of the relation, which is how it can still find the course when the
    // kind of change is a deletion.
    ASSERT_TRUE(XiLire(TableRelationCours().Handle(), rel, &r));
    // Kind 2 is the deletion; 0 and 1 must both bring the course back.
    for (const uint8_t genre : {0, 1, 2}) {
        SCOPED_TRACE(static_cast<int>(genre));
        ASSERT_TRUE(TableCours().AllerA(maths_));
        // Reset in every round, otherwise the 1 written for kind 0 would let kind 1 pass without
        // any work and make kind 2 fail.
        CoursCourant().Visible = 0;
        ASSERT_TRUE(XiModifier(TableCours().Handle()));
        // The other course is made current so that a hook which moves to the relation's course and
        // does not come back is noticed.
        ASSERT_TRUE(TableCours().AllerA(anglais_));
        apres(nullptr, &r, genre);
        EXPECT_EQ(TableCours().NumeroCourant(), anglais_) << "the course position is kept";
        TypeCours c{};
        ASSERT_TRUE(XiLire(TableCours().Handle(), maths_, &c));
        EXPECT_EQ(c.Visible, genre != 2 ? 1 : 0);
    }
}

TEST_F(RelationCoursTest, ClientBlocksAreByteExact)
{
    const uint32_t rel = Relation(48, Durand, maths_, Semestre1);
    // Client mode: the functions send requests, and the table changes only through what a reply's
    // action does.
    TServicesFactices s;
    // A reply holds its success, its data and an action run with it. The data is the identifier 64
    // of the new relation, and the action inserts that relation as the server's order would.
    // Without the action there would be no record 64 to make current.
    s.Reponses.push_back({true, Entier32(64), [this] { Relation(64, S101, maths_, Semestre1); }});
    EXPECT_TRUE(AjouterRessourceAuCours(maths_, S101, Semestre1));
    // The body has 24 bytes: two identifiers, seven bytes of weeks and nine zeros. The fixed
    // identifier argument is 0 because the relation does not exist yet.
    VerifierRequete(s, CM_AJOUTER_RESSOURCE_AU_COURS, 0,
                    Entier32(102) + Entier32(560 * S101) + SemainesRelationCours(Semestre1) +
                        std::vector<uint8_t>(9, 0));
    EXPECT_EQ(RelationCoursCourant().IdentifiantRelation, 64) << "the new relation is current";

    // No reply is queued here, and the call still counts as a success. The last byte of the body
    // is the flag given as fourth argument.
    EXPECT_TRUE(DupliquerRelationsCours(maths_, anglais_, Semestre2, true));
    VerifierRequete(s, CM_DUPLIQUER_RELATIONS_COURS, 0,
                    Entier32(102) + Entier32(204) + SemainesRelationCours(Semestre2) + Octets({1}));

    // The next two calls act on the current relation, and relation 64 was left current by the
    // addition.
    ASSERT_TRUE(TableRelationCours().AllerA(rel));
    s.Reponses.push_back({true, Entier32(48), {}});
    EXPECT_TRUE(ModifierDomaineRelationCours(Semestre2));
    // The relation travels as the request's identifier, 48, so the body holds nothing but the new
    // weeks.
    VerifierRequete(s, CM_MODIFIER_DOMAINE_RELATION_COURS, 48, SemainesRelationCours(Semestre2));
    EXPECT_EQ(RelationCoursCourant().IdentifiantRelation, 48);

    EXPECT_TRUE(RetirerRelationCours(true));
    VerifierRequete(s, CM_RETIRER_RELATION_COURS, 48, Octets({1}));

    // This removal takes its course from the current position, hence the identifier 204 in the
    // request.
    ASSERT_TRUE(TableCours().AllerA(anglais_));
    EXPECT_TRUE(RetirerRelationsCoursCourant(false));
    VerifierRequete(s, CM_RETIRER_RELATIONS_COURS_COURANT, 204, Octets({0}));

    // Both sets of weeks are sent, in the order of the arguments, and two zero bytes close the
    // body.
    EXPECT_TRUE(RetirerRessourceDuCours(maths_, Durand, Semestre1, AnneeRelationCours));
    VerifierRequete(s, CM_RETIRER_RESSOURCE_DU_COURS, 0,
                    Entier32(102) + Entier32(560 * Durand) + SemainesRelationCours(Semestre1) +
                        SemainesRelationCours(AnneeRelationCours) + Octets({0, 0}));

    ValeursParDefautRelationsCours();
    VerifierRequete(s, CM_VALEURS_PAR_DEFAUT_RELATIONS_COURS, 0, {});
    // The two are relation 48, inserted at the start, and relation 64, inserted by the reply. None
    // of the removals requested above touched the table locally.
    EXPECT_EQ(TableRelationCours().Nombre(), 2u) << "the server's orders change the table";
}

TEST_F(RelationCoursTest, ResourcesJoinACourseOnceExceptRoomGroups)
{
    // Built with true, the services let the model change the table itself, which is why the list
    // of requests must still be empty at the end.
    TServicesFactices s(true);
    EXPECT_TRUE(AjouterRessourceAuCours(maths_, Durand, Semestre1));
    EXPECT_FALSE(AjouterRessourceAuCours(maths_, Durand, Semestre1)) << "a teacher already in the course";
    EXPECT_TRUE(AjouterRessourceAuCours(maths_, Salles, Semestre1));
    EXPECT_TRUE(AjouterRessourceAuCours(maths_, Salles, Semestre1)) << "a room group of 3 rooms";
    EXPECT_EQ(NombreOccurrencesRessourceDansCours(Salles, maths_), 2);
    EXPECT_EQ(NombreOccurrencesRessourceDansCours(Durand, maths_), 1);
    EXPECT_TRUE(AjouterRessourceAuCours(maths_, S101, Semestre1));
    EXPECT_FALSE(AjouterRessourceAuCours(maths_, S101, Semestre1)) << "a room of one room";
    // Occurrences count from 1 among the relations of one resource in one course. Two additions
    // were accepted, so 2 is found and 3 is not.
    ASSERT_TRUE(AllerARelationCoursRessource(maths_, Salles, 2));
    EXPECT_FALSE(AllerARelationCoursRessource(maths_, Salles, 3));
    EXPECT_EQ(RessourcesDu(maths_), (std::vector<uint32_t>{Durand, Salles, Salles, S101})) << "course, kind, resource";
    // 99 is the number of no resource here and, in the next line, of no course. Either one is
    // enough to refuse the addition.
    EXPECT_FALSE(AjouterRessourceAuCours(maths_, 99, Semestre1));
    EXPECT_FALSE(AjouterRessourceAuCours(99, Durand, Semestre1));
    EXPECT_TRUE(s.Requetes.empty());
}

TEST_F(RelationCoursTest, WeeksAreCutToTheCoursesWeeksUnlessItIsMobile)
{
    TServicesFactices s(true);
    // Weeks 27-52 have nothing in common with the course's 1-26, so the addition is refused rather
    // than stored without weeks.
    EXPECT_FALSE(AjouterRessourceAuCours(maths_, Durand, Semestre2)) << "outside the course's weeks";
    EXPECT_EQ(TableRelationCours().Nombre(), 0u);
    EXPECT_TRUE(AjouterRessourceAuCours(maths_, Durand, AnneeRelationCours));
    // The year was asked for; 1-52 cut to the course's 1-26 leaves the first half.
    EXPECT_EQ(RelationCoursCourant().SemainesRelation, Semestre1);
    EXPECT_TRUE(AjouterRessourceAuCours(anglais_, Durand, Semestre2));
    EXPECT_EQ(RelationCoursCourant().SemainesRelation, Semestre2) << "a mobile course keeps the weeks given";
    EXPECT_FALSE(AjouterRessourceAuCours(anglais_, Premiere, {})) << "no weeks";

    ASSERT_TRUE(AllerARelationCoursRessource(maths_, Durand, 1));
    // Weeks 20-40 cut to 1-26 leave 20-26.
    EXPECT_TRUE(ModifierDomaineRelationCours(TypeDomaineHebdomadaire::Intervalle(20, 40)));
    EXPECT_EQ(RelationCoursCourant().SemainesRelation, TypeDomaineHebdomadaire::Intervalle(20, 26));
    // The call answers true although the relation is gone, so a true result does not promise that
    // the current relation still exists.
    EXPECT_TRUE(ModifierDomaineRelationCours(Semestre2)) << "outside the course's weeks: removed";
    EXPECT_EQ(NombreOccurrencesRessourceDansCours(Durand, maths_), 0);

    // With no connected user the right is missing. A valid relation is made current first, so that
    // only the right can explain the refusal.
    BaseUtilisateurs().CodeUtilisateurConnecte.clear();
    ASSERT_TRUE(AllerARelationCoursRessource(anglais_, Durand, 1));
    EXPECT_FALSE(ModifierDomaineRelationCours(AnneeRelationCours)) << "without the right to change courses";
}

TEST_F(RelationCoursTest, RemovalsAndDuplicationInExclusiveMode)
{
    // The source holds the teacher once and the room group twice with different weeks. The target
    // already holds the same teacher and a diploma that the source lacks, so one duplication has
    // to update, add and remove.
    Relation(12, Durand, maths_, Semestre1);
    Relation(24, Salles, maths_, Semestre1);
    Relation(36, Salles, maths_, TypeDomaineHebdomadaire::Intervalle(1, 10));
    Relation(48, Premiere, anglais_, AnneeRelationCours);
    Relation(60, Durand, anglais_, Semestre2);
    TServicesFactices s(true);
    // The teacher's weeks are rewritten (keeping the relation), the room
    // group added twice, the diploma left over removed.
    EXPECT_TRUE(DupliquerRelationsCours(maths_, anglais_, TypeDomaineHebdomadaire::Intervalle(5, 30), false));
    EXPECT_EQ(RessourcesDu(anglais_), (std::vector<uint32_t>{Durand, Salles, Salles}));
    ASSERT_TRUE(AllerARelationCoursRessource(anglais_, Durand, 1));
    // The identifier is still 60: the target's relation was changed in place, not deleted and
    // created again.
    EXPECT_EQ(RelationCoursCourant().IdentifiantRelation, 60);
    // The source's weeks 1-26 cut to the requested 5-30 give 5-26. The target's former weeks 27-52
    // leave no trace.
    EXPECT_EQ(RelationCoursCourant().SemainesRelation, TypeDomaineHebdomadaire::Intervalle(5, 26));
    ASSERT_TRUE(AllerARelationCoursRessource(anglais_, Salles, 2));
    // Each occurrence is copied with its own weeks: the second one had 1-10, which cut to 5-30
    // gives 5-10.
    EXPECT_EQ(RelationCoursCourant().SemainesRelation, TypeDomaineHebdomadaire::Intervalle(5, 10));

    // One call takes away one occurrence, even though the weeks given cover both.
    EXPECT_TRUE(RetirerRessourceDuCours(maths_, Salles, AnneeRelationCours));
    EXPECT_EQ(NombreOccurrencesRessourceDansCours(Salles, maths_), 1);
    ASSERT_TRUE(AllerARelationCoursRessource(maths_, Salles, 1));
    EXPECT_EQ(RelationCoursCourant().IdentifiantRelation, 36) << "the first relation went";
    // The diploma has no relation with this course, and removing nothing answers false.
    EXPECT_FALSE(RetirerRessourceDuCours(maths_, Premiere, AnneeRelationCours));
    ASSERT_TRUE(TableCours().AllerA(maths_));
    EXPECT_TRUE(RetirerRelationsCoursCourant(false));
    EXPECT_TRUE(RessourcesDu(maths_).empty());
    // Emptying the source does not reach the copies: the three relations made by the duplication
    // stay.
    EXPECT_EQ(RessourcesDu(anglais_).size(), 3u);
}

TEST_F(RelationCoursTest, RemovingAParentsRelationWithItsChildrenTakesTheirRelationOfTheSameOccurrence)
{
    // Course `maths_` becomes a parent of two children, each with the room
    // group twice and the teacher once, like their parent.
    ASSERT_TRUE(TableCours().AllerA(maths_));
    // In this test 0 marks the parent and 1 the children. The kind alone does not tie them
    // together; the parent relations inserted below do.
    CoursCourant().GenreCours = 0;
    XiModifier(TableCours().Handle());
    std::vector<uint32_t> fils;
    for (int32_t id : {306, 408}) {
        fils.push_back(Cours(id, Semestre1));
        // The helper leaves the course it has just inserted current, so this changes that child.
        CoursCourant().GenreCours = 1;
        XiModifier(TableCours().Handle());
        // A reference to the table's working record, which the insertion below stores. It is
        // cleared first so that nothing from an earlier record remains in fields not set here.
        TypeRelationParenteCours& p = RelationParenteCourant();
        p = TypeRelationParenteCours{};
        // Gives a distinct identifier per link: 306 / 102 * 8 = 24 and 408 / 102 * 8 = 32.
        p.Identifiant = id / 102 * 8;
        p.Parent = maths_;
        p.Fils = fils.back();
        ASSERT_TRUE(XiInserer(TableRelationParente().Handle()));
    }
    int32_t id = 0;
    // The three courses receive the same relations in the same order, so that an occurrence number
    // means the same relation in each. Identifiers rise by 16 from 16 to 144.
    for (uint32_t c : {maths_, fils[0], fils[1]}) {
        Relation(id += 16, Salles, c, Semestre1);
        Relation(id += 16, Salles, c, TypeDomaineHebdomadaire::Intervalle(1, 10));
        Relation(id += 16, Durand, c, Semestre1);
    }
    TServicesFactices s(true);
    // The second occurrence is chosen because taking the first one found in each child would then
    // give a visibly wrong result.
    ASSERT_TRUE(AllerARelationCoursRessource(maths_, Salles, 2));
    EXPECT_EQ(OccurrenceRelationCourante(), 2);
    EXPECT_TRUE(RetirerRelationCours(true));
    for (uint32_t c : {maths_, fils[0], fils[1]}) {
        SCOPED_TRACE(c);
        EXPECT_EQ(NombreOccurrencesRessourceDansCours(Salles, c), 1);
        ASSERT_TRUE(AllerARelationCoursRessource(c, Salles, 1));
        // The removed relation had weeks 1-10. Finding weeks 1-26 in the children too shows that
        // they were matched by occurrence and not merely by resource.
        EXPECT_EQ(RelationCoursCourant().SemainesRelation, Semestre1) << "the first occurrence stays";
        EXPECT_EQ(NombreOccurrencesRessourceDansCours(Durand, c), 1);
    }
    ASSERT_TRUE(AllerARelationCoursRessource(maths_, Durand, 1));
    EXPECT_TRUE(RetirerRelationCours(false));
    EXPECT_EQ(NombreOccurrencesRessourceDansCours(Durand, fils[0]), 1) << "without the flag the children keep theirs";
}

// With the flag, a room protected against the connected user is not copied
// to the target; without it, or for a user it is not protected against, it
// is.
TEST_F(RelationCoursTest, DuplicationSkipsProtectedRoomsWithItsFlag)
{
    ASSERT_TRUE(TableRessource().AllerA(S101));
    RessourceCourant().ReferenceB = 1; // the room's protection flag
    ASSERT_TRUE(XiModifier(TableRessource().Handle()));
    // A second user is needed because the room's protection does not apply to the supervisor.
    TypeUtilisateur u;
    u.Numero = 2;
    u.Code = "AUT";
    u.Nom = "Autre";
    ASSERT_TRUE(BaseUtilisateurs().InsererUtilisateur(u));
    // Each case gives the connected user, the flag and the resources expected in the target. The
    // protected room is missing only when the flag and a user it is protected against come
    // together.
    struct Cas {
        const char* Quoi;
        const char* Utilisateur;
        bool Drapeau;
        std::vector<uint32_t> Copiees;
    } cas[] = {
        {"another user, with the flag", "AUT", true, {Durand}},
        {"another user, without the flag", "AUT", false, {Durand, S101}},
        {"the supervisor, with the flag", CODE_SUPERVISEUR, true, {Durand, S101}},
    };
    Relation(12, Durand, maths_, Semestre1);
    Relation(24, S101, maths_, Semestre1);
    TServicesFactices s(true);
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Quoi);
        BaseUtilisateurs().CodeUtilisateurConnecte = c.Utilisateur;
        EXPECT_TRUE(DupliquerRelationsCours(maths_, anglais_, Semestre1, c.Drapeau));
        EXPECT_EQ(RessourcesDu(anglais_), c.Copiees);
        // The supervisor is put back for the clean-up, and the target is emptied so that the next
        // case does not start with relations copied by this one.
        BaseUtilisateurs().CodeUtilisateurConnecte = CODE_SUPERVISEUR;
        ASSERT_TRUE(TableCours().AllerA(anglais_));
        ASSERT_TRUE(RetirerRelationsCoursCourant(false));
        ASSERT_TRUE(RessourcesDu(anglais_).empty());
    }
}

namespace {

// Both sets lie within the course's weeks and do not touch: weeks 11-19 belong to neither, which
// the filter test relies on.
const TypeDomaineHebdomadaire Semaines1A10 = TypeDomaineHebdomadaire::Intervalle(1, 10);
const TypeDomaineHebdomadaire Semaines20A26 = TypeDomaineHebdomadaire::Intervalle(20, 26);

// What a walk saw: the relation current in the call and the weeks of its
// walker's entry.
struct EntreeVue {
    // This number is read from the relation table's position, the other two fields from the
    // walker's own entry. Comparing all three shows that the walker keeps both in step.
    uint32_t Relation;
    uint32_t Ressource;
    TypeDomaineHebdomadaire Semaines;
    // Lets whole vectors of entries be compared, order included.
    bool operator==(const EntreeVue&) const = default;
};

// Walks the collected entries in the order of the given index and returns what each call saw. The
// walker must have collected before; its method is replaced here.
std::vector<EntreeVue> Parcours(TParcoursRelationsCours& p, int32_t index)
{
    std::vector<EntreeVue> vues;
    p.Methode = [&](void*) {
        // The working record of the walker's table has the layout of a course relation, but its
        // weeks may be the union of several relations, so it is not read from the relation table.
        const auto& e = *static_cast<const TypeRelationCours*>(XiTravail(p.Table()));
        vues.push_back({TableRelationCours().NumeroCourant(), e.RessourceRelation, e.SemainesRelation});
        return false;
    };
    // The method never asks to stop, so the walk must end with false.
    EXPECT_FALSE(p.Parcourir(index));
    return vues;
}

} // namespace

// A room group used twice in a course is one entry of a walker whose index
// 2 is unique: the first relation, the weeks of both.
TEST_F(RelationCoursTest, TheWalkerMergesTheOccurrencesOfARoomGroupWhenItsIndexIsUnique)
{
    // The teacher is inserted between the two uses of the room group, so that index order and
    // insertion order differ.
    const uint32_t premier = Relation(12, Salles, maths_, Semaines1A10);
    const uint32_t durand = Relation(24, Durand, maths_, Semestre1);
    const uint32_t second = Relation(36, Salles, maths_, Semaines20A26);
    const struct {
        bool unique;
        std::vector<EntreeVue> vues;
    } cas[] = {
        {false, {{durand, Durand, Semestre1}, {premier, Salles, Semaines1A10}, {second, Salles, Semaines20A26}}},
        {true, {{durand, Durand, Semestre1}, {premier, Salles, Semaines1A10 + Semaines20A26}}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.unique);
        TParcoursRelationsCours p(c.unique);
        // The count is 3 in both cases: it tells how many relations were collected, not how many
        // entries remain after merging.
        EXPECT_EQ(p.CollecterRelationsDuCours(maths_), 3);
        // Index 2 sorts by kind and then resource, which puts the teacher first. Both uses of the
        // room group have the same key there, so a unique index keeps one entry with weeks 1-10
        // and 20-26.
        EXPECT_EQ(Parcours(p, 2), c.vues);
    }
    TParcoursRelationsCours paire(true);
    paire.CollecterRelationsRessourceCours(Salles, maths_);
    // Walking by another index still shows one entry, so the merge belongs to the collection and
    // not to the order of the walk.
    EXPECT_EQ(Parcours(paire, 3), (std::vector<EntreeVue>{{premier, Salles, Semaines1A10 + Semaines20A26}}));
}

// A walker's table comes empty whatever the walkers before it held, and
// walkers alive together have tables of their own.
TEST_F(RelationCoursTest, EachWalkerStartsWithATableOfItsOwnAndEmpty)
{
    const uint32_t premier = Relation(12, Salles, maths_, Semaines1A10);
    const uint32_t durand = Relation(24, Durand, maths_, Semestre1);
    const uint32_t second = Relation(36, Salles, maths_, Semaines20A26);
    // The second round would show entries left behind by the walkers of the first, which are
    // destroyed at the end of each round.
    for (int tour = 0; tour < 2; ++tour) {
        SCOPED_TRACE(tour);
        TParcoursRelationsCours p;
        EXPECT_EQ(XiNombre(p.Table()), 0u);
        EXPECT_EQ(p.CollecterRelationsDuCours(maths_), 3);
        // Created while the outer walker already holds three entries, so a shared table would show
        // here as a count other than 0.
        TParcoursRelationsCours dedans;
        EXPECT_NE(dedans.Table(), p.Table());
        EXPECT_EQ(XiNombre(dedans.Table()), 0u);
        EXPECT_EQ(dedans.CollecterRelationsRessourceCours(Salles, maths_), 2);
        EXPECT_EQ(Parcours(dedans, 3), (std::vector<EntreeVue>{{premier, Salles, Semaines1A10},
                                                                 {second, Salles, Semaines20A26}}));
        // The outer walker is walked after the inner one has collected and walked, and still has
        // its three entries. Index 3 gives them in the order of the relation records.
        EXPECT_EQ(Parcours(p, 3), (std::vector<EntreeVue>{{premier, Salles, Semaines1A10},
                                                           {durand, Durand, Semestre1},
                                                           {second, Salles, Semaines20A26}}));
    }
}

TEST_F(RelationCoursTest, TheWalkersWeekFilterAndRelationsWithoutWeeks)
{
    Relation(12, Durand, maths_, Semestre1);
    Relation(24, Salles, maths_, Semaines1A10);
    // A relation with no week at all meets no filter, which is the case the separate option exists
    // for.
    Relation(36, S101, maths_, {});
    Relation(48, Premiere, maths_, Semaines20A26);
    const struct {
        const char* quoi;
        // Sets the filter aside entirely. It is not the same as an empty filter, which lets
        // nothing through.
        bool toutes;
        TypeDomaineHebdomadaire filtre;
        // Counts only beside a filter: with all weeks accepted, S101 is walked even though this is
        // false.
        bool sansSemaine;
        std::vector<uint32_t> ressources; // index 2: kind, then resource
    } cas[] = {
        {"no filter", true, {}, false, {Durand, Premiere, Salles, S101}},
        {"week 5", false, TypeDomaineHebdomadaire::Intervalle(5, 5), false, {Durand, Salles}},
        {"weeks 11-19", false, TypeDomaineHebdomadaire::Intervalle(11, 19), false, {Durand}},
        {"weeks 11-19, without weeks too", false, TypeDomaineHebdomadaire::Intervalle(11, 19), true, {Durand, S101}},
        {"weeks 30-40", false, TypeDomaineHebdomadaire::Intervalle(30, 40), false, {}},
        {"an empty filter", false, {}, false, {}},
    };
    // For weeks 11-19, for example, the room group ends at 10 and Premiere starts at 20, so only
    // the teacher remains, joined by S101 when relations without weeks are accepted.
    for (const auto& c : cas) {
        SCOPED_TRACE(c.quoi);
        TParcoursRelationsCours p;
        p.ToutesSemaines = c.toutes;
        p.Semaines = c.filtre;
        p.AccepterSansSemaine = c.sansSemaine;
        p.CollecterRelationsDuCours(maths_);
        std::vector<uint32_t> ressources;
        for (const EntreeVue& v : Parcours(p, 2))
            ressources.push_back(v.Ressource);
        EXPECT_EQ(ressources, c.ressources);
    }
}

// Each table's position is put back when its save flag is on, left on the
// last entry walked when it is off.
TEST_F(RelationCoursTest, TheWalkersSaveFlagsRestoreThePositions)
{
    // This relation belongs to the other course and is never walked, so finding it current
    // afterwards proves a restoration.
    const uint32_t autre = Relation(12, Premiere, anglais_, AnneeRelationCours);
    Relation(24, Durand, maths_, Semestre1);
    const uint32_t derniere = Relation(36, S101, maths_, Semestre1);
    for (const bool sauver : {true, false}) {
        SCOPED_TRACE(sauver);
        // Set again in each round because the walk without saving leaves the three tables
        // elsewhere.
        ASSERT_TRUE(TableRelationCours().AllerA(autre));
        ASSERT_TRUE(TableRessource().AllerA(Premiere));
        ASSERT_TRUE(TableCours().AllerA(anglais_));
        TParcoursRelationsCours p;
        // These options make the walker move the resource and course tables along with the
        // relation; the method checks both positions during each call.
        p.RendreRessourceCourante = p.RendreCoursCourant = true;
        p.SauverRelation = p.SauverRessource = p.SauverCours = sauver;
        p.CollecterRelationsDuCours(maths_);
        int appels = 0;
        p.Methode = [&](void*) {
            ++appels;
            EXPECT_EQ(TableRessource().NumeroCourant(), RelationCoursCourant().RessourceRelation);
            EXPECT_EQ(TableCours().NumeroCourant(), maths_);
            return false;
        };
        // By index 2 the teacher comes before the room, so the room's relation is the last one
        // walked.
        EXPECT_FALSE(p.Parcourir(2));
        // Proves that the checks inside the method ran, once per relation.
        EXPECT_EQ(appels, 2);
        EXPECT_EQ(TableRelationCours().NumeroCourant(), sauver ? autre : derniere);
        EXPECT_EQ(TableRessource().NumeroCourant(), sauver ? Premiere : S101);
        EXPECT_EQ(TableCours().NumeroCourant(), sauver ? anglais_ : maths_);
    }
}

// A relation gone between the collection and the walk is not called: it
// answers the walker's failure value, which stops the walk when true.
TEST_F(RelationCoursTest, ARelationThatCannotBeMadeCurrentAnswersTheFailureValue)
{
    Relation(12, Durand, maths_, Semestre1);
    Relation(36, S101, maths_, Semestre1);
    for (const bool echec : {false, true}) {
        SCOPED_TRACE(echec);
        // Inserted again in each round since the round deletes it. Its resource sorts between the
        // other two, so stopping at it and passing over it give different lists.
        const uint32_t partie = Relation(24, Premiere, maths_, Semestre1);
        TParcoursRelationsCours p;
        p.ValeurEchec = echec;
        EXPECT_EQ(p.CollecterRelationsDuCours(maths_), 3);
        // Only the relation table loses the record; the walker's table still holds the entry
        // collected before.
        ASSERT_TRUE(TableRelationCours().AllerA(partie));
        ASSERT_TRUE(XiSupprimer(TableRelationCours().Handle()));
        std::vector<uint32_t> vues;
        p.Methode = [&](void*) { return vues.push_back(RelationCoursCourant().RessourceRelation), false; };
        // With false the walk passes over the lost relation, reaches S101 and ends with false.
        // With true it stops there, after the teacher alone, and answers true.
        EXPECT_EQ(p.Parcourir(2), echec);
        EXPECT_EQ(vues, (echec ? std::vector<uint32_t>{Durand} : std::vector<uint32_t>{Durand, S101}));
    }
    // A plain routine in place of a method, and a relation whose resource
    // is gone.
    TParcoursRelationsCours p;
    p.RendreRessourceCourante = true;
    p.ValeurEchec = true;
    p.CollecterRelationsDuCours(maths_);
    ASSERT_TRUE(TableRessource().AllerA(S101));
    // The relation to S101 still exists, but its resource can no longer be made current, and that
    // counts as the same failure.
    ASSERT_TRUE(XiSupprimer(TableRessource().Handle()));
    // Static so that the lambda needs no capture and can serve as a plain function. It is set to 0
    // separately because a static initialiser runs only once per process.
    static int appels;
    appels = 0;
    p.Routine = [](void*) -> int32_t { return ++appels, 0; };
    // The teacher's call returns 0 and the walk goes on; S101 then fails and the failure value
    // ends it with true, after one call.
    EXPECT_TRUE(p.Parcourir(2));
    EXPECT_EQ(appels, 1);
}

TEST_F(RelationCoursTest, OccurrencesAndPairsOfAResourceAndACourse)
{
    const uint32_t a = Relation(12, Salles, maths_, Semaines1A10);
    Relation(24, Durand, maths_, Semestre1);
    const uint32_t b = Relation(36, Salles, maths_, Semaines20A26);
    Relation(48, Salles, anglais_, AnneeRelationCours);
    const uint32_t d = Relation(60, Salles, anglais_, Semestre2);
    // The set is initialised before it is filled and emptied once its values are compared.
    TypeEnsembleTrie e{};
    EnsembleInitialiser(e);
    RelationsRessourceCours(Salles, maths_, e);
    EXPECT_EQ(std::vector<uint32_t>(e.Valeurs, e.Valeurs + e.Nombre), (std::vector<uint32_t>{a, b}));
    EnsembleVider(e);

    std::vector<uint32_t> vues;
    // The function's true at the second relation becomes the result of the whole walk.
    EXPECT_TRUE(ParcourirRelationsRessourceCours(Salles, maths_, [&] {
        vues.push_back(TableRelationCours().NumeroCourant());
        return vues.size() == 2;
    }));
    EXPECT_EQ(vues, (std::vector<uint32_t>{a, b})) << "record order, stopped at the first true";

    // Relation b is the second use of the room group in its course, so the search in the other
    // course must skip the first use there and land on d.
    ASSERT_TRUE(TableRelationCours().AllerA(b));
    EXPECT_TRUE(AllerARelationOccurrenceCourante(anglais_));
    EXPECT_EQ(TableRelationCours().NumeroCourant(), d) << "the second occurrence in the other course";
    ASSERT_TRUE(TableRelationCours().AllerA(b));
    // No course has this number. The failed search must leave the relation position where it was.
    EXPECT_FALSE(AllerARelationOccurrenceCourante(maths_ + 100));
    EXPECT_EQ(TableRelationCours().NumeroCourant(), b);

    ASSERT_TRUE(TableCours().AllerA(anglais_));
    vues.clear();
    EXPECT_FALSE(ParcourirRelationsDuCoursCourant(
        [&] { return vues.push_back(TableRelationCours().NumeroCourant()), false; }));
    EXPECT_EQ(vues.size(), 2u);

    // The pair of the current resource.
    ASSERT_TRUE(TableRessource().AllerA(Salles));
    vues.clear();
    EXPECT_FALSE(ParcourirRelationsRessourceCouranteCours(
        maths_, [&] { return vues.push_back(TableRelationCours().NumeroCourant()), false; }));
    EXPECT_EQ(vues, (std::vector<uint32_t>{a, b}));
    // The walk took its resource from the current position and must leave it there.
    EXPECT_EQ(TableRessource().NumeroCourant(), static_cast<uint32_t>(Salles));
    ASSERT_TRUE(TableRessource().AllerA(Durand));
    vues.clear();
    EXPECT_FALSE(ParcourirRelationsRessourceCouranteCours(
        anglais_, [&] { return vues.push_back(TableRelationCours().NumeroCourant()), false; }));
    EXPECT_TRUE(vues.empty()) << "Durand is not in that course";
}

// Transmitted relations that meet the weeks of a fixed course, every
// transmitted relation of a mobile one.
TEST_F(RelationCoursTest, TheResourcesPresentInTheCurrentCourse)
{
    Relation(12, Durand, maths_, Semestre1);
    Relation(24, Salles, maths_, Semaines1A10);
    Relation(36, Salles, maths_, Semaines20A26);
    Relation(48, Premiere, maths_, TypeDomaineHebdomadaire::Intervalle(30, 40)); // outside its weeks
    const uint32_t local = Relation(60, S101, maths_, Semestre1);
    ASSERT_TRUE(TableRelationCours().AllerA(local));
    // Changes the current record in place: the field is set in the working record and stored by
    // the call that follows.
    RelationCoursCourant().NonTransmisRelation = 1;
    ASSERT_TRUE(XiModifier(TableRelationCours().Handle()));
    Relation(72, S102, anglais_, Semestre2);
    Relation(84, Premiere, anglais_, AnneeRelationCours);
    ASSERT_TRUE(TableCours().AllerA(anglais_));
    // Narrowed to weeks 1-26 so that relation 72, on weeks 27-52, falls outside the mobile
    // course's own weeks and still has to be counted.
    CoursCourant().Domaine = Semestre1;
    ASSERT_TRUE(XiModifier(TableCours().Handle()));

    ASSERT_TRUE(TableCours().AllerA(maths_));
    // Of five relations two are left out: Premiere, whose weeks 30-40 miss the course's 1-26, and
    // S101, which is not transmitted. Occurrences are counted, not distinct resources.
    EXPECT_EQ(NombreRessourcesPresentesCours(), 3) << "Durand and both occurrences of the room group";
    ASSERT_TRUE(TableCours().AllerA(anglais_));
    EXPECT_EQ(NombreRessourcesPresentesCours(), 2) << "a mobile course: whatever the weeks";
}

// Weeks outside the course's are cut off; a relation left without a week
// goes; one inside them is not touched.
TEST_F(RelationCoursTest, RelationsAreCutToTheCoursesWeeks)
{
    // On the other course, so that the position checked after the cut is one the cut has no reason
    // to visit.
    const uint32_t autre = Relation(12, Premiere, anglais_, AnneeRelationCours);
    const uint32_t dedans = Relation(24, Salles, maths_, Semaines1A10);
    Relation(36, Durand, maths_, AnneeRelationCours);
    Relation(48, S101, maths_, Semestre2);
    Relation(60, S102, maths_, TypeDomaineHebdomadaire::Intervalle(20, 40));
    TServicesFactices s(true);
    ASSERT_TRUE(TableRelationCours().AllerA(autre));
    ASSERT_TRUE(TableCours().AllerA(maths_));
    // Acts on the current course. Cut to 1-26, the teacher's 1-52 become 1-26 and S102's 20-40
    // become 20-26; S101's 27-52 leave nothing and its relation is removed.
    RestreindreRelationsAuDomaine();
    EXPECT_EQ(TableRelationCours().NumeroCourant(), autre) << "the relation position is kept";
    EXPECT_EQ(RessourcesDu(maths_), (std::vector<uint32_t>{Durand, Salles, S102}));
    const struct {
        uint32_t ressource;
        int32_t identifiant;
        TypeDomaineHebdomadaire semaines;
    } cas[] = {
        {Durand, 36, Semestre1},
        {Salles, 24, Semaines1A10},
        {S102, 60, Semaines20A26},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.ressource);
        ASSERT_TRUE(AllerARelationCoursRessource(maths_, c.ressource, 1));
        EXPECT_EQ(RelationCoursCourant().IdentifiantRelation, c.identifiant) << "the relation itself is kept";
        EXPECT_EQ(RelationCoursCourant().SemainesRelation, c.semaines);
    }
    // The last case left S102's relation current; the number is looked up from the identifier 60
    // to confirm it.
    EXPECT_EQ(TableRelationCours().NumeroCourant(), TableRelationCours().NumeroDeIdentifiant(60));
    ASSERT_TRUE(TableRelationCours().AllerA(dedans));
    EXPECT_EQ(RelationCoursCourant().SemainesRelation, Semaines1A10);
    // The relation on weeks 1-10 leaves no mark, so a relation already within the course's weeks
    // is not written again.
    EXPECT_EQ(s.Marques.size(), 3u) << "two rewritten, one removed";
}

TEST_F(RelationCoursTest, QueriesOnTheResourcesOfACourse)
{
    // maths_: not mobile, weeks 1-26, occupied weeks 1-20 (unplaced: its
    // potential weeks).
    ASSERT_TRUE(TableCours().AllerA(maths_));
    CoursCourant().DomainePotentiel = TypeDomaineHebdomadaire::Intervalle(1, 20);
    ASSERT_TRUE(XiModifier(TableCours().Handle()));
    Relation(12, Durand, maths_, Semestre1);
    Relation(24, Groupement, maths_, Semestre1);
    Relation(36, Premiere, maths_, TypeDomaineHebdomadaire::Intervalle(30, 40)); // outside its weeks
    Relation(48, Terminale, maths_, Semestre1);
    Relation(60, TD1, maths_, Semestre1);
    Relation(72, Option1, maths_, Semestre1);
    Relation(84, Salles, maths_, Semestre1);
    Relation(96, S102, anglais_, Semestre2);

    // The two answers use different weeks. The first compares the given weeks with the occupied
    // ones, 1-20; the second takes no weeks and looks at the relation against the course's 1-26.
    // The teacher on weeks 21-26 therefore gives false and true.
    const struct {
        uint32_t ressource;
        TypeDomaineHebdomadaire semaines;
        bool presente;
        bool dansCoursCourant;
    } cas[] = {
        {Durand, Semaines1A10, true, true},
        {Durand, Semaines20A26, true, true},                       // week 20 is occupied
        {Durand, TypeDomaineHebdomadaire::Intervalle(21, 26), false, true}, // not occupied
        {Groupement, Semaines1A10, false, false},                  // a grouping never counts
        {Premiere, TypeDomaineHebdomadaire::Intervalle(30, 40), false, false},
        {S101, Semaines1A10, false, false},                        // no relation
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.ressource);
        // Neither query takes the resource as an argument: both use the current one, and the
        // second also the current course.
        ASSERT_TRUE(TableRessource().AllerA(c.ressource));
        ASSERT_TRUE(TableCours().AllerA(maths_));
        EXPECT_EQ(RessourcePresenteDansCours(maths_, c.semaines), c.presente);
        EXPECT_EQ(RessourceCouranteDansCoursCourant(), c.dansCoursCourant);
    }
    // A mobile course counts a relation whatever its weeks.
    ASSERT_TRUE(TableRessource().AllerA(S102));
    ASSERT_TRUE(TableCours().AllerA(anglais_));
    // The relation to S102 covers 27-52, now outside the course's weeks, so only the course being
    // mobile makes the answer true.
    CoursCourant().Domaine = Semestre1;
    ASSERT_TRUE(XiModifier(TableCours().Handle()));
    EXPECT_TRUE(RessourceCouranteDansCoursCourant());

    // Premiere counts although its weeks lie outside the course's, so this total ignores weeks.
    // The teacher, the grouping and the room group are not of the kinds counted.
    EXPECT_EQ(NombreDiplomesTDOptionsDuCours(maths_), 4) << "Premiere, Terminale, TD1, Option1";
    EXPECT_EQ(NombreDiplomesTDOptionsDuCours(anglais_), 0);
}

// Per week, the relations of the current course to a room or to a room
// group holding it.
TEST_F(RelationCoursTest, ARoomsOccupationPerWeekCountsItsRoomGroups)
{
    // These links make S101 a room of the group. S102 gets no link, so the group's relations must
    // not count for it.
    RelationRessource(12, Salles, Salles);
    RelationRessource(24, Salles, S101);
    RelationRessource(36, S101, S101);
    Relation(12, S101, maths_, Semaines1A10);
    Relation(24, Salles, maths_, TypeDomaineHebdomadaire::Intervalle(5, 15));
    Relation(36, Salles, maths_, TypeDomaineHebdomadaire::Intervalle(1, 3));
    Relation(48, S102, maths_, Semestre1);
    // Covers the whole year in the other course: counting it would raise each week's value by one.
    Relation(60, S101, anglais_, AnneeRelationCours);
    ASSERT_TRUE(TableCours().AllerA(maths_));
    std::array<int32_t, 52> occupations{};
    // Filled with a value no week should have, so that weeks without any relation must be written
    // as 0 by the function.
    occupations.fill(7);
    OccupationSalleParSemaine(S101, occupations);
    std::array<int32_t, 52> attendu{};
    // S101 itself covers 1-10 and its group 1-3 and 5-15. Week 2 gives 2, week 4 only the room's
    // own 1, week 7 gives 2, and week 12 only the group's 1. Weeks 16-52 stay at 0.
    for (int32_t w = 1; w <= 15; ++w)
        attendu[static_cast<std::size_t>(w - 1)] = w <= 3 || (w >= 5 && w <= 10) ? 2 : 1;
    EXPECT_EQ(occupations, attendu);
    OccupationSalleParSemaine(S102, occupations);
    // Index 0 is week 1, where the group also has a relation; the value 1 shows that it was not
    // added for S102. Index 30 is week 31, after the end of S102's relation.
    EXPECT_EQ(occupations[0], 1);
    EXPECT_EQ(occupations[30], 0);
}
