/*
 * Tests the visibility records of teachers, rooms and diplomas: reading and writing them as a
 * stream block, creating, selecting and deleting them, and computing them from the owner's
 * preference. A record is found by the resource's kind and creation number, whereas callers name a
 * resource by its record number or make it current first. The first fixture supplies three
 * resources and an empty visibility table; the second adds the users, groups and preferences that
 * the computation draws on.
 */
#include "model/preferences/SupVisibiliteRessource.h"

#include "BaseRessources.h"
#include "UtilisateursVisibilite.h"

#include "messaging/BaseUtilisateurs.h"
#include "model/preferences/SupPreferenceVisibilite.h"
#include "model/settings/SupDroits.h"

#include "runtime/Octets.h"
#include "runtime/Stream.h"

namespace {

// Teacher A (creation number 11), room B (12), diploma C (13).
class VisibiliteRessourceTest : public BaseRessources {
protected:
    void SetUp() override
    {
        BaseRessources::SetUp();
        a = Ressource(560, GenreProfesseur, "A", 11);
        b = Ressource(1120, GenreSalle, "B", 12);
        c = Ressource(1680, GenreDiplome, "C", 13);
        CreerTableVisibilite();
    }
    void TearDown() override
    {
        LibererTableVisibilite();
        BaseRessources::TearDown();
    }
    // One record as the stream holds it, 8 bytes: the creation number on four, the kind, the
    // visible byte and two zero bytes that bring it to the size given in the header.
    static std::vector<uint8_t> Rec(uint32_t creation, uint8_t genre, uint8_t visible)
    {
        std::vector<uint8_t> o;
        AjouterU32(o, creation);
        AjouterU8(o, genre);
        AjouterU8(o, visible);
        AjouterU16(o, 0);
        return o;
    }
    static void Poser(MemoryStream& f, const std::vector<uint8_t>& o)
    {
        // Writes at the current position, so successive calls append; a test has to go back to 0
        // before reading.
        f.Write(o.data(), static_cast<int64_t>(o.size()));
    }
    static int32_t LireMarque(MemoryStream& f)
    {
        // Starts at zero, so that a read that finds nothing, or too little, cannot be taken for
        // the marker.
        uint8_t o[4] = {};
        f.Read(o, 4);
        return LireI32(o);
    }
    // Record numbers in the resource table, as AllerA and VisibiliteRessource take them. The
    // stream and the visibility records carry the creation numbers 11, 12 and 13 instead.
    uint32_t a = 0, b = 0, c = 0;
};

// Placed after a block, it is read back intact only if the reader stopped exactly at the block's
// end.
constexpr int32_t Marque = 0x5A5A1234;

} // namespace

TEST_F(VisibiliteRessourceTest, ABlockIsReadForExistingResourcesOfTheSameKindAndWrittenBackInIndexOrder)
{
    MemoryStream f;
    // Five records are announced and three survive, in the order 13, 11, 12. As this is not the
    // index order, the order written back below cannot be that of arrival.
    Poser(f, Entier32(5) + Entier32(8) + Rec(13, GenreDiplome, 1) + Rec(11, GenreProfesseur, 1) +
                 Rec(12, GenreProfesseur, 1) /* B is a room */ + Rec(99, GenreSalle, 1) /* no resource */ +
                 Rec(12, GenreSalle, 0) + Entier32(Marque));
    f.SetPosition(0);
    // With true the count comes from the block's own header, so the 0 passed as a number has no
    // effect.
    ASSERT_TRUE(LireVisibilite(f, true, 0));
    EXPECT_EQ(LireMarque(f), Marque);
    EXPECT_EQ(XiNombre(TableVisibilite()), 3u);
    EXPECT_EQ(VisibiliteRessource(a), 1);
    EXPECT_EQ(VisibiliteRessource(b), 0);
    EXPECT_EQ(VisibiliteRessource(c), 1);

    MemoryStream g;
    ASSERT_TRUE(EcrireVisibilite(g));
    // The diploma 13 comes before the room 12 because the kind is compared first; by creation
    // number alone it would be the last.
    const std::vector<uint8_t> attendu =
        Entier32(3) + Entier32(8) + Rec(11, GenreProfesseur, 1) + Rec(13, GenreDiplome, 1) + Rec(12, GenreSalle, 0);
    ASSERT_EQ(g.Size(), static_cast<int64_t>(attendu.size()));
    std::vector<uint8_t> ecrit(attendu.size());
    g.SetPosition(0);
    g.Read(ecrit.data(), static_cast<int64_t>(ecrit.size()));
    EXPECT_EQ(ecrit, attendu) << "kind, then creation number";
}

