/*
 * Checks the relations that tie one resource to another as an ordered pair: how they are read and
 * written in each layout, what creating or deleting them does to counts and flags, and the walks
 * that look for containers, members and attached resources. The first fixture names resources by
 * fixed record numbers and mostly fills the table through a server-order shorthand; the second
 * builds a diploma with its partitions and some rooms. A pair with the same resource on both sides
 * is that resource's marker, which several walks leave out. Many functions work on the current
 * record of a table, so the tests position it first and often check that it is kept.
 */
#include "model/tables/SupRelationRessource.h"

#include "BaseEleves.h"
#include "RelationsTest.h"

#include "model/preferences/SupParametresUtilisateur.h"
#include "model/preferences/SupVisibiliteRessource.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Marques = std::vector<std::pair<uint8_t, int32_t>>;

class RelationRessourceTest : public RelationsTest {
protected:
    static const TypeRelationRessource& Lue(const void* p) { return *static_cast<const TypeRelationRessource*>(p); }
    // Resource identifiers are 560 times the record number here, so TD1, record 3, is sent as
    // 1680. A number such as 99 still gives well-formed bytes, but they name no resource.
    static std::vector<uint8_t> Ids(uint32_t a, uint32_t b)
    {
        return Entier32(static_cast<int32_t>(a * 560)) + Entier32(static_cast<int32_t>(b * 560));
    }
    // A relation as the server's order brings it; its record number.
    static uint32_t Relation(int32_t id, uint32_t a, uint32_t b) { return RelationRessource(id, a, b); }
    // The pairs come in the order of index 1, by A and then B, whatever order the relations
    // arrived in. The walk moves the current relation and does not put it back.
    static std::vector<std::pair<uint32_t, uint32_t>> Paires()
    {
        std::vector<std::pair<uint32_t, uint32_t>> v;
        TTableModele& t = TableRelationRessource();
        for (bool ok = XiPremier(t.Handle(), 1); ok; ok = XiSuivant(t.Handle(), 1))
            v.emplace_back(RelationRessourceCourant().A, RelationRessourceCourant().B);
        return v;
    }
};

} // namespace

TEST_F(RelationRessourceTest, ThreeLayoutsByVersionAndBothSidesCopiedFromTheResources)
{
    // The first and the last two cases have 12 bytes, so the size alone does not tell the layouts
    // apart. The oldest one ignores the byte after the identifiers: it holds 1 and Echange stays
    // 0. The 8-byte one has no such byte and gives 0, and the newer one reads it, hence 1 for the
    // third case.
    struct Cas {
        TypeVersion version;
        int32_t taille;
        std::vector<uint8_t> reseau;
        uint32_t a, b;
        uint8_t echange;
    } cas[] = {
        {Version(2, 9, 5), 12, Ids(Groupement, Terminale) + Octets({1, 7, 7, 7}), Groupement, Terminale, 0},
        {Version(3, 1, 50), 8, Ids(Terminale, TD1), Terminale, TD1, 0},
        {Version(3, 1, 99), 12, Ids(Salles, S101) + Octets({1, 0, 0, 0}), Salles, S101, 1},
        {Version(6, 0, 7), 12, Ids(Durand, Durand) + Octets({0, 0, 0, 0}), Durand, Durand, 0},
    };
    std::vector<TCasDisposition> d;
    for (const Cas& c : cas)
        d.push_back({c.version, c.taille, c.reseau, [c](const void* p) {
                         // The network bytes hold only the two identifiers; kind, code and name
                         // are copied into the relation from the resources, so they are compared
                         // with the resources themselves.
                         const TypeRessource ra = LaRessource(c.a), rb = LaRessource(c.b);
                         EXPECT_EQ(Lue(p).A, c.a);
                         EXPECT_EQ(Lue(p).B, c.b);
                         EXPECT_EQ(Lue(p).GenreA, ra.Genre);
                         EXPECT_EQ(Lue(p).GenreB, rb.Genre);
                         EXPECT_EQ(Lue(p).CodeA.Texte(), ra.Code.Texte());
                         EXPECT_EQ(Lue(p).NomB.Texte(), rb.Nom.Texte());
                         EXPECT_EQ(Lue(p).Echange, c.echange);
                         EXPECT_EQ(Lue(p).Visible, 1);
                         EXPECT_EQ(Lue(p).Extrait, 0);
                     }});
    VerifierDispositions(TableRelationRessource(), d);

    // The unknown number 99 is tried on one side and then on the other, since either one must be
    // enough to refuse the record.
    for (const auto& reseau : {Ids(Groupement, 99) + Octets({0, 0, 0, 0}), Ids(99, Terminale) + Octets({0, 0, 0, 0})}) {
        CreerTableRelationRessource();
        std::string erreur;
        EXPECT_FALSE(TableRelationRessource().LireImage(std::vector<uint8_t>(12, 0xFF) + reseau, erreur));
        EXPECT_EQ(TableRelationRessource().Nombre(), 0u) << "a side that names no resource";
    }
}

