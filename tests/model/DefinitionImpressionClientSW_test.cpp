/*
 * Checks how print options start out, survive a round trip through a stream of TLV blocks, and are
 * read from former layouts. The fixture sets two process-wide values, the data folder and the
 * version of the user parameters, before a test builds its definition, because the default output
 * folder comes from the first and the layout expected by Lire from the second. Trees are written
 * one after another into a memory stream, which is rewound and handed to Lire. The tests then
 * compare the options, the result and, in the layout tests, the stream position, which tells how
 * much was consumed.
 */
#include "model/preferences/DefinitionImpressionClientSW.h"

#include "model/preferences/SupParametresUtilisateur.h"
#include "platform/DataFolder.h"
#include "runtime/SauvegardeurTLV.h"

#include <gtest/gtest.h>

namespace {

// The version is process-wide, so it is saved before the change and put back afterwards.
// GoogleTest runs TearDown even when an ASSERT ends a test early, so a version set inside a test
// does not reach the next one.
class ImpressionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::setDataFolder("/srv/qz");
        version_ = VersionParametresUtilisateur();
        VersionParametresUtilisateur().Parties = {6, 0, 7, 2};
    }
    void TearDown() override
    {
        platform::setDataFolder("");
        VersionParametresUtilisateur() = version_;
    }
    // A stream holding the TLV blocks of these trees, at position 0.
    static void Blocs(MemoryStream& m, const std::vector<const TProprietes*>& arbres)
    {
        // Blocks follow each other without a separator from this helper, so the order of the list
        // is the order in which Lire meets them.
        for (const TProprietes* a : arbres)
            TSauvegardeurTLV::EcrireTLV(a, m);
        m.SetPosition(0);
    }

private:
    TypeVersion version_;
};

} // namespace

TEST_F(ImpressionTest, DefaultsOfANewDefinition)
{
    TDefinitionImpressionClientSW d;
    TOptionsImpressionCommun& o = d.Options();
    for (int32_t i = 0; i < 10; ++i)
        EXPECT_TRUE(o.ChoixRessourceCours(i)) << i;
    EXPECT_EQ(o.AlerteLimite, 100);
    EXPECT_FALSE(o.AlerteDeclencher);
    EXPECT_EQ(o.Repertoire, "/srv/qz/PDF") << "in the data folder, not beside the executable";
    EXPECT_EQ(o.OptionsEmail.Destinataires.Nombre(), 0);
}

TEST_F(ImpressionTest, Recipients)
{
    TTableEmailDestinataires t;
    struct {
        const char* nom;
        const char* email;
        bool ajoute;
    } cas[] = {
        {"Sans", "", false},
        {"Alice", "alice@ecole.fr", true},
        {"Autre Alice", "alice@ecole.fr", false},
        {"Alice bis", "Alice@ecole.fr", true}, // letter case counts
    };
    // The cases share one table and depend on their order: the third is refused because the second
    // already holds its address, although the name differs. Two entries remain, "Alice" at 0 and
    // "Alice bis" at 1.
    for (const auto& c : cas)
        EXPECT_EQ(t.Ajouter(c.nom, c.email), c.ajoute) << c.nom;
    EXPECT_EQ(t.Nombre(), 2);
    EXPECT_EQ(t.Nom(1), "Alice bis");
    // An index past the end gives an empty string.
    EXPECT_EQ(t.Email(5), "");
}

TEST_F(ImpressionTest, TwelveRecipientsComeBackInKeyOrder)
{
    TDefinitionImpressionClientSW d;
    // Addresses must differ, since a duplicate would be refused and the count would fall below 12.
    for (int i = 0; i < 12; ++i)
        d.Options().OptionsEmail.Destinataires.Ajouter("N" + std::to_string(i), "e" + std::to_string(i));
    MemoryStream m;
    ASSERT_TRUE(d.Ecrire(m));
    m.SetPosition(0);
    TDefinitionImpressionClientSW lu;
    ASSERT_TRUE(lu.Lire(m));
    const TTableEmailDestinataires& t = lu.Options().OptionsEmail.Destinataires;
    // Keys compare as text, so "10" and "11" come before "2": position 2 holds e10 after reading,
    // and the insertion order is lost from the eleventh recipient on.
    const int ordre[] = {0, 1, 10, 11, 2, 3, 4, 5, 6, 7, 8, 9};
    ASSERT_EQ(t.Nombre(), 12);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(t.Email(i), "e" + std::to_string(ordre[i]));
        EXPECT_EQ(t.Nom(i), "N" + std::to_string(ordre[i]));
    }
}

