/*
 * Checks how rooms enter and leave room groups, for a set of rooms, for the current room and for
 * the current group. With plain TServicesFactices an operation becomes a recorded request to the
 * server, whose queued answer decides the result; built with true, the object stands for exclusive
 * mode and the relation table is changed on the spot. The fixture sets up the resources and a
 * fresh relation table, and Paires reads the stored relations back. Refusals are checked in both
 * modes: they must leave no request and no change.
 */
#include "model/placement/SupGroupeDeSalles.h"

#include "BaseRessources.h"

#include "dataclient/CodesTraitement.h"
#include "model/tables/SupRelationRessource.h"

#include <set>
#include <utility>

namespace {

// Rooms 101, 102, 103 (ids 560, 1120, 1680), the group of 3 rooms "G3" (id
// 2240), a room resource of 1 room "S1" (id 2800) and a teacher (id 3360).
class GroupeDeSallesTest : public BaseRessources {
protected:
    // The base set-up comes first because the resources and the record edit below need its
    // resource table. Identifiers are 560 times the record number, so G2, the seventh resource,
    // gets 3920.
    void SetUp() override
    {
        BaseRessources::SetUp();
        s101 = Ressource(560, GenreSalle, "101", 1);
        s102 = Ressource(1120, GenreSalle, "102", 2);
        s103 = Ressource(1680, GenreSalle, "103", 3);
        g3 = Ressource(2240, GenreSalle, "G3", 4, 3);
        s1 = Ressource(2800, GenreSalle, "S1", 5, 1);
        prof = Ressource(3360, GenreProfesseur, "DUR", 6);
        g2 = Ressource(3920, GenreSalle, "G2", 7, 2);
        // G2 must be the current record before its buffer is edited; XiModifier then stores the
        // buffer.
        ASSERT_TRUE(TableRessource().AllerA(g2));
        RessourceCourant().ValeurC = 4; // the site of G2
        ASSERT_TRUE(XiModifier(TableRessource().Handle()));
        // The slot's former table is noted before it is replaced, so that TearDown can put it
        // back.
        avantRelations_ = TableDuSlot(SlotRelationRessource);
        DefinirTableDuSlot(SlotRelationRessource, &TableRelationRessource());
        TableRelationRessource().Declarer(Version(6, 0, 7), SlotRelationRessource);
        CreerTableRelationRessource();
    }
    // Undoes SetUp in reverse: the relation table goes first, then the slot gets its former table,
    // and the base fixture ends last.
    void TearDown() override
    {
        LibererTableRelationRessource();
        DefinirTableDuSlot(SlotRelationRessource, avantRelations_);
        BaseRessources::TearDown();
    }
    // The (group, room) pairs of the relations between two different rooms.
    static std::set<std::pair<uint32_t, uint32_t>> Paires()
    {
        std::set<std::pair<uint32_t, uint32_t>> p;
        // The callback returns false to go on with the walk, so the whole table is read.
        // Collecting into a set makes comparisons independent of record order.
        TableRelationRessource().Parcourir(1, 0, nullptr, [&] {
            const TypeRelationRessource& r = RelationRessourceCourant();
            if (r.A != r.B)
                p.insert({r.A, r.B});
            return false;
        });
        return p;
    }
    uint32_t g2 = 0;
    TTableReseau* avantRelations_ = nullptr;
    uint32_t s101 = 0, s102 = 0, s103 = 0, g3 = 0, s1 = 0, prof = 0;
};

// Builds a set from record numbers, starting from an empty value. The caller owns the result and
// hands it to EnsembleVider when done.
TypeEnsembleTrie Ensemble(std::initializer_list<uint32_t> numeros)
{
    TypeEnsembleTrie e{};
    for (uint32_t n : numeros)
        EnsembleAjouter(n, e);
    return e;
}

} // namespace