TEST_F(RelationRessourceTest, ACreationSetsVisibleAndClearsExtractedAModificationKeepsThemExceptInTheOldestLayout)
{
    TTableModele& t = TableRelationRessource();
    // genre is 0 for a creation and 1 for a modification. The record starts with Visible 0 and
    // Extrait 1, the reverse of what a creation sets, so a field left alone can be told from a
    // field written. In the oldest layout a modification sets Visible to 1 but still leaves
    // Extrait at 1.
    struct Cas {
        TypeVersion version;
        uint8_t genre;
        uint8_t visible, extrait;
    } cas[] = {
        {Version(3, 1, 50), 0, 1, 0}, // an 8-byte creation
        {Version(3, 1, 50), 1, 0, 1},
        {Version(6, 0, 7), 0, 1, 0},
        {Version(6, 0, 7), 1, 0, 1},
        {Version(2, 9, 5), 1, 1, 1}, // the oldest layout: every record visible
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cas));
        // The declared version decides what Disposition() returns, so it has to be set before the
        // conversion.
        t.Declarer(c.version, 21);
        TypeRelationRessource r{};
        r.Visible = 0;
        r.Extrait = 1;
        const auto reseau = Ids(Groupement, Premiere) + Octets({1, 0, 0, 0});
        ASSERT_TRUE(t.VersLocal(t.Disposition(), reseau.data(), &r, 24, c.genre));
        EXPECT_EQ(r.Identifiant, 24);
        EXPECT_EQ(r.Visible, c.visible);
        EXPECT_EQ(r.Extrait, c.extrait);
    }
    // Written in the layout declared: the 8-byte one has no room for the flag.
    // (A relation's record number that is no live resource is written 0.)
    TypeRelationRessource r{};
    r.A = Groupement;
    r.B = Premiere;
    r.Echange = 1;
    // The buffer is filled with 0xEE to show which bytes are written. The 8-byte layout must leave
    // the last four as they are; the 12-byte one then writes the flag and three zeros over them.
    std::vector<uint8_t> ecrit(12, 0xEE);
    t.Declarer(Version(3, 1, 50), 21);
    ASSERT_TRUE(t.VersReseau(t.Disposition(), &r, ecrit.data(), 12, 1));
    EXPECT_EQ(ecrit, Ids(Groupement, Premiere) + Octets({0xEE, 0xEE, 0xEE, 0xEE}));
    t.Declarer(Version(6, 0, 7), 21);
    ASSERT_TRUE(t.VersReseau(t.Disposition(), &r, ecrit.data(), 12, 1));
    EXPECT_EQ(ecrit, Ids(Groupement, Premiere) + Octets({1, 0, 0, 0}));
}

TEST_F(RelationRessourceTest, CommonUnitChecks)
{
    TCasUnite c;
    c.Creer = [] { return CreerRelationRessource(Durand, Durand); };
    c.CodeCreation = CM_CREER_RELATION_RESSOURCES;
    // Durand is record 6, so the request holds 3360 twice, followed by four zero bytes.
    c.Requete = Ids(Durand, Durand) + Entier32(0);
    c.Identifiant = 36;
    c.Recevoir = [](int32_t id) { Relation(id, Durand, Durand); };
    c.Defauts = [] { CreerRelationsRessourcesParDefaut(); };
    c.CodeDefauts = CM_CREER_RELATIONS_RESSOURCES_PAR_DEFAUT;
    VerifierUnite(TableRelationRessource(), c);
}

TEST_F(RelationRessourceTest, ExclusiveCreationsFollowTheKindsOfBothSides)
{
    // The kind of A decides whether it may hold B, but a marker is accepted even where A holds
    // nothing: TD1 is refused as the container of Terminale and accepted with itself. The expected
    // flags are listed with Extrait before Visible.
    struct Cas {
        const char* quoi;
        uint32_t a, b;
        bool cree;
        uint8_t extrait, visible;
    } cas[] = {
        {"a TD holds nothing", TD1, Terminale, false, 0, 0},
        {"an option holds nothing", Option1, Premiere, false, 0, 0},
        {"a diploma holds its TD", Terminale, TD1, true, 0, 1},
        {"a teacher's marker is extracted", Durand, Durand, true, 1, 1},
        {"a TD's marker is not", TD1, TD1, true, 0, 1},
        {"a room's marker is visible and extracted", S101, S101, true, 1, 1},
        {"a room group's member is not visible", Salles, S101, true, 0, 0},
        {"a side that is no resource", Groupement, 99, false, 0, 0},
    };
    TServicesFactices s(true);
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        // Premiere is on neither side of the accepted pairs, so a position left on A or B would be
        // noticed.
        TableRessource().AllerA(Premiere);
        EXPECT_EQ(CreerRelationRessource(c.a, c.b), c.cree);
        EXPECT_EQ(TableRessource().NumeroCourant(), static_cast<uint32_t>(Premiere)) << "resource position kept";
        EXPECT_TRUE(s.Requetes.empty());
        if (!c.cree)
            continue;
        ASSERT_TRUE(RelationRessourceExiste(c.a, c.b));
        // No server has numbered a relation made in exclusive mode, so its identifier stays 0.
        EXPECT_EQ(RelationRessourceCourant().Identifiant, 0);
        EXPECT_EQ(RelationRessourceCourant().Extrait, c.extrait);
        EXPECT_EQ(RelationRessourceCourant().Visible, c.visible);
        EXPECT_EQ(RelationRessourceCourant().Echange, 0);
        EXPECT_FALSE(CreerRelationRessource(c.a, c.b)) << "the pair exists";
    }
}

