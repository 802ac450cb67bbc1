/*
 * Checks the places table in its two working modes. In client mode a creation, change or deletion
 * goes out as a request and the table stays as it is until the server's order arrives; in
 * exclusive mode the table is changed at once and a mark is recorded. The fixture puts a country
 * table and the places table at their slots, since a place holds a country's record number in
 * memory and its identifier in the network image. TServicesFactices scripts the answers and
 * captures requests, marks and codes, while LieuRecu plays the order that comes from the server.
 */
#include "model/tables/SupLieu.h"

#include "HarnaisTable.h"
#include "tests/support/InterfaceEssai.h"

#include "localisation/Traduction.h"

#include "runtime/Comparai.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

// A small country table standing at the countries' slot, to follow references.
struct PaysTest {
    int32_t Identifiant;
    TypeChaineCourte<30> Nom;
};

// Accepts the record without converting it, because the countries are filled in by hand and no
// country image is read here.
bool PaysVersLocal(const void*, void*, int32_t, uint8_t) { return true; }

TDefinitionTable DefinitionPaysTest()
{
    TDefinitionTable d;
    d.Nom = ".PAY";
    d.Slot = SlotPays;
    d.TailleLocale = sizeof(PaysTest);
    // The single index compares the first field as a 32-bit integer. IndexIdentifiant names it as
    // 1, so index numbers start at 1.
    d.Index = {{{{offsetof(PaysTest, Identifiant), 4, ComparerEntiers32}}, false}};
    d.IndexIdentifiant = 1;
    d.Dispositions = {{false, {}, 66, PaysVersLocal, nullptr}};
    return d;
}

class LieuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pays.CreerTable();
        // The slots are shared by the whole program. Their former tables are kept so that TearDown
        // can put them back; otherwise the slot would still point to a country table destroyed
        // with the fixture.
        avantPays = TableDuSlot(SlotPays);
        avantLieu = TableDuSlot(SlotLieu);
        DefinirTableDuSlot(SlotPays, &pays);
        DefinirTableDuSlot(SlotLieu, &TableLieu());
        // The second argument is the number that later appears in the marks, as in the pair (0,
        // 6).
        TableLieu().Declarer(Version(6, 0, 7), 6);
        CreerTableLieu();
        // Record numbers follow the order of insertion, so a place whose Pays is 2 is written with
        // identifier 144.
        AjouterPays(72, "France");  // record 1
        AjouterPays(144, "Suisse"); // record 2
    }
    void TearDown() override
    {
        LibererTableLieu();
        DefinirTableDuSlot(SlotPays, avantPays);
        DefinirTableDuSlot(SlotLieu, avantLieu);
    }
    void AjouterPays(int32_t id, const char* nom)
    {
        auto& p = *static_cast<PaysTest*>(pays.Travail());
        p.Identifiant = id;
        p.Nom.Affecter(nom);
        // In a helper, ASSERT_TRUE leaves the helper and not the test, so a failure here is
        // recorded while SetUp goes on.
        ASSERT_TRUE(XiInserer(pays.Handle()));
    }
    // A place as the server's modification order would bring it.
    static void LieuRecu(int32_t id, const char* nom, uint32_t paysNumero = 0)
    {
        TypeLieu& l = LieuCourant();
        // The working record still holds the previous place, so it is cleared before the fields
        // are set and the insertion reads it.
        l = TypeLieu{};
        l.Identifiant = id;
        l.Pays = paysNumero;
        l.Nom.Affecter(nom);
        ASSERT_TRUE(XiInserer(TableLieu().Handle()));
    }
    TTableModele pays{DefinitionPaysTest()};
    TTableReseau* avantPays = nullptr;
    TTableReseau* avantLieu = nullptr;
};

} // namespace

