/*
 * Checks the relations that file an element, a subject or a resource, under a heading of a family.
 * The tests start from the families and headings of one fixture, and relations enter either as
 * network bytes, through a shorthand that plays a server order, or through the creation function.
 * With TServicesFactices in client mode a call is judged by the request it sends; with true it
 * runs in exclusive mode, where the local table itself changes. Functions take record numbers
 * while the network bytes carry identifiers, so most expected values are translations from one to
 * the other.
 */
#include "model/tables/SupRelationFamille.h"

#include "FamillesTest.h"

#include <gtest/gtest.h>

namespace {

using Paires = std::vector<std::pair<uint32_t, uint32_t>>;

// Families 1 (subjects, id 15) with the heading 1 "Langues" (id 20) and 3
// "Arts" (id 60), 2 (teachers, id 30) with the heading 2 "Sciences" (id 40);
// subjects 1 and 2 (ids 228, 456), the resource 1 (id 560).
class RelationFamilleTest : public FamillesTest {
protected:
    void SetUp() override
    {
        FamillesTest::SetUp();
        Famille(15, GenreFamilleMatiere, "Options");
        Famille(30, GenreFamilleProfesseur, "Equipes");
        // Record numbers follow the order of these calls: identifiers 20, 40 and 60 become
        // headings 1, 2 and 3, which the tests use directly. The second argument is the record
        // number of the family.
        SousFamille(20, 1, "Langues");
        SousFamille(40, 2, "Sciences");
        SousFamille(60, 1, "Arts");
        Element(*matieres_, 228);
        Element(*matieres_, 456);
        Element(*ressources_, 560);
    }
    static const TypeRelationFamille& Lue(const void* p) { return *static_cast<const TypeRelationFamille*>(p); }
    static std::vector<uint8_t> Reseau(int32_t element, int32_t famille, int32_t sousFamille)
    {
        return Entier32(element) + Entier32(famille) + Entier32(sousFamille);
    }
};

} // namespace

TEST_F(RelationFamilleTest, TheElementIsLookedUpInTheTableOfTheFamilysKind)
{
    // Identifiers go in and record numbers come out. 456, 15, 20 gives subject 2, family 1,
    // heading 1, whereas 560, 30, 40 names a teacher family, so 560 is looked up among the
    // resources and gives 1.
    struct Cas {
        TypeVersion version;
        std::vector<uint8_t> reseau;
        uint32_t element, famille, sousFamille;
    } cas[] = {
        {Version(6, 0, 7), Reseau(456, 15, 20), 2, 1, 1},
        {Version(6, 0, 7), Reseau(560, 30, 40), 1, 2, 2},
        {Version(2, 0, 10), Reseau(999, 15, 60), 0, 1, 3}, // an old subject relation keeps no element
        {Version(2, 0, 10), Reseau(560, 30, 40), 1, 2, 2},
    };
    std::vector<TCasDisposition> d;
    // Each check holds its own copy of the case, because it runs in VerifierDispositions, once
    // this loop is over.
    for (const Cas& c : cas)
        d.push_back({c.version, TailleReseauRelationFamille, c.reseau, [c](const void* p) {
                         EXPECT_EQ(Lue(p).Element, c.element);
                         EXPECT_EQ(Lue(p).Famille, c.famille);
                         EXPECT_EQ(Lue(p).SousFamille, c.sousFamille);
                     }});
    VerifierDispositions(TableRelationFamille(), d);

    // The old layout accepts an unknown element only for subjects: 999 passes with family 15 above
    // and is refused here with family 30.
    const struct {
        TypeVersion version;
        std::vector<uint8_t> reseau;
        const char* quoi;
    } refus[] = {
        {Version(6, 0, 7), Reseau(999, 15, 20), "an unknown subject"},
        {Version(6, 0, 7), Reseau(228, 30, 40), "a subject's identifier in a teacher family"},
        {Version(2, 0, 10), Reseau(999, 30, 40), "an unknown teacher of an old base"},
        {Version(6, 0, 7), Reseau(228, 15, 80), "an unknown heading"},
        {Version(6, 0, 7), Reseau(228, 45, 20), "an unknown family"},
    };
    for (const auto& r : refus) {
        SCOPED_TRACE(r.quoi);
        TableRelationFamille().Declarer(r.version, 20);
        // A new table for each refusal, so that a count of 0 shows the refused record left nothing
        // behind.
        CreerTableRelationFamille();
        std::string erreur;
        EXPECT_FALSE(TableRelationFamille().LireImage(std::vector<uint8_t>(12, 0xFF) + r.reseau, erreur));
        EXPECT_EQ(TableRelationFamille().Nombre(), 0u);
    }
}

TEST_F(RelationFamilleTest, CommonUnitChecks)
{
    TCasUnite c;
    // The heading comes first and the element second, while Relation() below takes the element
    // before the heading. The request also puts the element first, and it does not carry the
    // family.
    c.Creer = [] { return CreerRelationFamille(1, 2); };
    c.CodeCreation = CM_CREER_RELATION_FAMILLE;
    c.Requete = Entier32(456) + Entier32(20);
    c.Identifiant = 36;
    c.Recevoir = [](int32_t id) { Relation(id, 2, 1); };
    c.Defauts = [] { CreerRelationsFamilleParDefaut(); };
    c.CodeDefauts = CM_CREER_RELATIONS_FAMILLE_PAR_DEFAUT;
    VerifierUnite(TableRelationFamille(), c);
}