TEST_F(RelationRessourceTest, AGroupingCountsItsMembersAndNeverGoesBelowZero)
{
    TServicesFactices s(true);
    const int32_t tableRes = TableRessource().NumeroTable(), tableRel = TableRelationRessource().NumeroTable();
    ASSERT_TRUE(CreerRelationRessource(Groupement, Terminale));
    EXPECT_EQ(LaRessource(Groupement).EffectifCalcule, 65) << "40 + the diploma's 25";
    // The first value of a mark is the kind of change: 0 for a creation, 1 for a modification, 2
    // for a deletion. Here the grouping's count is modified and then the relation is created.
    EXPECT_EQ(s.Marques, (Marques{{1, tableRes}, {0, tableRel}})) << "the resource first, then the relation";
    // Cleared so that the next comparison sees only the marks of the deletion.
    s.Marques.clear();
    ASSERT_TRUE(RelationRessourceExiste(Groupement, Terminale));
    // The false answer lets a walk go on after the deletion, so success has to be checked by
    // looking for the pair again.
    EXPECT_FALSE(SupprimerRelationRessource()) << "answers false, as a walk routine";
    EXPECT_FALSE(RelationRessourceExiste(Groupement, Terminale));
    EXPECT_EQ(LaRessource(Groupement).EffectifCalcule, 40);
    EXPECT_EQ(s.Marques, (Marques{{1, tableRes}, {2, tableRel}}));

    // A member larger than the count: 0, not negative.
    Relation(48, Groupement, Premiere);
    ASSERT_TRUE(RelationRessourceExiste(Groupement, Premiere));
    static_cast<void>(SupprimerRelationRessource());
    // The relation arrived through the server-order shorthand, which added nothing to the count,
    // yet its deletion takes 30 away: 40 becomes 10.
    EXPECT_EQ(LaRessource(Groupement).EffectifCalcule, 10);
    Relation(60, Groupement, Premiere);
    TableRessource().AllerA(Groupement);
    // With the count forced to 20, taking away the same 30 would give -10, and the result stops at
    // 0.
    RessourceCourant().EffectifCalcule = 20;
    XiModifier(TableRessource().Handle());
    ASSERT_TRUE(RelationRessourceExiste(Groupement, Premiere));
    static_cast<void>(SupprimerRelationRessource());
    EXPECT_EQ(LaRessource(Groupement).EffectifCalcule, 0);

    // With students managed, a diploma counts by its computed count when
    // counts are managed.
    GestionParEleves = true;
    GestionEffectif = true;
    TableRessource().AllerA(Premiere);
    // The grouping stands at 0 after the last deletion. Premiere's computed count is forced to 7,
    // a value unlike the 30 used before, so the result of 7 shows which count was added.
    RessourceCourant().EffectifCalcule = 7;
    XiModifier(TableRessource().Handle());
    ASSERT_TRUE(CreerRelationRessource(Groupement, Premiere));
    EXPECT_EQ(LaRessource(Groupement).EffectifCalcule, 7);
}

TEST_F(RelationRessourceTest, ClientRequestsAreByteExact)
{
    // The shorthand returns the record number, which is what AllerA needs, while the deletion
    // request carries the identifier 48.
    const uint32_t rel = Relation(48, Groupement, Terminale);
    Relation(60, Terminale, TD1);
    TServicesFactices s;
    ASSERT_TRUE(TableRelationRessource().AllerA(rel));
    static_cast<void>(SupprimerRelationRessource());
    VerifierRequete(s, CM_SUPPRIMER_RELATION_RESSOURCES, 48, {});
    EXPECT_TRUE(SupprimerRelationsDeRessource(TD1, true));
    // The request names TD1 by its identifier, 1680, and its single byte carries the true of the
    // call.
    VerifierRequete(s, CM_SUPPRIMER_RELATIONS_RESSOURCES_DE_RESSOURCE, 3 * 560, Octets({1}));
    EXPECT_FALSE(SupprimerRelationsDeRessource(99, false));
    EXPECT_EQ(s.Requetes.size(), 2u) << "not a resource: nothing sent";
    // The renaming takes no argument: it works on the current resource, whose identifier, 1120 for
    // Terminale, goes into the request.
    TableRessource().AllerA(Terminale);
    EXPECT_TRUE(ModifierNomRelationsRessource());
    VerifierRequete(s, CM_MODIFIER_NOM_RELATIONS_RESSOURCE, 2 * 560, {});
    EXPECT_EQ(Paires().size(), 2u) << "the server's orders change the table";
}

TEST_F(RelationRessourceTest, ARessourcesRelationsGoWithItOrAllButThoseOfItsDiplomas)
{
    Relation(12, Groupement, Terminale);
    Relation(24, Terminale, TD1);
    Relation(36, TD1, TD1);
    Relation(48, Groupement, TD1);
    TServicesFactices s(true);
    // With true, the relation in which a diploma holds the resource is spared: TD1 loses its
    // marker and its place in the grouping but stays in Terminale.
    EXPECT_TRUE(SupprimerRelationsDeRessource(TD1, true));
    EXPECT_EQ(Paires(), (std::vector<std::pair<uint32_t, uint32_t>>{{Groupement, Terminale}, {Terminale, TD1}}));
    // Nothing is removed and the answer is still true, so true does not mean that a relation was
    // deleted.
    EXPECT_TRUE(SupprimerRelationsDeRessource(Terminale, true)) << "a diploma keeps everything";
    EXPECT_EQ(Paires().size(), 2u);
    // With false nothing is spared, and relations go whether Terminale is on side A or side B.
    EXPECT_TRUE(SupprimerRelationsDeRessource(Terminale, false));
    EXPECT_TRUE(Paires().empty());
}

