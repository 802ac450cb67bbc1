/*
 * Checks the partitions of a diploma: reading their older network layouts, colouring, creation,
 * deletion, renaming and the migration of old group relations. The fixture's diploma has a fixed
 * identifier, which images and requests use where the tables in memory use record numbers. Tests
 * of requests put a TServicesFactices in scope, whose queued replies play the server; changes made
 * without it act on the local tables. The shared counter DerniersIdentifiants gives partitions
 * their numbers, so tests that depend on it set it first.
 */
#include "model/tables/SupPartition.h"

#include "BaseEleves.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class PartitionTest : public BaseEleves {
protected:
    void SetUp() override
    {
        // The diploma is created on top of the base data, then given 560, the identifier under
        // which the images below refer to it.
        BaseEleves::SetUp();
        diplome = Ressource(GenreDiplome, "BTS");
        DonnerIdentifiant(TableRessource(), diplome, 560);
    }
    // A table image of one record of the current layout size.
    static bool Charger(TTableModele& t, const std::vector<std::vector<uint8_t>>& enregistrements, std::string& erreur)
    {
        // An image opens with a block as long as one record, filled here with 0xFF, and the
        // records follow it. The size depends on the layout declared at that moment, so Declarer
        // has to come before this.
        std::vector<uint8_t> image(static_cast<std::size_t>(t.TailleReseau()), 0xFF);
        for (const auto& e : enregistrements)
            image.insert(image.end(), e.begin(), e.end());
        // The table is created again before reading, so the loaded records are numbered from 1, as
        // the migration test expects.
        t.CreerTable();
        return t.LireImage(image, erreur);
    }
    uint32_t diplome = 0;
};

// Gives the padding byte after a 30-character string: length byte and text take 31 bytes, and one
// more aligns the integer that follows.
std::vector<uint8_t> Zeros(std::size_t n)
{
    return std::vector<uint8_t>(n, 0);
}

// The pointer must lead to a partition record, as the cast checks nothing.
const TypePartition& P(const void* p)
{
    return *static_cast<const TypePartition*>(p);
}

} // namespace

TEST_F(PartitionTest, NetworkLayoutsByVersionAndTheNumberOfOldRecords)
{
    // The oldest layout has no number: each record read takes the next one.
    DerniersIdentifiants[IndexDernierNumeroPartition] = 0;
    // The sizes add up from the fields: 16 + 4 + 4 = 24, then 28 once the number is stored, then
    // 31 + 1 + 4 + 4 + 4 = 44 with the longer name.
    VerifierDispositions(
        TablePartition(),
        {{Version(2, 9, 99), 24, ChaineCourte("Langues", 15) + Entier32(560) + Entier32(0x800080),
          [&](const void* p) {
              EXPECT_EQ(P(p).Nom.Texte(), "Langues");
              EXPECT_EQ(P(p).Numero, 1);
              // The image holds identifier 560; reading turns it into the diploma's record number.
              EXPECT_EQ(P(p).Diplome, diplome);
              EXPECT_EQ(P(p).Couleur, 0x800080);
          }},
         {Version(4, 0, 7), 28, ChaineCourte("Groupes", 15) + Entier32(3) + Entier32(560) + Entier32(0xFFFF),
          [&](const void* p) {
              EXPECT_EQ(P(p).Nom.Texte(), "Groupes");
              EXPECT_EQ(P(p).Numero, 3);
              EXPECT_EQ(P(p).Diplome, diplome);
              EXPECT_EQ(P(p).Couleur, 0xFFFF);
          }},
         {Version(6, 0, 7), 44, ChaineCourte("Semestre 1", 30) + Zeros(1) + Entier32(7) + Entier32(560) + Entier32(0x808000),
          [&](const void* p) {
              EXPECT_EQ(P(p).Nom.Texte(), "Semestre 1");
              EXPECT_EQ(P(p).Numero, 7);
              EXPECT_EQ(P(p).Diplome, diplome);
              EXPECT_EQ(P(p).Couleur, 0x808000);
          }}});
    // The layouts gave 1, 3 and 7, and the counter ends at the highest so that a later partition
    // does not reuse a number.
    EXPECT_EQ(DerniersIdentifiants[IndexDernierNumeroPartition], 7u) << "raised by the numbers read";
    // A partition of an unknown diploma is refused.
    std::string erreur;
    EXPECT_FALSE(Charger(TablePartition(),
                         {ChaineCourte("X", 30) + Zeros(1) + Entier32(9) + Entier32(1120) + Entier32(0)}, erreur));
}