TEST_F(VisibiliteRessourceTest, ABadBlockIsSkippedSoThatWhatFollowsIsStillRead)
{
    struct Cas {
        const char* quoi;
        std::vector<uint8_t> bloc;
        // True when the announced records fit in the stream. The reader can then step over them
        // and returns true even though it keeps none.
        bool aligne;
    };
    // The first block has two records of 8 + 4 bytes, so 24 bytes to step over. The third
    // announces 1000 * 8 = 8000 bytes where 8 follow: even the complete record present must not be
    // kept. A count of -1 gives no end to move to.
    const std::vector<Cas> cas = {
        {"records of 12 bytes", Entier32(2) + Entier32(12) + Rec(11, 0, 1) + Entier32(0) + Rec(13, 2, 1) + Entier32(0),
         true},
        {"records of 4 bytes", Entier32(1) + Entier32(4) + Entier32(11), true},
        {"a count beyond the stream", Entier32(1000) + Entier32(8) + Rec(11, 0, 1), false},
        {"a negative count", Entier32(-1) + Entier32(8), false},
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.quoi);
        CreerTableVisibilite();
        MemoryStream f;
        Poser(f, k.bloc);
        if (k.aligne)
            Poser(f, Entier32(Marque));
        f.SetPosition(0);
        EXPECT_EQ(LireVisibilite(f, true, 0), k.aligne);
        EXPECT_EQ(XiNombre(TableVisibilite()), 0u);
        if (k.aligne) {
            EXPECT_EQ(LireMarque(f), Marque);
        }
    }
}

TEST_F(VisibiliteRessourceTest, AnOlderStreamHoldsTheRecordsAloneTheirNumberGiven)
{
    MemoryStream f;
    Poser(f, Rec(11, GenreProfesseur, 1) + Rec(12, GenreSalle, 1) + Entier32(Marque));
    f.SetPosition(0);
    // Without a header the caller's 2 decides: 2 * 8 = 16 bytes are consumed and the marker comes
    // next.
    ASSERT_TRUE(LireVisibilite(f, false, 2));
    EXPECT_EQ(LireMarque(f), Marque);
    EXPECT_EQ(XiNombre(TableVisibilite()), 2u);

    MemoryStream court;
    Poser(court, Rec(11, GenreProfesseur, 1));
    court.SetPosition(0);
    CreerTableVisibilite();
    EXPECT_FALSE(LireVisibilite(court, false, 2)) << "the second record is missing";
}

TEST_F(VisibiliteRessourceTest, ARecordIsCreatedSelectedAndDeletedForTheCurrentResource)
{
    TServicesFactices s;
    // The functions named for the current resource act on this one. Creating the record of another
    // resource in between must not move the position.
    ASSERT_TRUE(TableRessource().AllerA(b));
    EXPECT_EQ(VisibiliteRessourceCourante(), 0) << "without record: hidden";
    ASSERT_TRUE(CreerVisibiliteRessource(b, true));
    ASSERT_TRUE(CreerVisibiliteRessource(a, false));
    EXPECT_EQ(s.Session, 2);
    EXPECT_EQ(VisibiliteRessourceCourante(), 1);
    // This 0 is read from a record that says hidden, while the first 0 above came from having no
    // record. The value alone does not tell the two apart; the number of records does.
    EXPECT_EQ(VisibiliteRessource(a), 0);
    ASSERT_TRUE(SelectionnerVisibiliteRessourceCourante());
    EXPECT_EQ(VisibiliteCourante().NumeroCreation, 12u);
    EXPECT_EQ(VisibiliteCourante().Genre, GenreSalle);
    SupprimerVisibiliteRessourceCourante();
    EXPECT_EQ(s.Session, 3);
    EXPECT_EQ(VisibiliteRessourceCourante(), 0);
    // The record left is the teacher's: the deletion touches only that of the current resource.
    EXPECT_EQ(XiNombre(TableVisibilite()), 1u);
    SupprimerVisibiliteRessourceCourante();
    EXPECT_EQ(s.Session, 3) << "nothing to delete, nothing told";
}