TEST_F(RelationRessourceTest, NamesFollowTheResourceAndRoomGroupsAreFoundWithoutTheMarker)
{
    Relation(12, S101, S101);
    // The only relation with S101 on side B is its own marker, so a search that did not leave
    // markers out would return S101 itself.
    EXPECT_EQ(GroupeDeSallesDeSalle(S101), 0u) << "its own marker is not a room group";
    Relation(24, Salles, S101);
    Relation(36, Salles, Salles);
    EXPECT_EQ(GroupeDeSallesDeSalle(S101), static_cast<uint32_t>(Salles));
    EXPECT_EQ(GroupeDeSallesDeSalle(S102), 0u);
    EXPECT_TRUE(SelectionnerRelationMarqueur(Salles));
    EXPECT_EQ(RelationRessourceCourant().Identifiant, 36);

    TServicesFactices s(true);
    // The resource takes its new name first, as the current record, and is written; the renaming
    // then copies name and code into the relations that hold this resource.
    TableRessource().AllerA(Salles);
    RessourceCourant().Nom.Affecter("Labos");
    RessourceCourant().Code.Affecter("LAB");
    XiModifier(TableRessource().Handle());
    EXPECT_TRUE(ModifierNomRelationsRessource());
    ASSERT_TRUE(RelationRessourceExiste(Salles, S101));
    EXPECT_EQ(RelationRessourceCourant().NomA.Texte(), "Labos");
    EXPECT_EQ(RelationRessourceCourant().CodeA.Texte(), "LAB");
    // Only the side that holds the renamed resource changes; the room on side B keeps its own
    // name.
    EXPECT_EQ(RelationRessourceCourant().NomB.Texte(), "Salle 101");
    ASSERT_TRUE(SelectionnerRelationMarqueur(Salles));
    EXPECT_EQ(RelationRessourceCourant().NomA.Texte(), "Labos");
    EXPECT_EQ(RelationRessourceCourant().NomB.Texte(), "Labos");
    // Two relations hold Salles, and each is marked once, even the marker, where both sides
    // change.
    EXPECT_EQ(s.Marques.size(), 2u);
}

TEST_F(RelationRessourceTest, WalksOfContainersAndMembers)
{
    Relation(12, Groupement, Groupement);
    Relation(24, Groupement, Terminale);
    Relation(36, Groupement, TD1);
    Relation(48, Terminale, TD1);
    std::vector<uint32_t> vus;
    // The comma expression notes the value and then answers false, which keeps the walk going;
    // true would stop it.
    ParcourirMembresRegroupement(Groupement, [&] { return vus.push_back(RelationRessourceCourant().B), false; });
    EXPECT_EQ(vus, (std::vector<uint32_t>{Terminale, TD1})) << "the marker is no member";
    vus.clear();
    // The grouping holds TD1 too, but the walk is limited to parents of the diploma kind.
    ParcourirRessourcesParentes(TD1, GenreDiplome, [&] { return vus.push_back(RelationRessourceCourant().A), false; });
    EXPECT_EQ(vus, (std::vector<uint32_t>{Terminale}));
    // The relations of the current resource, A side first, gathered in a
    // sorted set.
    ASSERT_TRUE(TableRessource().AllerA(Terminale));
    TypeEnsembleTrie e{};
    EnsembleInitialiser(e);
    // Terminale is on side A of relation 48 and on side B of relation 24, so both are gathered.
    // The walk answers false because the routine never asks it to stop.
    EXPECT_FALSE(ParcourirRelationsDeRessourceCourante(false, [&] { return AjouterRelationCourante(e); }));
    std::vector<uint32_t> relations;
    for (const uint32_t id : {48, 24})
        relations.push_back(TableRelationRessource().NumeroDeIdentifiant(id));
    // The set keeps its values in ascending order, so the expected record numbers are sorted as
    // well and the order of the walk does not count.
    std::sort(relations.begin(), relations.end());
    EXPECT_EQ(std::vector<uint32_t>(e.Valeurs, e.Valeurs + e.Nombre), relations);
    // Without this the two numbers of the first walk would still be in the set, and the count of 0
    // below could not hold.
    EnsembleReinitialiser(e);
    EXPECT_FALSE(ParcourirRelationsDeRessourceCourante(true, [&] { return AjouterRelationCourante(e); }));
    EXPECT_EQ(e.Nombre, 0) << "a diploma keeping its diploma relations has none to walk";
    EnsembleVider(e);
    vus.clear();
    // A routine may delete the relation it is on.
    TServicesFactices s(true);
    // Side A is noted before the deletion, while the record is still current. Both containers of
    // TD1 must be met, so losing the first relation must not make the walk skip the second.
    EXPECT_FALSE(ParcourirRelationsDeRessource(TD1, false, [&] {
        vus.push_back(RelationRessourceCourant().A);
        return SupprimerRelationRessource();
    }));
    EXPECT_EQ(vus, (std::vector<uint32_t>{Groupement, Terminale}));
    EXPECT_EQ(Paires().size(), 2u);
}