TEST_F(PartitionTest, NamedPartitionsInUseAlternateTheirColoursInNameOrder)
{
    // Created out of name order, so that colouring by record number would give a different result.
    const uint32_t b = Partition(diplome, "B");
    const uint32_t a = Partition(diplome, "A");
    const uint32_t d = Partition(diplome, "D");
    const uint32_t c = Partition(diplome, "C");
    const uint32_t sansNom = PartitionSansNomDeRessource(diplome);
    ASSERT_NE(sansNom, 0u) << "a new diploma comes with its unnamed partition";
    // Groups in A, C and D; none in B, whose colour stays as it was.
    Ressource(GenreTD, "TD A", a);
    Ressource(GenreOption, "OPT C", c);
    Ressource(GenreTD, "TD D", d);
    ASSERT_TRUE(TablePartition().AllerA(b));
    PartitionCourant().Couleur = 0x123456;
    ASSERT_TRUE(XiModifier(TablePartition().Handle()));
    // Cleared after the set-up writes, so that the count below covers the recolouring alone.
    services.Marques.clear();
    ASSERT_TRUE(TableRessource().AllerA(diplome));
    RecolorerPartitions();
    // Only partitions with groups take a turn: A gets the first colour, C the second, D the first
    // again. B is skipped without using up a turn.
    EXPECT_EQ(LirePartition(a).Couleur, CouleurPartitionA);
    EXPECT_EQ(LirePartition(b).Couleur, 0x123456) << "unused: unchanged";
    EXPECT_EQ(LirePartition(c).Couleur, CouleurPartitionB);
    EXPECT_EQ(LirePartition(d).Couleur, CouleurPartitionA);
    EXPECT_EQ(LirePartition(sansNom).Couleur, CouleurPartitionSansNom);
    EXPECT_EQ(services.Marques.size(), 5u) << "every partition written back and marked";
    // A resource under a partition takes its number; one under no partition
    // record is refused.
    EXPECT_EQ(LireRessource(TableRessource().NumeroCourant()).Genre, GenreDiplome);
    uint32_t td = 0;
    TablePartition().AllerA(c);
    // Answering true stops at the first group, which is enough because C has one.
    ParcourirGroupesDePartition([&] { return td = TableRessource().NumeroCourant(), true; });
    // CreerRessource receives the partition's record number, but the resource stores its Numero.
    EXPECT_EQ(LireRessource(td).NumeroPartition, LirePartition(c).Numero);
    EXPECT_FALSE(CreerRessource(GenreTD, "X", "X", "", 99, 0, 0));
}

TEST_F(PartitionTest, CreationRequestsAndLocalNumbering)
{
    {
        TServicesFactices s;
        // The queued reply accepts the creation and carries four bytes of data.
        s.Reponses.push_back({true, Entier32(44), [] {}});
        static_cast<void>(CreerPartition("Un nom de partition bien plus long que trente", diplome));
        // The name is cut to 30 characters, the final space included. The request carries the
        // diploma's identifier but neither a number nor a colour.
        VerifierRequete(s, CM_CREER_PARTITION, 0,
                        ChaineCourte("Un nom de partition bien plus ", 30) + Zeros(1) + Entier32(560));
    }
    DerniersIdentifiants[IndexDernierNumeroPartition] = 40;
    const uint32_t p = Partition(diplome, "Semestre");
    EXPECT_EQ(LirePartition(p).Numero, 41);
    EXPECT_EQ(DerniersIdentifiants[IndexDernierNumeroPartition], 41u);
    EXPECT_FALSE(CreerPartition("SEMESTRE", diplome)) << "a name the diploma has (case ignored)";
    // A refused creation must not use up a number.
    EXPECT_EQ(DerniersIdentifiants[IndexDernierNumeroPartition], 41u);
    EXPECT_FALSE(CreerPartition("Autre", Ressource(GenreTD, ""))) << "not a diploma";
    EXPECT_FALSE(CreerPartition("Autre", RessourceVideDuGenre(GenreDiplome))) << "the placeholder";
    DonnerIdentifiant(TablePartition(), p, 132);
    TServicesFactices s;
    static_cast<void>(CreerRessource(GenreTD, "TD1", "TD1", "", p, 1, 0));
    ASSERT_EQ(s.Requetes.size(), 1u);
    // The partition was given identifier 132, which differs from its number 41, so the bytes at
    // offset 80 show which of the two is sent.
    EXPECT_EQ(LireI32(s.Requetes.back().Donnees.data() + 80), 132) << "the partition's identifier";
}