namespace {

// Users SPR (1), DUP (2) in group 10, LEC (4) in group 20, MAR (3) in no
// group, on server profile 7; the supervisor's preference shown, group 10
// hidden, group 20 shown.
class VisibiliteNouvelleRessourceTest : public VisibiliteRessourceTest {
protected:
    void SetUp() override
    {
        VisibiliteRessourceTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(utilisateursvisibilite::Peupler());
        CreerTablePreferencesVisibilite();
        // Users and groups have to exist first, as a preference for an unknown one is refused. The
        // values for groups 10 and 20 are the reverse of the defaults DUP would get, so a result
        // cannot come from the defaults by accident.
        ASSERT_TRUE(CreerPreferenceVisibilite(GenrePreferenceUtilisateur, 1, 1));
        ASSERT_TRUE(CreerPreferenceVisibilite(GenrePreferenceGroupe, 10, 0));
        ASSERT_TRUE(CreerPreferenceVisibilite(GenrePreferenceGroupe, 20, 1));
    }
    void TearDown() override
    {
        LibererTablePreferencesVisibilite();
        utilisateursvisibilite::Vider();
        VisibiliteRessourceTest::TearDown();
    }
    static void Proprietaire(uint32_t ressource, const char* code)
    {
        // Leaves this resource current, which the computation called after it relies on. The owner
        // is changed in the current record and reaches the table only with XiModifier.
        ASSERT_TRUE(TableRessource().AllerA(ressource));
        RessourceCourant().Proprietaire.Affecter(code);
        ASSERT_TRUE(XiModifier(TableRessource().Handle()));
    }
};

} // namespace

TEST_F(VisibiliteNouvelleRessourceTest, ANewResourceTakesTheVisibilityOfItsOwner)
{
    TServicesFactices s;
    // A user without group has no group preference to pass on and gives 0, whereas a code that
    // matches no user gives 1: the two cases must not be merged.
    const struct {
        const char* proprietaire;
        uint8_t visible;
    } cas[] = {
        {"", 1},    // no user has that code
        {"XYZ", 1}, // neither
        {"SPR", 1}, // the supervisor's preference
        {"DUP", 0}, // his group's
        {"LEC", 1},
        {"MAR", 0}, // a user without group
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.proprietaire);
        // A fresh table for each owner: the record left by the previous case would be kept, and
        // the computation would return false.
        CreerTableVisibilite();
        Proprietaire(a, c.proprietaire);
        EXPECT_TRUE(CalculerVisibiliteRessourceCourante());
        ASSERT_TRUE(SelectionnerVisibiliteRessourceCourante());
        EXPECT_EQ(VisibiliteCourante().Visible, c.visible);
    }

    // A resource that has its record keeps it.
    ASSERT_TRUE(TableRessource().AllerA(b));
    ASSERT_TRUE(CreerVisibiliteRessource(b, false));
    Proprietaire(b, "");
    // Taken after the creation, which is itself told to the session, so that the last check
    // measures only the computation that does nothing.
    const int session = s.Session;
    EXPECT_FALSE(CalculerVisibiliteRessourceCourante());
    EXPECT_EQ(VisibiliteRessource(b), 0);
    EXPECT_EQ(s.Session, session);
}

TEST_F(VisibiliteNouvelleRessourceTest, EveryResourceWithoutRecordIsComputedAgain)
{
    TServicesFactices s;
    Proprietaire(a, "DUP");
    Proprietaire(b, "LEC");
    Proprietaire(c, "");
    ASSERT_TRUE(CreerVisibiliteRessource(c, false));
    // Placed on the second of the three resources, so that a walk that ends elsewhere without
    // coming back would be noticed.
    ASSERT_TRUE(TableRessource().AllerA(b));
    // The teacher takes 0 from group 10 through DUP and the room takes 1 from group 20 through
    // LEC; with the record already there, that makes three.
    RecalculerVisibilites();
    EXPECT_EQ(TableRessource().NumeroCourant(), b) << "the resource position is kept";
    EXPECT_EQ(XiNombre(TableVisibilite()), 3u);
    EXPECT_EQ(VisibiliteRessource(a), 0);
    EXPECT_EQ(VisibiliteRessource(b), 1);
    EXPECT_EQ(VisibiliteRessource(c), 0) << "an existing record stays";
}