TEST_F(RelationRessourceTest, WhatAResourceHolds)
{
    Relation(12, Groupement, Groupement);
    Relation(24, Groupement, Terminale);
    Relation(36, Groupement, Premiere);
    Relation(48, Groupement, TD1);
    Relation(60, Terminale, TD1);
    Relation(72, Terminale, Option1);
    Relation(84, Salles, Salles);
    Relation(96, Salles, S101);
    Relation(108, Salles, S102);
    const struct {
        uint32_t ressource;
        std::vector<uint32_t> tenues;
    } cas[] = {
        {Groupement, {Terminale, Premiere}}, // its diplomas, not its TD
        {Terminale, {TD1}},                  // its TD, not its options
        {Salles, {S101, S102}},              // its rooms, not itself
        {TD1, {TD1}},                        // a TD: itself first
        {Durand, {}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.ressource);
        ASSERT_TRUE(TableRessource().AllerA(c.ressource));
        std::vector<uint32_t> vues;
        // This walk makes the held resource itself current, so the routine reads the resource
        // table and not the relation.
        EXPECT_FALSE(ParcourirSousRessources(false, [&] { return vues.push_back(TableRessource().NumeroCourant()), false; }));
        EXPECT_EQ(vues, c.tenues);
        // The count is also taken for the current resource, so it depends on the walk above having
        // put the position back.
        EXPECT_EQ(NombreSousRessources(), static_cast<int32_t>(c.tenues.size()));
        EXPECT_EQ(TableRessource().NumeroCourant(), c.ressource) << "position restored";
    }
    TableRessource().AllerA(Groupement);
    int appels = 0;
    EXPECT_TRUE(ParcourirSousRessources(false, [&] { return ++appels, true; })) << "stops at the first true";
    EXPECT_EQ(appels, 1);

    std::vector<uint32_t> regroupements;
    // Terminale holds TD1 as well, but it is a diploma and not a grouping, so only Groupement is
    // met.
    ParcourirRegroupementsDeRessource(GenreTD, TD1, [&] { return regroupements.push_back(RelationRessourceCourant().A), false; });
    EXPECT_EQ(regroupements, (std::vector<uint32_t>{Groupement}));
    // The routine would answer true at its first call, so false shows that it was not called,
    // although S101 does belong to a room group.
    EXPECT_FALSE(ParcourirRegroupementsDeRessource(GenreSalle, S101, [] { return true; })) << "rooms have none";

    // The TD's diploma is extracted when its marker says so.
    EXPECT_FALSE(DiplomeContenantExtrait(TD1, GenreDiplome, GenreTD)) << "no marker";
    const uint32_t marqueur = Relation(120, Terminale, Terminale);
    // The marker now exists with Extrait at 0 and the answer is still false: the flag decides, not
    // the presence of the marker.
    EXPECT_FALSE(DiplomeContenantExtrait(TD1, GenreDiplome, GenreTD));
    TableRelationRessource().AllerA(marqueur);
    RelationRessourceCourant().Extrait = 1;
    XiModifier(TableRelationRessource().Handle());
    EXPECT_TRUE(DiplomeContenantExtrait(TD1, GenreDiplome, GenreTD));
    // Groupement holds TD1 too, yet asking for a parent of the grouping kind gives false even
    // while Terminale's marker is extracted.
    EXPECT_FALSE(DiplomeContenantExtrait(TD1, GenreRegroupement, GenreTD)) << "a grouping is no diploma";
}

TEST_F(RelationRessourceTest, AWalkInRecordOrderVisitsEveryRecord)
{
    std::vector<uint32_t> vus;
    // Starting from Durand, the sixth record, shows that the walk begins at the first record
    // wherever the position is.
    TableRessource().AllerA(Durand);
    EXPECT_FALSE(ParcourirRessources([&] { return vus.push_back(TableRessource().NumeroCourant()), false; }));
    EXPECT_EQ(vus, (std::vector<uint32_t>{Groupement, Terminale, TD1, Salles, S101, Durand, Premiere, S102, Option1}));
    EXPECT_EQ(TableRessource().NumeroCourant(), static_cast<uint32_t>(Durand)) << "the position is kept";
}

namespace {

// Diploma D1 with partitions P1 (TD1, OPT1) and P2 (TD2, TD3); diploma D2;
// room group GRP holding room S1; room S2 in no group; a teacher.
class RattachementRessourceTest : public BaseEleves {
protected:
    void SetUp() override
    {
        BaseEleves::SetUp();
        d1 = Ressource(GenreDiplome, "D1");
        d2 = Ressource(GenreDiplome, "D2");
        // The partitions need their diploma, and the TDs and the option need their partition, so
        // the order of creation matters. These resources reach D1 through their partition, while
        // S1 is tied to GRP by a relation.
        p1 = Partition(d1, "P1");
        p2 = Partition(d1, "P2");
        td1 = Ressource(GenreTD, "TD1", p1);
        opt1 = Ressource(GenreOption, "OPT1", p1);
        td2 = Ressource(GenreTD, "TD2", p2);
        td3 = Ressource(GenreTD, "TD3", p2);
        groupe = Ressource(GenreSalle, "GRP");
        s1 = Ressource(GenreSalle, "S1");
        s2 = Ressource(GenreSalle, "S2");
        prof = Ressource(GenreProfesseur, "PROF");
        ASSERT_TRUE(CreerRelationRessource(groupe, s1));
    }
    // The resources a walk made current, in order.
    static std::vector<uint32_t> AutresPartitions(uint32_t courante, uint8_t genre, uint32_t partition)
    {
        std::vector<uint32_t> vues;
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be
        // used in a function that returns a vector.
        EXPECT_TRUE(TableRessource().AllerA(courante));
        // p1 and p2 are record numbers of the partition table; the walk expects the value that
        // NumeroPartition gives for them.
        ParcourirAutresPartitions(genre, NumeroPartition(partition),
                                  [&] { return vues.push_back(TableRessource().NumeroCourant()), false; });
        EXPECT_EQ(TableRessource().NumeroCourant(), courante) << "position restored";
        return vues;
    }
    uint32_t d1 = 0, d2 = 0, p1 = 0, p2 = 0, td1 = 0, opt1 = 0, td2 = 0, td3 = 0, groupe = 0, s1 = 0, s2 = 0,
             prof = 0;
};

} // namespace