TEST_F(LieuTest, NetworkLayoutRoundTrip)
{
    // The record takes 36 bytes: a length byte and 30 characters, one filler byte, then the 4-byte
    // country identifier at offset 32.
    const auto golden = ChaineCourte("Lyon", 30) + Octets({0}) + Entier32(144);
    // Both versions share the same bytes. Reading turns identifier 144 into country record 2, and
    // writing has to turn it back.
    VerifierDispositions(TableLieu(), {{Version(2, 0, 0), 36, golden, [](const void* p) {
                                            const auto* l = static_cast<const TypeLieu*>(p);
                                            EXPECT_EQ(l->Nom.Texte(), "Lyon");
                                            EXPECT_EQ(l->Pays, 2u);
                                        }},
                                       {Version(6, 0, 7), 36, golden, [](const void* p) {
                                            EXPECT_EQ(static_cast<const TypeLieu*>(p)->Pays, 2u);
                                        }}});
}

TEST_F(LieuTest, ReferencesThatNameNoRecord)
{
    // Reading: an unknown country identifier leaves no country; writing: a
    // country number that is no live record writes identifier 0.
    std::vector<uint8_t> image(36, 0xFF);
    image = image + ChaineCourte("Nulle part", 30) + Octets({0}) + Entier32(999);
    std::string erreur;
    ASSERT_TRUE(TableLieu().LireImage(image, erreur)) << erreur;
    ASSERT_TRUE(TableLieu().AllerA(1));
    EXPECT_EQ(LieuCourant().Pays, 0u);
    // Only two countries exist, so 17 names none. The modification still succeeds, and the missing
    // reference shows up when the image is written.
    LieuCourant().Pays = 17;
    ASSERT_TRUE(XiModifier(TableLieu().Handle()));
    const auto ecrit = TableLieu().EcrireImage();
    ASSERT_EQ(ecrit.size(), 72u);
    // Skips the 36-byte header, then the 32 bytes before the country identifier in the record.
    EXPECT_EQ(LireI32(ecrit.data() + 36 + 32), 0);
}

TEST_F(LieuTest, SelectingAnUnknownIdentifierKeepsTheCurrentRecord)
{
    LieuRecu(36, "Paris");
    LieuRecu(72, "Nantes");
    ASSERT_TRUE(SelectionnerLieu(36));
    EXPECT_FALSE(SelectionnerLieu(4000));
    EXPECT_EQ(NomLieuCourant(), "Paris");
    // AllerA(0) returns false and also leaves the table without a current record, which is the
    // starting state the next selection needs.
    ASSERT_TRUE(TableLieu().AllerA(0) == false);
    EXPECT_FALSE(SelectionnerLieu(4000));
    EXPECT_EQ(TableLieu().NumeroCourant(), 0u) << "no current record when there was none";
    // Nantes was inserted second, hence record 2. A number with no record gives an empty name and
    // identifier 0.
    EXPECT_EQ(IdentifiantLieu(2), 72);
    EXPECT_EQ(NomLieu(2), "Nantes");
    EXPECT_EQ(NomLieu(9), "");
    EXPECT_EQ(IdentifiantLieu(9), 0);
}

