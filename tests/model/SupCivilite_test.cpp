/*
 * Checks the civility table: its six-byte record, selection by identifier, titles by record
 * number, and creation with and without the data server. The fixture gives each test an empty
 * table at version 6.0.7, and Recue adds records through the current one, as received orders
 * would. The services object sets the mode, with true for local work, so it is built before the
 * creations that depend on it. Many checks then look at the current record, since moving it
 * unasked would disturb a caller.
 */
#include "model/tables/SupCivilite.h"

#include "HarnaisTable.h"

#include "localisation/Traduction.h"

#include <gtest/gtest.h>

namespace {

class CiviliteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TableCivilite().Declarer(Version(6, 0, 7), 0);
        CreerTableCivilite();
    }
    void TearDown() override { LibererTableCivilite(); }
    // A civility as the server's modification order would bring it.
    static void Recue(int32_t id, const char* titre)
    {
        TypeCivilite& c = CiviliteCourant();
        // The current record is what gets inserted, so it is cleared whole first; otherwise
        // something of the record read before could go in with the new one.
        c = TypeCivilite{};
        c.Identifiant = id;
        c.Titre.Affecter(titre);
        ASSERT_TRUE(XiInserer(TableCivilite().Handle()));
    }
};

// Takes the dictionary's place for the three default titles; any other key gives an empty text.
std::string Titres(std::string_view cle)
{
    if (cle == "SupCivilite/DefautM")
        return "M.";
    if (cle == "SupCivilite/DefautMlle")
        return "Mlle";
    if (cle == "SupCivilite/DefautMme")
        return "Mme";
    return {};
}

} // namespace

TEST_F(CiviliteTest, NetworkLayoutRoundTrip)
{
    // A record is a length byte and five characters, 6 bytes in both versions. Dr. X uses all
    // five, so the length alone tells where the title ends.
    VerifierDispositions(TableCivilite(),
                         {{Version(2, 0, 0), 6, ChaineCourte("Mme", 5),
                           [](const void* p) { EXPECT_EQ(static_cast<const TypeCivilite*>(p)->Titre.Texte(), "Mme"); }},
                          {Version(6, 0, 7), 6, Octets({5, 'D', 'r', '.', ' ', 'X'}), [](const void* p) {
                               EXPECT_EQ(static_cast<const TypeCivilite*>(p)->Titre.Texte(), "Dr. X");
                           }}});
}

TEST_F(CiviliteTest, SmallIdentifiersAreRecordNumbers)
{
    // Records 1, 2 and 3 get the identifiers 42, 12 and 30, out of order, so that a record number
    // cannot pass for an identifier.
    Recue(42, "M.");
    Recue(12, "Mme");
    Recue(30, "Mlle");
    // The rows depend on their order: after a failed selection the current record must be the one
    // the row before left, here 3 from identifier 30 onwards.
    struct Cas {
        int32_t identifiant;
        bool trouve;
        uint32_t numero; // current afterwards
    } cas[] = {
        {3, true, 3},   // record 3, whatever identifier it holds
        {1, true, 1},
        {12, true, 2},  // searched on the identifier index
        {30, true, 3},
        {4, false, 3},  // record 4 does not exist: record 3 stays current
        {0, false, 3},
        {-6, false, 3},
        {6, false, 3},  // an identifier no record holds
    };
    ASSERT_TRUE(TableCivilite().AllerA(3));
    for (const auto& c : cas) {
        SCOPED_TRACE(c.identifiant);
        EXPECT_EQ(SelectionnerCivilite(c.identifiant), c.trouve);
        EXPECT_EQ(TableCivilite().NumeroCourant(), c.numero);
    }
    TableCivilite().AllerA(0);
    EXPECT_FALSE(SelectionnerCivilite(5));
    EXPECT_EQ(TableCivilite().NumeroCourant(), 0u) << "no current record when there was none";
}

TEST_F(CiviliteTest, LocalDefaultsAreTheEmptyTitleAndTheDictionarysThree)
{
    const auto avant = DefinirTraducteurCle(Titres);
    TServicesFactices s(true);
    CreerCivilitesParDefaut();
    CreerCivilitesParDefaut();
    // The former translator is put back before the first ASSERT, which leaves the test when it
    // fails and would keep Titres in place for the tests after it.
    DefinirTraducteurCle(avant);
    ASSERT_EQ(TableCivilite().Nombre(), 4u) << "created once";
    const char* attendus[] = {"", "M.", "Mlle", "Mme"};
    for (uint32_t n = 1; n <= 4; ++n) {
        ASSERT_TRUE(TableCivilite().AllerA(n));
        EXPECT_EQ(CiviliteCourant().Titre.Texte(), attendus[n - 1]);
        EXPECT_EQ(CiviliteCourant().Identifiant, 0);
    }
    TableCivilite().AllerA(2);
    CreerCivilitesParDefaut();
    EXPECT_EQ(TableCivilite().NumeroCourant(), 0u) << "no record is left current";
    EXPECT_TRUE(s.Pile.empty());
}