TEST_F(PartitionTest, DeletingAPartitionDeletesItsGroupsAndAnswersItsOutcome)
{
    const uint32_t a = Partition(diplome, "A");
    const uint32_t b = Partition(diplome, "B");
    const uint32_t tdA = Ressource(GenreTD, "TD A", a);
    const uint32_t tdB = Ressource(GenreTD, "TD B", b);
    ASSERT_TRUE(TablePartition().AllerA(a));
    EXPECT_TRUE(SupprimerPartitionCourante()) << "the partition was deleted";
    EXPECT_FALSE(RessourceExiste(tdA)) << "its group with it";
    EXPECT_TRUE(RessourceExiste(tdB));
    // B takes the first colour because A no longer comes before it.
    EXPECT_EQ(LirePartition(b).Couleur, CouleurPartitionA) << "the diploma recoloured: B is now first";
    EXPECT_FALSE(SupprimerPartitionNumero(a)) << "no longer a partition";
    DonnerIdentifiant(TablePartition(), b, 88);
    TServicesFactices s;
    EXPECT_TRUE(SupprimerPartitionNumero(b));
    VerifierRequete(s, CM_SUPPRIMER_PARTITION, 88, {});
    s.Reponses.push_back({false, {}, {}});
    // The accepted request above left the record in place, so b can still be made current for the
    // refusal.
    ASSERT_TRUE(TablePartition().AllerA(b));
    EXPECT_FALSE(SupprimerPartitionCourante()) << "the server refused";
}

TEST_F(PartitionTest, PartitionsOfABaseOlderThan300BecomeTheGroupsNumbers)
{
    const uint32_t td1 = Ressource(GenreTD, "");
    const uint32_t td2 = Ressource(GenreOption, "");
    DonnerIdentifiant(TableRessource(), td1, 1120);
    DonnerIdentifiant(TableRessource(), td2, 1680);
    // The layout is declared again under the same table number so that the image is read as
    // records of 24 bytes without a stored number.
    TablePartition().Declarer(Version(2, 9, 99), TablePartition().NumeroTable());
    // With the counter at 4, the two partitions read below take 5 and 6.
    DerniersIdentifiants[IndexDernierNumeroPartition] = 4;
    std::string erreur;
    ASSERT_TRUE(Charger(TablePartition(),
                        {ChaineCourte("Langues", 15) + Entier32(560) + Entier32(0),
                         ChaineCourte("Sport", 15) + Entier32(560) + Entier32(0)},
                        erreur))
        << erreur;
    EXPECT_EQ(LirePartition(1).Numero, 5) << "numbered in reading order";
    EXPECT_EQ(LirePartition(2).Numero, 6);
    // Partition 24 (Langues) holds the option, 48 (Sport) the TD.
    ASSERT_TRUE(Charger(TableRelationPartition(), {Entier32(24) + Entier32(1680), Entier32(48) + Entier32(1120)},
                        erreur))
        << erreur;
    // The old relations name a partition by its byte position in the image: 24 / 24 gives record 1
    // and 48 / 24 gives record 2.
    ASSERT_EQ(TableRelationPartition().Nombre(), 2u);
    services.Marques.clear();
    services.Session = 0;
    EXPECT_EQ(MigrerRelationsPartition(), 0);
    EXPECT_EQ(TableRelationPartition().Nombre(), 0u) << "emptied";
    // The group receives the number 5 and not record number 1, like a resource created under a
    // partition.
    EXPECT_EQ(LireRessource(td2).NumeroPartition, 5);
    EXPECT_EQ(LireRessource(td1).NumeroPartition, 6);
    // The migration converts data in memory, so it must neither mark records nor touch the
    // session.
    EXPECT_TRUE(services.Marques.empty());
    EXPECT_EQ(services.Session, 0);
    // A later base keeps its relations as they are; they are never written.
    TablePartition().Declarer(Version(3, 0, 0), TablePartition().NumeroTable());
    ASSERT_TRUE(Charger(TableRelationPartition(), {Entier32(24) + Entier32(1680)}, erreur)) << erreur;
    MigrerRelationsPartition();
    EXPECT_EQ(TableRelationPartition().Nombre(), 1u);
    // A relation is two 32-bit integers, so the opening block alone takes 8 bytes although the
    // table still has one record.
    EXPECT_EQ(TableRelationPartition().EcrireImage().size(), 8u) << "the header alone";
    EXPECT_FALSE(Charger(TableRelationPartition(), {Entier32(24) + Entier32(999)}, erreur)) << "unknown group";
}