TEST_F(RattachementRessourceTest, WhatAResourceStandsFor)
{
    // A TD or an option stands for its diploma and a room for its group. Others stand for
    // themselves, including a room in no group, and 0 answers a number that names no resource.
    const struct {
        uint32_t ressource;
        uint32_t rattachement;
    } cas[] = {
        {td1, d1}, {opt1, d1}, {d1, d1}, {s1, groupe}, {s2, s2}, {groupe, groupe}, {prof, prof}, {999, 0},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.ressource);
        EXPECT_EQ(RessourceDeRattachement(c.ressource), c.rattachement);
        // The position is put on the teacher first, so that both a move and a failure that moves
        // nothing can be seen.
        ASSERT_TRUE(TableRessource().AllerA(prof));
        EXPECT_EQ(AllerARessourceDeRattachementDe(c.ressource), c.rattachement != 0);
        EXPECT_EQ(TableRessource().NumeroCourant(), c.rattachement != 0 ? c.rattachement : prof)
            << "on failure the resource current before stays";
        // The second form starts from the current resource, so 999, which cannot be made current,
        // is left out.
        if (c.rattachement != 0) {
            ASSERT_TRUE(TableRessource().AllerA(c.ressource));
            EXPECT_TRUE(AllerARessourceDeRattachement());
            EXPECT_EQ(TableRessource().NumeroCourant(), c.rattachement);
        }
    }
}

TEST_F(RattachementRessourceTest, LinkedResources)
{
    // D1, not D2, is the diploma of TD1, so this part link is what makes TD1 and D2 count as
    // linked.
    ASSERT_TRUE(CreerLienPartie(td1, d2, 0));
    const struct {
        uint32_t a, b;
        bool liees;
    } cas[] = {
        {groupe, s1, true}, {s1, groupe, true}, // either way
        {d1, td2, true},                        // the diploma holds its TD
        {td1, d2, true}, {d2, td1, true},       // a part link
        {s2, groupe, false}, {prof, d1, false},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(std::to_string(c.a) + "-" + std::to_string(c.b));
        EXPECT_EQ(RessourcesLiees(c.a, c.b), c.liees);
    }
}

TEST_F(RattachementRessourceTest, OtherPartitionsLeaveOneOut)
{
    // With P1 left out, the TDs of P2 remain. OPT1 never shows up in a walk of the TD kind, which
    // is why leaving P2 out gives TD1 alone.
    EXPECT_EQ(AutresPartitions(d1, GenreTD, p1), (std::vector<uint32_t>{td2, td3}));
    EXPECT_EQ(AutresPartitions(d1, GenreTD, p2), (std::vector<uint32_t>{td1}));
    EXPECT_EQ(AutresPartitions(d1, GenreOption, p2), (std::vector<uint32_t>{opt1}));
    EXPECT_TRUE(AutresPartitions(d2, GenreTD, p1).empty());
    // A TD: itself unless it is of the partition left out, then the
    // resources part-linked to it, again without that partition's.
    ASSERT_TRUE(CreerLienPartie(td1, td2, 0));
    ASSERT_TRUE(CreerLienPartie(td1, d2, 0));
    // TD1 is in P1 and so is kept when P2 is left out, while the linked TD2 is dropped; D2 is a
    // diploma and stays. Leaving P1 out does the reverse for TD1 and TD2.
    EXPECT_EQ(AutresPartitions(td1, GenreTD, p2), (std::vector<uint32_t>{td1, d2}));
    // D2 comes before TD2 although the link with TD2 was made first, so the result does not follow
    // the order of creation of the links.
    EXPECT_EQ(AutresPartitions(td1, GenreTD, p1), (std::vector<uint32_t>{d2, td2}));
    ASSERT_TRUE(TableRessource().AllerA(d1));
    int appels = 0;
    EXPECT_TRUE(ParcourirAutresPartitions(GenreTD, NumeroPartition(p1), [&] { return ++appels, true; }));
    EXPECT_EQ(appels, 1) << "stops at the first true";
}