TEST_F(CiviliteTest, CommonUnitChecks)
{
    TCasUnite c;
    c.Creer = [] { return CreerCivilite("Monseigneur"); };
    c.CodeCreation = CM_CREER_CIVILITE;
    // The field holds five characters, so the request and the received record both carry Monse,
    // not the full title given to the call.
    c.Requete = ChaineCourte("Monse", 5);
    c.Identifiant = 24;
    c.Recevoir = [](int32_t id) { Recue(id, "Monse"); };
    c.Defauts = [] { CreerCivilitesParDefaut(); };
    c.CodeDefauts = CM_CREER_CIVILITES_PAR_DEFAUT;
    VerifierUnite(TableCivilite(), c);
    // Letter case does not make another title.
    TServicesFactices s(true);
    ASSERT_TRUE(CreerCivilite("Pr"));
    EXPECT_FALSE(CreerCivilite("PR"));
}

TEST_F(CiviliteTest, TitleByRecordNumberKeepsTheCurrentCivility)
{
    Recue(6, "M.");
    Recue(12, "Mme");
    Recue(18, "Dr");
    ASSERT_TRUE(TableCivilite().AllerA(3));
    // Deleting record 1 does not renumber the others: 2 is still Mme and 3 still Dr, while 1 now
    // gives an empty title like a number that was never used.
    XiAllerA(TableCivilite().Handle(), 1);
    XiSupprimer(TableCivilite().Handle());
    ASSERT_TRUE(TableCivilite().AllerA(2));
    const struct {
        uint32_t numero;
        const char* titre;
    } cas[] = {{2, "Mme"}, {3, "Dr"}, {0, ""}, {1, ""} /* deleted */, {4, ""}, {1000, ""}};
    for (const auto& c : cas)
        EXPECT_EQ(LibelleCivilite(c.numero), c.titre) << c.numero;
    // Number and content are both checked, as the number could be right while the current record
    // still held another title.
    EXPECT_EQ(TableCivilite().NumeroCourant(), 2u);
    EXPECT_EQ(CiviliteCourant().Titre.Texte(), "Mme");
}

// A civility created locally, without identifier, gets the next free one
// on demand (at least the minimum); one that has an identifier keeps it,
// and outside exclusive mode nothing changes.
TEST_F(CiviliteTest, ALocalCreationGetsTheNextFreeIdentifierOnDemand)
{
    EXPECT_FALSE(TableCivilite().DonnerIdentifiantLocal(6)) << "no current record";
    Recue(12, "Dr");
    {
        // The block ends the client-mode services before the local ones are built.
        TServicesFactices s(false);
        ASSERT_TRUE(TableCivilite().AllerA(1));
        // The identifier is set to 0 by hand so that the call has something to fill in. In client
        // mode it returns true and leaves the 0 as it is.
        CiviliteCourant().Identifiant = 0;
        ASSERT_TRUE(XiModifier(TableCivilite().Handle()));
        EXPECT_TRUE(TableCivilite().DonnerIdentifiantLocal(6));
        EXPECT_EQ(TableCivilite().IdentifiantDe(1), 0) << "the data server gives identifiers";
        EXPECT_TRUE(s.Requetes.empty());
        // 12 is put back because the local part below counts on from it.
        CiviliteCourant().Identifiant = 12;
        ASSERT_TRUE(XiModifier(TableCivilite().Handle()));
    }
    TServicesFactices s(true);
    ASSERT_TRUE(CreerCivilite("Pr"));
    const uint32_t pr = TableCivilite().NumeroCourant();
    ASSERT_EQ(TableCivilite().IdentifiantCourant(), 0);
    EXPECT_TRUE(TableCivilite().DonnerIdentifiantLocal(6));
    EXPECT_EQ(TableCivilite().NumeroCourant(), pr);
    // The highest identifier held is 12, so the next is 13; the minimum of 6 plays no part as it
    // is lower.
    EXPECT_EQ(TableCivilite().IdentifiantCourant(), 13);
    EXPECT_EQ(CiviliteCourant().Titre.Texte(), "Pr");
    EXPECT_EQ(s.Marques.size(), 2u) << "the creation, then the change";
    EXPECT_TRUE(TableCivilite().DonnerIdentifiantLocal(6));
    EXPECT_EQ(TableCivilite().IdentifiantCourant(), 13) << "kept";
    // Finding the record by 13 shows that the identifier index was updated along with the record.
    EXPECT_TRUE(TableCivilite().Selectionner(13));
    EXPECT_EQ(TableCivilite().NumeroCourant(), pr);

    // An empty table starts at the minimum.
    LibererTableCivilite();
    CreerTableCivilite();
    ASSERT_TRUE(CreerCivilite("Me"));
    EXPECT_TRUE(TableCivilite().DonnerIdentifiantLocal(6));
    EXPECT_EQ(TableCivilite().IdentifiantCourant(), 6);
}