TEST_F(LieuTest, CreationAsksTheServerWithTheNameCutTo30)
{
    TServicesFactices s;
    const std::string nom40(40, 'x');
    // The scripted answer carries identifier 108 and an action that inserts the place, as the
    // server's order would. Without that action there would be no record 108 for CreerLieu to
    // select.
    s.Reponses.push_back({true, Entier32(108), [] { LieuRecu(108, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"); }});
    ASSERT_TRUE(CreerLieu(nom40));
    VerifierRequete(s, CM_CREER_LIEU, 0, ChaineCourte(std::string(30, 'x'), 30));
    // Four bytes leave room for exactly one identifier.
    EXPECT_EQ(s.Requetes.back().TailleReponse, 4u);
    EXPECT_EQ(TableLieu().IdentifiantCourant(), 108) << "the answer's identifier is selected";
    EXPECT_TRUE(s.Pile.empty());
    EXPECT_TRUE(s.Marques.empty()) << "the server's order changes the table, not the request";

    // A refusal: false, nothing local.
    s.Reponses.push_back({false, {}, {}});
    EXPECT_FALSE(CreerLieu("Refus"));
    EXPECT_EQ(TableLieu().Nombre(), 1u);
}

TEST_F(LieuTest, ExclusiveModeCreatesLocally)
{
    TServicesFactices s(true);
    ASSERT_TRUE(CreerLieu(std::string(40, 'y')));
    EXPECT_TRUE(s.Requetes.empty());
    EXPECT_EQ(LieuCourant().Nom.Texte(), std::string(30, 'y')) << "cut to 30 in the store";
    EXPECT_EQ(LieuCourant().Identifiant, 0) << "identifier 0 until the base gives one";
    // Accepts two outcomes: identifier 0 is not found, or it leads to record 1. The check fails
    // only if another record becomes current.
    EXPECT_FALSE(SelectionnerLieu(0) && TableLieu().NumeroCourant() != 1);
    ASSERT_EQ(s.Marques.size(), 1u);
    // The first value is 0 for an insertion, where a deletion gives 2; the second is the number
    // given to Declarer.
    EXPECT_EQ(s.Marques[0], (std::pair<uint8_t, int32_t>{0, 6}));
    EXPECT_EQ(s.Session, 1);
    EXPECT_EQ(s.CodesEmpiles, std::vector<uint32_t>{CM_CREER_LIEU});

    // The bytes C9 and E9 are the upper and lower case of the same accented letter, so the next
    // two refusals show that the comparison folds accented letters too.
    ASSERT_TRUE(CreerLieu("Saint-\xC9tienne"));
    EXPECT_FALSE(CreerLieu("SAINT-\xE9TIENNE")) << "unique name without regard to case";
    EXPECT_FALSE(CreerLieu("saint-\xE9tienne"));
    EXPECT_EQ(TableLieu().Nombre(), 2u);
    EXPECT_EQ(s.Marques.size(), 2u) << "a refused insertion marks nothing";
    EXPECT_TRUE(s.Pile.empty());
}

TEST_F(LieuTest, DefaultCreationsRunTwiceCreateNothingTwice)
{
    {
        TServicesFactices s;
        CreerLieuxParDefaut();
        CreerLieuxParDefaut();
        // In client mode each call sends its own request, without asking whether the first one was
        // already served.
        ASSERT_EQ(s.Requetes.size(), 2u);
        VerifierRequete(s, CM_CREER_LIEUX_PAR_DEFAUT, 0, {});
        EXPECT_FALSE(s.Requetes.back().AvecReponse);
    }
    {
        TServicesFactices s(true);
        EXPECT_EQ(LieuxApresChargement(false), 0);
        EXPECT_EQ(LieuxApresChargement(false), 0);
        EXPECT_EQ(TableLieu().Nombre(), 0u) << "places have no built-in records";
        EXPECT_TRUE(s.Requetes.empty());
        LieuxApresChargement(true);
        // The two calls with false pushed one code each, and the call with true added none.
        EXPECT_EQ(s.CodesEmpiles.size(), 2u) << "state 5 skips the defaults";
    }
}

// ---- The frame, on the places table ----------------------------------------

TEST_F(LieuTest, ModificationAndDeletionPaths)
{
    LieuRecu(36, "Paris", 1);
    ASSERT_TRUE(SelectionnerLieu(36));
    // One length byte and 30 characters, the same form as the name in the record.
    uint8_t requete[31];
    EcrireChaineCourte("Lutece", requete, 30);
    // Returns false when the name is already there, which tells Modifier that nothing changed: it
    // still succeeds but records no mark.
    auto ecrireNom = [](void* t) {
        auto* l = static_cast<TypeLieu*>(t);
        if (l->Nom.Texte() == "Lutece")
            return false;
        l->Nom.Affecter("Lutece");
        return true;
    };
    {
        TServicesFactices s;
        EXPECT_TRUE(TableLieu().Modifier(CM_MODIFIER_LIBELLE_LIEU, requete, ecrireNom));
        VerifierRequete(s, CM_MODIFIER_LIBELLE_LIEU, 36, ChaineCourte("Lutece", 30));
        EXPECT_EQ(NomLieuCourant(), "Paris") << "changed only when the order comes back";
        // True means that the request went through. The record stays, as the count of 1 shows,
        // until an order removes it.
        EXPECT_TRUE(TableLieu().SupprimerCourant(CM_SUPPRIMER_LIEU));
        VerifierRequete(s, CM_SUPPRIMER_LIEU, 36, {});
        EXPECT_EQ(TableLieu().Nombre(), 1u);
    }
    {
        TServicesFactices s(true);
        EXPECT_TRUE(TableLieu().Modifier(CM_MODIFIER_LIBELLE_LIEU, requete, ecrireNom));
        EXPECT_EQ(NomLieuCourant(), "Lutece");
        EXPECT_TRUE(TableLieu().Modifier(CM_MODIFIER_LIBELLE_LIEU, requete, ecrireNom)) << "same value";
        EXPECT_EQ(s.Marques.size(), 1u) << "an unchanged value marks nothing";
        bool cascade = false;
        // The routine passed along runs as part of the local deletion, so the caller can remove
        // what depends on the place.
        EXPECT_TRUE(TableLieu().SupprimerCourant(CM_SUPPRIMER_LIEU, [&] { cascade = true; }));
        EXPECT_TRUE(cascade);
        EXPECT_EQ(TableLieu().Nombre(), 0u);
        EXPECT_EQ(TableLieu().NumeroCourant(), 0u);
        EXPECT_EQ(s.Marques.back(), (std::pair<uint8_t, int32_t>{2, 6}));
        EXPECT_TRUE(s.Requetes.empty());
        EXPECT_FALSE(TableLieu().SupprimerCourant(CM_SUPPRIMER_LIEU)) << "no current record";
    }
}

TEST_F(LieuTest, SetDeletion)
{
    LieuRecu(36, "A");
    LieuRecu(72, "B");
    LieuRecu(108, "C");
    ASSERT_TRUE(SelectionnerLieu(72));
    TypeEnsembleTrie e{};
    EnsembleInitialiser(e);
    // Record 9 does not exist, so the request below carries a count of 2, then identifiers 36 and
    // 108.
    for (uint32_t n : {1u, 3u, 9u})
        EnsembleAjouter(n, e);
    {
        // Client mode: the identifiers of the live records go out; the answer
        // names the records not deleted.
        TServicesFactices s;
        // The server reports one place not deleted, 108, which is record 3. The set therefore
        // shrinks from 1, 3 and 9 to 3 alone.
        s.Reponses.push_back({true, Entier32(1) + Entier32(108), {}});
        EXPECT_TRUE(TableLieu().SupprimerEnsemble(0x80290302, e));
        VerifierRequete(s, 0x80290302, 0, Entier32(2) + Entier32(36) + Entier32(108));
        // Room for the worst case, where nothing is deleted: a 4-byte count and two 4-byte
        // identifiers.
        EXPECT_EQ(s.Requetes.back().TailleReponse, 12u);
        ASSERT_EQ(e.Nombre, 1);
        EXPECT_EQ(e[1], 3u);
        EXPECT_EQ(TableLieu().NumeroCourant(), 2u) << "position restored";
        // A failed request leaves the set whole.
        s.Reponses.push_back({false, {}, {}});
        EXPECT_FALSE(TableLieu().SupprimerEnsemble(0x80290302, e));
        EXPECT_EQ(e.Nombre, 1);
    }
    {
        TServicesFactices s(true);
        // The set still holds 3, so it becomes 1, 3 and 9. Two records are deleted and marked, 9
        // stays in the set, and place B is left in the table.
        EnsembleAjouter(9, e);
        EnsembleAjouter(1, e);
        EXPECT_TRUE(TableLieu().SupprimerEnsemble(0x80290302, e));
        ASSERT_EQ(e.Nombre, 1) << "exactly the records not found";
        EXPECT_EQ(e[1], 9u);
        EXPECT_EQ(TableLieu().Nombre(), 1u);
        EXPECT_EQ(s.Marques.size(), 2u);
        EnsembleVider(e);
        EnsembleInitialiser(e);
        const auto avant = s.CodesEmpiles.size();
        EXPECT_TRUE(TableLieu().SupprimerEnsemble(0x80290302, e));
        EXPECT_EQ(s.CodesEmpiles.size(), avant) << "an empty set pushes nothing";
    }
    EnsembleVider(e);
}

// In exclusive mode a set of more than one record is deleted under the
// progress display, one step per record (found or not); a single record or
// client mode shows none.
TEST_F(LieuTest, SetDeletionInExclusiveModeShowsItsProgress)
{
    // The title is built from the translation key, so the expected text follows whatever
    // translator is installed.
    const std::string titre = "debut " + TexteCle(CleTraitementEnCours);
    struct Cas {
        bool exclusif;
        std::vector<uint32_t> donnes;
        std::vector<std::string> progression;
    } cas[] = {
        {true, {1, 2, 9}, {titre, "0/3", "1/3", "2/3", "3/3", "fin"}},
        {true, {2}, {}},
        {false, {1, 2, 9}, {}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(::testing::PrintToString(c.donnes));
        // Recreating the table makes A, B and C records 1, 2 and 3 again, whatever the previous
        // case deleted.
        CreerTableLieu();
        LieuRecu(36, "A");
        LieuRecu(72, "B");
        LieuRecu(108, "C");
        TServicesFactices s(c.exclusif);
        qztest::InterfaceEssai ui;
        TypeEnsembleTrie e{};
        EnsembleInitialiser(e);
        for (uint32_t n : c.donnes)
            EnsembleAjouter(n, e);
        EXPECT_TRUE(TableLieu().SupprimerEnsemble(0x80290302, e));
        EXPECT_EQ(ui.progression(), c.progression);
        EnsembleVider(e);
    }
}

TEST_F(LieuTest, IdentifierBuffersAndWalks)
{
    LieuRecu(36, "Annecy", 2);
    LieuRecu(72, "Brest", 1);
    LieuRecu(108, "Caen", 2);
    ASSERT_TRUE(SelectionnerLieu(72));
    TypeEnsembleTrie e{};
    EnsembleInitialiser(e);
    // The first number is the count. 108 and 36 become records 3 and 1 in the order received, and
    // 99 is dropped because no place has it.
    TableLieu().DecoderBufferIdentifiants(Entier32(3) + Entier32(108) + Entier32(36) + Entier32(99), e);
    ASSERT_EQ(e.Nombre, 2);
    EXPECT_EQ(e[1], 3u);
    EXPECT_EQ(e[2], 1u);
    EnsembleVider(e);
    EnsembleInitialiser(e);
    TableLieu().DecoderBufferIdentifiants(Entier32(1000) + Entier32(36), e);
    EXPECT_EQ(e.Nombre, 1) << "a count beyond the buffer is cut";
    EnsembleVider(e);

    // Places of country 2, in index order; the routine may delete the record.
    TypeLieu cle{};
    // The key holds just the country, which picks out Annecy and Caen and leaves Brest aside.
    cle.Pays = 2;
    std::vector<std::string> vus;
    TServicesFactices s(true);
    // The routine returns true to stop the walk. A successful deletion makes it return false, so
    // the walk goes on past the deleted record and ends with false.
    EXPECT_FALSE(TableLieu().Parcourir(1, 1, &cle, [&] {
        vus.push_back(NomLieuCourant());
        return !TableLieu().SupprimerCourant(CM_SUPPRIMER_LIEU);
    }));
    EXPECT_EQ(vus, (std::vector<std::string>{"Annecy", "Caen"}));
    EXPECT_EQ(TableLieu().Nombre(), 1u);
    EXPECT_EQ(NomLieuCourant(), "Brest") << "position restored";
    // One record is left, the routine stops on it, and the walk reports the stop by returning
    // true.
    EXPECT_TRUE(TableLieu().Parcourir(3, 0, nullptr, [] { return true; }));
}

TEST_F(LieuTest, CommonUnitChecks)
{
    // The case supplies the calls and the expected bytes, and VerifierUnite drives them.
    TCasUnite c;
    c.Creer = [] { return CreerLieu("Grenoble"); };
    c.CodeCreation = CM_CREER_LIEU;
    c.Requete = ChaineCourte("Grenoble", 30);
    c.Identifiant = 144;
    c.Recevoir = [](int32_t id) { LieuRecu(id, "Grenoble"); };
    c.Defauts = [] { CreerLieuxParDefaut(); };
    c.CodeDefauts = CM_CREER_LIEUX_PAR_DEFAUT;
    VerifierUnite(TableLieu(), c);
}