TEST_F(ImpressionTest, TheCurrentLayoutReadsBackEqual)
{
    TDefinitionImpressionClientSW d;
    TOptionsImpressionCommun& o = d.Options();
    o.OptimiserBloc = true;
    o.RemonterExceptions = true;
    o.AlerteDeclencher = true;
    o.AlerteLimite = 250;
    o.Repertoire = "/tmp/sorties";
    // The default is true, so reading false back proves that the choice was stored.
    o.SetChoixRessourceCours(3, false);
    o.OptionsEmail.ObjetFicheCours = "Fiche";
    o.OptionsEmail.ContenuListeEnseignant = "Bonjour";
    MemoryStream m;
    ASSERT_TRUE(d.Ecrire(m));
    // The end of the written data, compared below with the position after Lire to show that it
    // consumes exactly what Ecrire produced.
    const int64_t fin = m.Position();

    // The tree written: the common options under their two groups.
    m.SetPosition(0);
    TProprietes arbre;
    TSauvegardeurTLV::LireTLV(arbre, m);
    TypeValeurPropriete v;
    ASSERT_TRUE(arbre.Chercher("PropsImpression.PropsImpressionCommunes.AlerteImpression.Limite", v));
    EXPECT_EQ(v.Tag, tvEntier);
    EXPECT_EQ(v.Entier, 250);
    ASSERT_TRUE(arbre.Chercher("PropsImpression.PropsImpressionCommunes.ImpCoursDeRessource.ChoixRessourceCours.3", v));
    EXPECT_EQ(v.Tag, tvBooleen);
    EXPECT_FALSE(v.Booleen);

    m.SetPosition(0);
    TDefinitionImpressionClientSW lu;
    ASSERT_TRUE(lu.Lire(m));
    EXPECT_EQ(m.Position(), fin);
    const TOptionsImpressionCommun& l = lu.Options();
    EXPECT_TRUE(l.OptimiserBloc);
    EXPECT_TRUE(l.RemonterExceptions);
    EXPECT_FALSE(l.ParametresPlanningPerdus);
    EXPECT_TRUE(l.AlerteDeclencher);
    EXPECT_EQ(l.AlerteLimite, 250);
    EXPECT_EQ(l.Repertoire, "/tmp/sorties");
    EXPECT_FALSE(l.ChoixRessourceCours(3));
    EXPECT_TRUE(l.ChoixRessourceCours(4));
    EXPECT_EQ(l.OptionsEmail.ObjetFicheCours, "Fiche");
    EXPECT_EQ(l.OptionsEmail.ContenuListeEnseignant, "Bonjour");

    lu.Reinitialiser();
    EXPECT_EQ(lu.Options().AlerteLimite, 100);
    EXPECT_FALSE(lu.Options().RemonterExceptions);
}

TEST_F(ImpressionTest, BlocksThatChangeLittleOrFail)
{
    // Without "PropsImpression": nothing changes and the result is true.
    {
        TProprietes autre;
        autre.Ajouter("Autre", ValeurDeBooleen(true));
        MemoryStream m;
        Blocs(m, {&autre});
        TDefinitionImpressionClientSW d;
        EXPECT_TRUE(d.Lire(m));
        EXPECT_EQ(d.Options().AlerteLimite, 100);
    }
    // A value of another type: false, the options read before it kept.
    {
        TProprietes arbre;
        arbre.Ajouter("PropsImpression.PropsImpressionCommunes.RemonterExceptions", ValeurDeBooleen(true));
        // Text where an integer is expected makes Lire fail, and the limit keeps its default of
        // 100.
        arbre.Ajouter("PropsImpression.PropsImpressionCommunes.AlerteImpression.Limite", ValeurDeChaine("cent"));
        MemoryStream m;
        Blocs(m, {&arbre});
        TDefinitionImpressionClientSW d;
        EXPECT_FALSE(d.Lire(m));
        EXPECT_TRUE(d.Options().RemonterExceptions);
        EXPECT_EQ(d.Options().AlerteLimite, 100);
    }
}

TEST_F(ImpressionTest, FormerLayoutsByVersion)
{
    TProprietes vide;
    TProprietes communes;
    communes.Ajouter("ProprietesCommunes.RemonterExceptions", ValeurDeBooleen(true));
    TProprietes ancien;
    ancien.Ajouter("GenreProfesseur_CibleImprimer.Marge", ValeurDeEntier(3));
    struct {
        std::array<uint32_t, 4> version;
        int blocsLus; // of the five written
        bool remonter;
        bool perdus;
    } cas[] = {
        {{{4, 0, 98, 0}}, 0, true, true},   // nothing read
        {{{4, 0, 99, 0}}, 4, false, true},
        {{{5, 0, 0, 2}}, 4, false, true},
        {{{5, 0, 0, 3}}, 5, true, true},    // the fifth block gives RemonterExceptions
        {{{5, 0, 98, 0}}, 5, true, true},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(testing::Message() << c.version[0] << "." << c.version[2] << "."
                                        << c.version[3]);
        MemoryStream m;
        Blocs(m, {&ancien, &vide, &vide, &vide, &communes});
        // Entry n is the position after n blocks, starting with 0 for none, so blocsLus indexes it
        // directly: 4 gives the start of the fifth block.
        std::vector<int64_t> fins = {0};
        {
            MemoryStream mesure;
            // Must list the same trees in the same order as the call to Blocs above, or the
            // measured positions no longer match the stream under test.
            for (const TProprietes* a : {&ancien, &vide, &vide, &vide, &communes}) {
                TSauvegardeurTLV::EcrireTLV(a, mesure);
                fins.push_back(mesure.Position());
            }
        }
        // Has to precede Lire, whose choice of layout follows this version.
        VersionParametresUtilisateur().Parties = c.version;
        TDefinitionImpressionClientSW d;
        EXPECT_TRUE(d.Lire(m));
        EXPECT_EQ(m.Position(), fins[static_cast<size_t>(c.blocsLus)]);
        EXPECT_EQ(d.Options().RemonterExceptions, c.remonter);
        EXPECT_EQ(d.Options().ParametresPlanningPerdus, c.perdus);
        EXPECT_EQ(d.Options().AlerteLimite, 100);
    }
}