TEST_F(PartitionTest, DefaultPartitionsAndLinksAreTheServersAlone)
{
    {
        TServicesFactices s;
        CreerPartitionsParDefaut();
        CreerLiensPartieParDefaut();
        // With the fake server in scope, each call becomes one request without data.
        ASSERT_EQ(s.Requetes.size(), 2u);
        EXPECT_EQ(s.Requetes[0].Code, CM_CREER_PARTITIONS_PAR_DEFAUT);
        EXPECT_EQ(s.Requetes[1].Code, CM_CREER_LIENS_PARTIE_PAR_DEFAUT);
        for (const auto& r : s.Requetes)
            EXPECT_TRUE(r.Donnees.empty());
    }
    const uint32_t partitions = TablePartition().Nombre();
    CreerPartitionsParDefaut();
    CreerLiensPartieParDefaut();
    // Outside that scope the same calls create nothing locally and send nothing.
    EXPECT_EQ(TablePartition().Nombre(), partitions);
    EXPECT_EQ(TableLiensPartie().Nombre(), 0u);
    EXPECT_TRUE(services.Requetes.empty());
}

TEST_F(PartitionTest, ARenameKeepsTheNameUniqueInTheDiplomaAndTravelsAsAString30)
{
    const uint32_t a = Partition(diplome, "A");
    const uint32_t b = Partition(diplome, "B");
    Ressource(GenreTD, "TD A", a);
    Ressource(GenreTD, "TD B", b);
    const uint32_t sansNom = PartitionSansNomDeRessource(diplome);
    ASSERT_TRUE(TablePartition().AllerA(a));
    EXPECT_FALSE(ModifierNomPartition("b")) << "a name the diploma has (case ignored)";
    EXPECT_EQ(LirePartition(a).Nom.Texte(), std::string("A"));
    EXPECT_FALSE(ModifierNomPartition("")) << "never to the empty name";
    // The table is moved back to a before the accepted rename, so this step does not rest on where
    // the refusals left it.
    ASSERT_TRUE(TablePartition().AllerA(a));
    EXPECT_TRUE(ModifierNomPartition("Z"));
    EXPECT_EQ(TablePartition().NumeroCourant(), a) << "the partition stays current";
    EXPECT_EQ(LirePartition(a).Nom.Texte(), std::string("Z"));
    // After the rename the order is B, Z: B moves to the first colour and the renamed partition to
    // the second.
    EXPECT_EQ(LirePartition(b).Couleur, CouleurPartitionA) << "recoloured in the new name order";
    EXPECT_EQ(LirePartition(a).Couleur, CouleurPartitionB);
    // The rule is checked when the diploma has an unnamed partition; a number of 0 means it has
    // none.
    if (sansNom != 0) {
        ASSERT_TRUE(TablePartition().AllerA(sansNom));
        EXPECT_FALSE(ModifierNomPartition("C")) << "never from the empty name";
    }
    DonnerIdentifiant(TablePartition(), b, 77);
    TServicesFactices s;
    ASSERT_TRUE(TablePartition().AllerA(b));
    EXPECT_TRUE(ModifierNomPartition("Un nom de partition bien plus long que trente"));
    VerifierRequete(s, CM_MODIFIER_NOM_PARTITION, 77, ChaineCourte("Un nom de partition bien plus ", 30));
    // True means here that the request went through; the local name stays until the order comes
    // back.
    EXPECT_EQ(LirePartition(b).Nom.Texte(), std::string("B")) << "the server's order changes it";
}