// The diploma and the room group of a resource, from the current resource
// or from a given one; neither moves the positions.
TEST_F(RattachementRessourceTest, TheDiplomaAndTheRoomGroupOfAResource)
{
    // A TD whose partition is no longer found.
    const uint32_t orphelin = Ressource(GenreTD, "TD9", p2);
    // This relies on the TD just created being the current resource. Its partition number is
    // replaced by one that no partition has, which cuts it off from D1.
    RessourceCourant().NumeroPartition = 9999;
    ASSERT_TRUE(XiModifier(TableRessource().Handle()));
    // A resource has a diploma or a room group or neither, and the last column is the one that
    // exists, or else the resource itself.
    const struct {
        uint32_t ressource;
        uint32_t diplome, groupe, rattachement;
    } cas[] = {
        {td1, d1, 0, d1},
        {opt1, d1, 0, d1},
        {td3, d1, 0, d1},
        {d1, d1, 0, d1},
        {d2, d2, 0, d2},
        {s1, 0, groupe, groupe},
        {s2, 0, 0, s2},
        {groupe, 0, 0, groupe},
        {prof, 0, 0, prof},
        {orphelin, 0, 0, orphelin}, // itself, as it has no diploma
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.ressource);
        ASSERT_TRUE(TableRessource().AllerA(prof));
        // TD1 belongs to P1, so a search that left the partition table on the partition it went
        // through would be seen by the check against P2.
        ASSERT_TRUE(TablePartition().AllerA(p2));
        EXPECT_EQ(DiplomeDeRessource(c.ressource), c.diplome);
        EXPECT_EQ(TableRessource().NumeroCourant(), prof);
        ASSERT_TRUE(TableRessource().AllerA(c.ressource));
        EXPECT_EQ(DiplomeDeRessourceCourante(), c.diplome);
        EXPECT_EQ(GroupeDeSallesDeRessourceCourante(), c.groupe);
        EXPECT_EQ(RessourceDeRattachementCourante(), c.rattachement);
        EXPECT_EQ(TableRessource().NumeroCourant(), c.ressource);
        EXPECT_EQ(TablePartition().NumeroCourant(), p2);
    }
    // A number without a resource gives 0, the same answer as for a resource without a diploma.
    EXPECT_EQ(DiplomeDeRessource(999), 0u);
    EXPECT_EQ(DiplomeDeRessource(0), 0u);
}

// The visible flag of a relation for the connected user: D1, TD1, S1, PROF
// and REG visible; D2, OPT1, S2 hidden.
TEST_F(RattachementRessourceTest, TheVisibleFlagOfARelationFollowsItsKindsAndTheirVisibility)
{
    const uint32_t reg = Ressource(GenreRegroupement, "REG");
    // The table has to exist before the visibility entries below are added to it.
    CreerTableVisibilite();
    for (const auto& [r, v] : {std::pair{d1, true}, {td1, true}, {s1, true}, {prof, true}, {reg, true},
                               {d2, false}, {opt1, false}, {s2, false}})
        ASSERT_TRUE(CreerVisibiliteRessource(r, v));
    // The relation (a, b) current, whatever its position.
    auto allerA = [](uint32_t a, uint32_t b) {
        TTableModele& t = TableRelationRessource();
        // Positions run from 1 along index 1 and are turned into record numbers. On success the
        // relation found is left current, which the code after the call relies on.
        for (uint32_t pos = 1; pos <= t.Nombre(); ++pos) {
            const uint32_t numero = XiNumeroALaPosition(t.Handle(), pos, 1);
            if (numero != 0 && t.AllerA(numero) && RelationRessourceCourant().A == a &&
                RelationRessourceCourant().B == b)
                return true;
        }
        return false;
    };
    // The kinds of the pair choose whose visibility counts. REG in D2 gives 1 although D2 is
    // hidden, because the grouping decides, while PROF in D2 gives 0, because the diploma does.
    // Turning the filter off makes PROF in S2 visible, but a room on side A with another resource
    // on side B stays at 0 even then.
    const struct {
        const char* quoi;
        uint32_t a, b;
        uint8_t filtre, attendu;
    } cas[] = {
        {"a grouping in a diploma follows the grouping", reg, d2, 1, 1},
        {"a teacher in a diploma follows the diploma", prof, d2, 1, 0},
        {"a diploma's TD follows both", d1, td1, 1, 1},
        {"a diploma's hidden option", d1, opt1, 1, 0},
        {"a grouping in a TD follows the grouping", reg, opt1, 1, 1},
        {"another resource in a TD follows the TD and its diploma", prof, td1, 1, 1},
        {"another resource in a hidden option", prof, opt1, 1, 0},
        {"a visible room", prof, s1, 1, 1},
        {"a hidden room", prof, s2, 1, 0},
        {"any other kind follows B", d1, prof, 1, 1},
        {"a room related to another resource, filter on", s2, prof, 1, 0},
        {"no filter: visible", prof, s2, 0, 1},
        {"a room related to another resource, no filter", s1, prof, 0, 0},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.quoi);
        ParametresUtilisateur().SetFiltrageVisibilite(c.filtre);
        // The pair of PROF and S2 appears twice in the cases, and creating an existing pair
        // answers false, so a relation is created only when it is not found.
        if (!allerA(c.a, c.b)) {
            ASSERT_TRUE(CreerRelationRessource(c.a, c.b));
        }
        ASSERT_TRUE(allerA(c.a, c.b));
        const uint32_t numero = TableRelationRessource().NumeroCourant();
        // The opposite of the expected value is stored first, so a recalculation that wrote
        // nothing would be noticed.
        RelationRessourceCourant().Visible = 1 - c.attendu;
        ASSERT_TRUE(XiModifier(TableRelationRessource().Handle()));
        EXPECT_FALSE(RecalculerVisibiliteRelation());
        EXPECT_EQ(TableRelationRessource().NumeroCourant(), numero) << "the relation stays current";
        TypeRelationRessource lue{};
        // Read from the table by record number and not from the current record, which shows that
        // the new flag was stored.
        ASSERT_TRUE(XiLire(TableRelationRessource().Handle(), numero, &lue));
        EXPECT_EQ(lue.Visible, c.attendu) << "rewritten";
    }
    ParametresUtilisateur().SetFiltrageVisibilite(0);
    LibererTableVisibilite();
}