TEST_F(GroupeDeSallesTest, RoomsPutIntoAGroupSendTheGroupAndTheRoomsIdentifierBufferAndTakeTheAnswer)
{
    TServicesFactices s;
    // The server answers with the two rooms it placed.
    s.Reponses.push_back({true, Entier32(2) + Entier32(1680) + Entier32(560)});
    TypeEnsembleTrie salles = Ensemble({s101, s102, s103});
    ASSERT_TRUE(AffecterSallesAuGroupe(salles, g3));
    // The data holds the group's identifier, the number of rooms, then their identifiers: records
    // 1, 2 and 3 travel as 560, 1120 and 1680.
    VerifierRequete(s, CM_MODIFIER_GROUPE_DE_SALLE_DU_TABLEAU_SALLE, 0,
                    Entier32(2240) + Entier32(3) + Entier32(560) + Entier32(1120) + Entier32(1680));
    EXPECT_EQ(s.Requetes.back().TraitementCourant, 0x80240101u);
    // The answer replaces the set: three rooms were asked for, two were placed, and room 102 is
    // gone. Elements are numbered from 1.
    ASSERT_EQ(salles.Nombre, 2);
    EXPECT_EQ(salles[1], s103) << "in the answer's order";
    EXPECT_EQ(salles[2], s101);
    EXPECT_TRUE(s.Pile.empty());
    EnsembleVider(salles);

    // Out of any group: identifier 0.
    TypeEnsembleTrie une = Ensemble({s102});
    ASSERT_TRUE(AffecterSallesAuGroupe(une, 0));
    VerifierRequete(s, CM_MODIFIER_GROUPE_DE_SALLE_DU_TABLEAU_SALLE, 0, Entier32(0) + Entier32(1) + Entier32(1120));
    EnsembleVider(une);
}

TEST_F(GroupeDeSallesTest, ARoomGetsItsGroupAndAGroupLetsItsRoomsGo)
{
    TServicesFactices s;
    // AffecterGroupeASalle takes no room: it works on the current resource, whose identifier 1120
    // goes out as the request's parameter, with the group as data.
    ASSERT_TRUE(TableRessource().AllerA(s102));
    ASSERT_TRUE(AffecterGroupeASalle(g3));
    VerifierRequete(s, CM_AFFECTER_GROUPE_DE_SALLES_A_SALLE, 1120, Entier32(2240));
    ASSERT_TRUE(AffecterGroupeASalle(0));
    VerifierRequete(s, CM_AFFECTER_GROUPE_DE_SALLES_A_SALLE, 1120, Entier32(0));

    ASSERT_TRUE(TableRessource().AllerA(g3));
    ASSERT_TRUE(DissocierSallesDuGroupe());
    VerifierRequete(s, CM_DISSOCIER_SALLES_DU_GROUPE_DE_SALLES, 2240, {});
    // Taking the room out of its group pushes the same code as putting it in; letting a group's
    // rooms go has its own.
    EXPECT_EQ(s.CodesEmpiles, (std::vector<uint32_t>{0x80240100u, 0x80240100u, 0x80240500u}));
    EXPECT_TRUE(s.Pile.empty());
}

TEST_F(GroupeDeSallesTest, WhatIsNotARoomGroupIsRefusedAndNothingIsSent)
{
    struct Cas {
        const char* quoi;
        std::function<bool()> operation;
    };
    // A resource counts as a group by its number of rooms, not just its kind: S1 is a room
    // resource too, but its count is 1.
    const std::vector<Cas> cas = {
        {"rooms into a room resource of one room", [&] {
             TypeEnsembleTrie e = Ensemble({s101});
             // The result is held so that the set can be emptied before the lambda returns.
             const bool ok = AffecterSallesAuGroupe(e, s1);
             EnsembleVider(e);
             return ok;
         }},
        {"rooms into a teacher", [&] {
             TypeEnsembleTrie e = Ensemble({s101});
             const bool ok = AffecterSallesAuGroupe(e, prof);
             EnsembleVider(e);
             return ok;
         }},
        {"a room into a room resource of one room", [&] { return TableRessource().AllerA(s101) && AffecterGroupeASalle(s1); }},
        {"a teacher into a group", [&] { return TableRessource().AllerA(prof) && AffecterGroupeASalle(g3); }},
        {"a room resource of one room let go", [&] { return TableRessource().AllerA(s1) && DissocierSallesDuGroupe(); }},
        {"a teacher let go", [&] { return TableRessource().AllerA(prof) && DissocierSallesDuGroupe(); }},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        // Fresh services for each case, so that the empty request list speaks for that case alone.
        TServicesFactices s;
        EXPECT_FALSE(c.operation());
        EXPECT_TRUE(s.Requetes.empty());
        EXPECT_TRUE(s.Pile.empty());
    }
    TServicesFactices s;
    TypeEnsembleTrie vide{};
    EXPECT_TRUE(AffecterSallesAuGroupe(vide, g3)) << "an empty set is done at once";
    EXPECT_TRUE(s.Requetes.empty());
}