TEST_F(RelationFamilleTest, AnElementSitsUnderOneHeadingOfAFamily)
{
    for (bool exclusif : {false, true}) {
        SCOPED_TRACE(exclusif ? "exclusive" : "client");
        CreerTableRelationFamille();
        Relation(12, 1, 1); // subject 1 under "Langues"
        TServicesFactices s(exclusif);
        ASSERT_TRUE(TableSousFamille().AllerA(2));
        // Subject 1 already sits under heading 1, and headings 1 and 3 share family 1. The refusal
        // comes before any code is pushed, in both modes.
        EXPECT_FALSE(CreerRelationFamille(3, 1)) << "under \"Arts\" of the same family";
        EXPECT_TRUE(s.CodesEmpiles.empty());
        EXPECT_FALSE(CreerRelationFamille(9, 1)) << "not a live heading";
        EXPECT_TRUE(s.CodesEmpiles.empty());
        EXPECT_EQ(TableSousFamille().NumeroCourant(), 2u) << "the heading position is kept";
        // The resource 1 in the teacher family: another family, another table.
        s.Reponses.push_back({true, Entier32(24), [] { Relation(24, 1, 2); }});
        // Element 1 now means the resource 560 and not the subject 228, because heading 2 belongs
        // to a teacher family.
        EXPECT_TRUE(CreerRelationFamille(2, 1));
        if (!exclusif)
            VerifierRequete(s, CM_CREER_RELATION_FAMILLE, 0, Entier32(560) + Entier32(40));
        EXPECT_EQ(Relations(), (Paires{{1, 1}, {1, 2}}));
        // Moving means deleting first.
        EXPECT_TRUE(SupprimerRelationFamille(1, 1));
        // The request names the relation by its identifier 12 and has an empty body. The move
        // itself is tried only in exclusive mode, where the deletion acts on the table at once.
        if (!exclusif) {
            VerifierRequete(s, CM_SUPPRIMER_RELATION_FAMILLE, 12, {});
            continue;
        }
        EXPECT_TRUE(CreerRelationFamille(3, 1));
        // Both relations hold element 1, so the family decides the order: heading 3 of family 1
        // comes before heading 2 of family 2.
        EXPECT_EQ(Relations(), (Paires{{1, 3}, {1, 2}})) << "index 1: element, family, heading";
    }
}

TEST_F(RelationFamilleTest, DeletionsReturnTheirOutcome)
{
    Relation(12, 1, 1);
    {
        TServicesFactices s;
        EXPECT_FALSE(SupprimerRelationFamille(1, 2)) << "no relation";
        EXPECT_TRUE(s.Requetes.empty());
        s.Reponses.push_back({false, {}, {}});
        // The request does leave, but the refused reply makes the call answer false, and the
        // relation remains for the exclusive deletion below.
        EXPECT_FALSE(SupprimerRelationFamille(1, 1)) << "the server's refusal";
        EXPECT_EQ(s.Requetes.size(), 1u);
    }
    TServicesFactices s(true);
    TableRelationFamille().AllerA(0);
    EXPECT_FALSE(SupprimerRelationFamilleCourante()) << "no current relation";
    EXPECT_TRUE(SupprimerRelationFamille(1, 1));
    EXPECT_TRUE(Relations().empty());
    // One mark only, from the deletion that succeeded; the attempt without a current relation
    // leaves none.
    EXPECT_EQ(s.Marques, (std::vector<std::pair<uint8_t, int32_t>>{{2, 20}}));
}

TEST_F(RelationFamilleTest, RelationsOfAnElementGoWithItsKind)
{
    Relation(12, 1, 1); // subject 1 under "Langues"
    Relation(24, 1, 2); // resource 1 under "Sciences"
    Relation(36, 2, 3); // subject 2 under "Arts"
    {
        TServicesFactices s;
        // The kind tells which table the number 1 belongs to: for a teacher family it is the
        // resource 560. The client only asks, and its three relations stay.
        SupprimerRelationsFamilleDeElement(1, GenreFamilleProfesseur);
        VerifierRequete(s, CM_SUPPRIMER_RELATIONS_FAMILLE_ELEMENT_DU_GENRE, 0,
                        Octets({GenreFamilleProfesseur, 0, 0, 0}) + Entier32(560));
        EXPECT_EQ(Relations().size(), 3u);
    }
    TServicesFactices s(true);
    matieres_->AllerA(2);
    // Relations 12 and 24 both hold element 1, but only the one in a subject family goes.
    SupprimerRelationsFamilleDeElement(1, GenreFamilleMatiere);
    EXPECT_EQ(Relations(), (Paires{{1, 2}, {2, 3}}));
    EXPECT_EQ(matieres_->NumeroCourant(), 2u) << "the subject position is kept";
    EXPECT_EQ(s.CodesEmpiles, (std::vector<uint32_t>{CM_SUPPRIMER_RELATIONS_FAMILLE_ELEMENT_DU_GENRE,
                                                     CM_SUPPRIMER_RELATION_FAMILLE}));
}

TEST_F(RelationFamilleTest, AFamilyDeletedInExclusiveModeTakesItsHeadingsAndRelations)
{
    Relation(12, 1, 1);
    Relation(24, 1, 2);
    Relation(36, 2, 3);
    TServicesFactices s(true);
    // Family 1 takes headings 1 and 3 with it, and so the relations 12 and 36. The second call
    // finds no such family and answers false.
    EXPECT_TRUE(SupprimerFamilleDeNumero(1));
    EXPECT_FALSE(SupprimerFamilleDeNumero(1));
    EXPECT_EQ(TableFamille().Nombre(), 1u);
    EXPECT_EQ(TableSousFamille().Nombre(), 1u);
    EXPECT_EQ(NomSousFamille(2), "Sciences");
    EXPECT_EQ(Relations(), (Paires{{1, 2}}));
}