TEST_F(RattachementRessourceTest, ATDIsVisibleWithItsDiplomaOnly)
{
    CreerTableVisibilite();
    ASSERT_TRUE(CreerVisibiliteRessource(td1, true));
    ASSERT_TRUE(CreerVisibiliteRessource(td2, false));
    ASSERT_TRUE(CreerVisibiliteRessource(prof, true));
    // With the filter on, a TD needs its own visibility and that of its diploma: TD1 falls with
    // D1, and TD2 stays hidden even when D1 is visible. The teacher has no diploma and follows its
    // own entry. Without the filter, TD2 is visible although both entries say hidden.
    const struct {
        uint32_t ressource;
        uint8_t filtre;
        bool d1Visible, attendu;
    } cas[] = {
        {td1, 1, true, true}, {td1, 1, false, false}, {td2, 1, true, false}, {prof, 1, false, true},
        {td2, 0, false, true},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(std::to_string(c.ressource) + (c.d1Visible ? " D1 visible" : " D1 hidden"));
        ParametresUtilisateur().SetFiltrageVisibilite(c.filtre);
        ASSERT_TRUE(TableRessource().AllerA(d1));
        // This acts on the current resource, hence the move to D1 just before. D1's entry is
        // replaced for each case; in the first round it has been given none yet.
        SupprimerVisibiliteRessourceCourante();
        ASSERT_TRUE(CreerVisibiliteRessource(d1, c.d1Visible));
        // EstVisibleAvecDiplome reads the current resource, and D1 was current until here.
        ASSERT_TRUE(TableRessource().AllerA(c.ressource));
        EXPECT_EQ(EstVisibleAvecDiplome(), c.attendu);
    }
    ParametresUtilisateur().SetFiltrageVisibilite(0);
    LibererTableVisibilite();
}

// A relation the server's order creates takes its visible flag; a change or
// a deletion leaves the flag alone. The relation position is kept.
TEST_F(RattachementRessourceTest, ARelationCreatedByTheServersOrderTakesItsVisibleFlag)
{
    // The table's own hook is called by hand further down, with the record and the kind of change,
    // to play the arrival of a server order.
    const auto& apres = TableRelationRessource().Definition().ApresModification;
    ASSERT_TRUE(apres);
    CreerTableVisibilite();
    ASSERT_TRUE(CreerVisibiliteRessource(s2, false));
    ParametresUtilisateur().SetFiltrageVisibilite(1);
    // S2 is hidden and the filter is on, so a recalculated flag for this pair is 0. The flag is
    // set to 1 below, which makes an untouched record easy to recognise.
    ASSERT_TRUE(CreerRelationRessource(prof, s2));
    TTableModele& t = TableRelationRessource();
    uint32_t numero = 0;
    for (uint32_t pos = 1; pos <= t.Nombre() && numero == 0; ++pos) {
        const uint32_t n = XiNumeroALaPosition(t.Handle(), pos, 1);
        if (t.AllerA(n) && RelationRessourceCourant().A == prof && RelationRessourceCourant().B == s2)
            numero = n;
    }
    ASSERT_NE(numero, 0u);
    // The hook gets a copy of the record, so the relation is given a non-zero identifier, which
    // that copy then carries.
    RelationRessourceCourant().Identifiant = 4242;
    RelationRessourceCourant().Visible = 1;
    ASSERT_TRUE(XiModifier(t.Handle()));
    TypeRelationRessource r{};
    ASSERT_TRUE(XiLire(t.Handle(), numero, &r));
    // Another relation is needed to hold the position during the calls; the one between GRP and S1
    // made in SetUp ensures that there is one.
    uint32_t autre = 0;
    for (uint32_t pos = 1; pos <= t.Nombre() && autre == 0; ++pos)
        if (const uint32_t n = XiNumeroALaPosition(t.Handle(), pos, 1); n != numero)
            autre = n;
    ASSERT_NE(autre, 0u);
    // The creation, 0, comes last because it alone rewrites the flag. Run first, it would leave 0
    // in the table, and the checks that a modification and a deletion keep the 1 would fail.
    for (const uint8_t genre : {1, 2, 0}) {
        SCOPED_TRACE(static_cast<int>(genre));
        ASSERT_TRUE(t.AllerA(autre));
        apres(nullptr, &r, genre);
        EXPECT_EQ(t.NumeroCourant(), autre) << "the relation position is kept";
        TypeRelationRessource lue{};
        ASSERT_TRUE(XiLire(t.Handle(), numero, &lue));
        EXPECT_EQ(lue.Visible, genre == 0 ? 0 : 1);
    }
    ParametresUtilisateur().SetFiltrageVisibilite(0);
    LibererTableVisibilite();
}