TEST_F(GroupeDeSallesTest, TheServersRefusalIsTheResultAndLeavesTheSetWhole)
{
    TServicesFactices s;
    // A queued answer of false with no data is the server's refusal; the two rooms must still be
    // in the set afterwards.
    s.Reponses.push_back({false, {}});
    TypeEnsembleTrie salles = Ensemble({s101, s102});
    EXPECT_FALSE(AffecterSallesAuGroupe(salles, g3));
    EXPECT_EQ(salles.Nombre, 2);
    EnsembleVider(salles);
}

TEST_F(GroupeDeSallesTest, InExclusiveModeRoomsMoveBetweenGroupsLocally)
{
    using Paires_t = std::set<std::pair<uint32_t, uint32_t>>;
    TServicesFactices s(true);
    // Room 101 starts in G2, so that the assignment to G3 has a former group to take it out of.
    ASSERT_TRUE(CreerRelationRessource(g2, s101));
    TypeEnsembleTrie salles = Ensemble({s101, s102});
    ASSERT_TRUE(AffecterSallesAuGroupe(salles, g3));
    EXPECT_EQ(Paires(), (Paires_t{{g3, s101}, {g3, s102}})) << "101 left G2";
    EXPECT_EQ(salles.Nombre, 2) << "the set is left as it is";
    EnsembleVider(salles);

    ASSERT_TRUE(TableRessource().AllerA(s103));
    ASSERT_TRUE(AffecterGroupeASalle(g2));
    // SetUp stored 4 in G2, and it shows up here once room 103 has joined that group.
    EXPECT_EQ(RessourceCourant().ValeurC, 4) << "the group's site";
    ASSERT_TRUE(TableRessource().AllerA(s101));
    ASSERT_TRUE(AffecterGroupeASalle(0));
    // Room 101 has left G3 and room 103 has joined G2; room 102 keeps its place.
    EXPECT_EQ(Paires(), (Paires_t{{g3, s102}, {g2, s103}}));

    ASSERT_TRUE(TableRessource().AllerA(g3));
    ASSERT_TRUE(DissocierSallesDuGroupe());
    // Letting G3's rooms go removes the pair with room 102 and leaves G2's pair alone.
    EXPECT_EQ(Paires(), (Paires_t{{g2, s103}}));
    EXPECT_TRUE(s.Requetes.empty());

    // Refused: nothing changes.
    TypeEnsembleTrie une = Ensemble({s101});
    EXPECT_FALSE(AffecterSallesAuGroupe(une, s1));
    EnsembleVider(une);
    EXPECT_EQ(Paires(), (Paires_t{{g2, s103}}));
}

TEST(OptionsParGenre, RoomsAloneStartWithTheOption)
{
    // Filling with 7 first shows that the initialisation writes the zeros too, not just the last
    // entry.
    OptionsParGenre.fill(7);
    InitialiserOptionsParGenre();
    EXPECT_EQ(OptionsParGenre, (std::array<uint8_t, 6>{0, 0, 0, 0, 0, 1}));
}
