/*
 * Checks the headings that subdivide families: how they are read from each network version,
 * created, protected, renamed and deleted. Families are put in place first, since a heading cannot
 * be read or created without a live one. Requests and network records name a family by its
 * identifier, while the functions called here take its record number. Each scenario runs outside
 * exclusive mode to see the requests, inside it to see the table change, or both.
 */
#include "model/tables/SupSousFamille.h"

#include "FamillesTest.h"

#include <gtest/gtest.h>

namespace {

// Adds the heading's own helpers to the shared family fixture.
class SousFamilleTest : public FamillesTest {
protected:
    static const TypeSousFamille& Lue(const void* p) { return *static_cast<const TypeSousFamille*>(p); }
    // A network record takes 20 bytes: the family identifier on 4, the name on 14 with its length
    // byte, and 2 zero bytes.
    static std::vector<uint8_t> Reseau(int32_t famille, const char* nom)
    {
        return Entier32(famille) + ChaineCourte(nom, 13) + Octets({0, 0});
    }
    static std::vector<uint32_t> Valeurs(const TypeEnsembleTrie& e)
    {
        std::vector<uint32_t> v;
        // The sorted set is indexed from 1 to Nombre, not from 0.
        for (int32_t i = 1; i <= e.Nombre; ++i)
            v.push_back(e[i]);
        return v;
    }
};

} // namespace

TEST_F(SousFamilleTest, HeadingsOfACccaFamilyRenamedByVersion)
{
    Famille(15, GenreFamilleMatiere, "CCCA"); // 1
    Famille(30, GenreFamilleMatiere, "Autre"); // 2
    // Two old versions rename headings, and only in the "CCCA" family. At 2.0.80 "Oui" and "NON"
    // become T1 and T2; at 2.0.88 three other names become T1 to T3. Neither list applies to the
    // other version, and from the 2.0.95 case on the name is kept as sent.
    struct Cas {
        TypeVersion version;
        int32_t famille;
        const char* nom;
        const char* lu;
    } cas[] = {
        {Version(2, 0, 80), 15, "Oui", "T1"},
        {Version(2, 0, 80), 15, "NON", "T2"},
        {Version(2, 0, 80), 15, "FAF (A1)", "FAF (A1)"},
        {Version(2, 0, 80), 30, "Oui", "Oui"},
        {Version(2, 0, 88), 15, "FAF (A1)", "T1"},
        {Version(2, 0, 88), 15, "Activ. 2 (A2)", "T2"},
        {Version(2, 0, 88), 15, "AUTRE (a3)", "T3"},
        {Version(2, 0, 88), 15, "oui", "oui"},
        {Version(2, 0, 88), 30, "faf (a1)", "faf (a1)"},
        {Version(2, 0, 95), 15, "FAF (A1)", "FAF (A1)"},
        {Version(6, 0, 7), 30, "Langues", "Langues"},
    };
    std::vector<TCasDisposition> d;
    for (const Cas& c : cas)
        d.push_back({c.version, TailleReseauSousFamille, Reseau(c.famille, c.nom), [c](const void* p) {
                         EXPECT_EQ(Lue(p).Nom.Texte(), c.lu) << c.nom;
                         // Identifiers 15 and 30 are turned into record numbers 1 and 2 on
                         // reading.
                         EXPECT_EQ(Lue(p).Famille, c.famille == 15 ? 1u : 2u);
                     }});
    VerifierDispositions(TableSousFamille(), d);

    // The orphan is refused under an old version as well as a recent one, so the renaming step
    // cannot let it through.
    for (const auto& version : {Version(2, 0, 80), Version(6, 0, 7)}) {
        TableSousFamille().Declarer(version, 9);
        CreerTableSousFamille();
        std::string erreur;
        EXPECT_FALSE(TableSousFamille().LireImage(
            std::vector<uint8_t>(20, 0xFF) + Reseau(45, "Orpheline"), erreur))
            << "a family that no family holds";
        EXPECT_EQ(TableSousFamille().Nombre(), 0u);
    }
}

TEST_F(SousFamilleTest, CommonUnitChecks)
{
    ParametresBase().ActivationCFA = 1;
    // This family takes the built-in headings, so it has to exist before c.Defauts runs.
    Famille(15, GenreFamilleMatiere, LibelleFamilleCFA);
    TCasUnite c;
    c.Creer = [] { return CreerSousFamille("Premiere annee A", 1); };
    c.CodeCreation = CM_CREER_SOUS_FAMILLE;
    // The name is cut to its 13 characters, and family record 1 goes out as identifier 15.
    c.Requete = Reseau(15, "Premiere anne");
    c.Identifiant = 60;
    c.Recevoir = [](int32_t id) { SousFamille(id, 1, "Premiere anne"); };
    c.Defauts = [] { CreerSousFamillesParDefaut(); };
    c.CodeDefauts = CM_CREER_SOUS_FAMILLES_PAR_DEFAUT;
    VerifierUnite(TableSousFamille(), c);
}

TEST_F(SousFamilleTest, CreationNeedsALiveFamilyAndANewNameInIt)
{
    const uint32_t f1 = Famille(15, GenreFamilleMatiere, "Options");
    const uint32_t f2 = Famille(30, GenreFamilleSalle, "Labos");
    {
        TServicesFactices s;
        // No family has record number 7, so the creation fails before any request is made.
        EXPECT_FALSE(CreerSousFamille("Langues", 7));
        EXPECT_TRUE(s.Requetes.empty());
    }
    TServicesFactices s(true);
    // A name must be new within its own family, whatever its case; the same name in another family
    // is accepted.
    struct Cas {
        const char* nom;
        uint32_t famille;
        bool cree;
    } cas[] = {{"Langues", f1, true}, {"LANGUES", f1, false}, {"Langues", f2, true}, {"Arts", f1, true}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(CreerSousFamille(c.nom, c.famille), c.cree);
        // This holds for the refused "LANGUES" too, so callers cannot count on the current family
        // staying put after a failure.
        EXPECT_EQ(TableFamille().NumeroCourant(), c.famille) << "the family is made current";
    }
    EXPECT_EQ(NombreSousFamilles(f1), 2);
    EXPECT_EQ(NombreSousFamilles(f2), 1);
    EXPECT_EQ(NombreSousFamilles(9), 0);
    // The refused creation took no record, so Arts is record 3. Ranks start at 1 and follow the
    // order of names inside one family: Arts 1, Langues 2. A record that is not live has rank 0.
    EXPECT_EQ(RangSousFamille(3), 1) << "Arts comes first in its family";
    EXPECT_EQ(RangSousFamille(4), 0) << "not a live heading";
    EXPECT_EQ(RangSousFamille(1), 2);
    EXPECT_EQ(RangSousFamille(2), 1);
}

TEST_F(SousFamilleTest, BuiltInHeadingsOfTheApprenticeshipFamily)
{
    ParametresBase().ActivationCFA = 1;
    Famille(15, GenreFamilleMatiere, LibelleFamilleCFA);
    const uint32_t autre = Famille(30, GenreFamilleMatiere, "Autre");
    {
        // This block ends exclusive mode before the cases below, which need requests to be sent.
        TServicesFactices s(true);
        CreerSousFamillesParDefaut();
        const char* noms[] = {"T1", "T2", "T3", "A1", "A2"};
        ASSERT_EQ(TableSousFamille().Nombre(), 5u);
        for (uint32_t n = 1; n <= 5; ++n) {
            EXPECT_EQ(NomSousFamille(n), noms[n - 1]);
            // Made here without identifier: one as the base's writing gives
            // them, so that the requests below can name them.
            ASSERT_TRUE(TableSousFamille().AllerA(n));
            ASSERT_TRUE(TableSousFamille().DonnerIdentifiantLocal(100));
        }
    }
    // The family test does not look at the kind: a teacher family "CFA" is
    // one too, and "t2" is not a built-in name.
    SousFamille(80, Famille(45, GenreFamilleProfesseur, LibelleFamilleCFA), "t2"); // 6
    SousFamille(90, autre, "T2");                                                   // 7
    // Protection needs three things together: the setting turned on, the family with the
    // apprenticeship label, and the exact built-in name. Record 6 fails on the case of "t2",
    // record 7 on its family, and the last row on the setting.
    struct Cas {
        uint8_t gestion;
        uint32_t numero;
        bool protegee;
    } cas[] = {{1, 2, true}, {1, 6, false}, {1, 7, false}, {0, 2, false}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(std::to_string(c.numero) + (c.gestion ? " managed" : ""));
        ParametresBase().ActivationCFA = c.gestion;
        TServicesFactices s;
        ASSERT_TRUE(TableSousFamille().AllerA(c.numero));
        EXPECT_EQ(EstSousFamilleCFA(), c.protegee);
        // Outside exclusive mode the heading stays in the table after the request, so it is still
        // current for the renaming below, and record 2 can be used again by the last case.
        EXPECT_EQ(SupprimerSousFamille(), !c.protegee);
        EXPECT_EQ(s.Requetes.size(), c.protegee ? 0u : 1u);
        EXPECT_EQ(s.CodesEmpiles.size(), c.protegee ? 0u : 1u);
        EXPECT_TRUE(ModifierNomSousFamille("Autre nom")) << "renaming is not refused here";
        VerifierRequete(s, CM_MODIFIER_NOM_SOUS_FAMILLE, IdentifiantSousFamille(c.numero),
                        ChaineCourte("Autre nom", 13));
    }
}

TEST_F(SousFamilleTest, DeletionTakesItsRelationsAndReturnsItsOutcome)
{
    const uint32_t f = Famille(15, GenreFamilleMatiere, "Options");
    const uint32_t langues = SousFamille(20, f, "Langues");
    const uint32_t arts = SousFamille(40, f, "Arts");
    const uint32_t m1 = Element(*matieres_, 228), m2 = Element(*matieres_, 456), m3 = Element(*matieres_, 684);
    Relation(12, m1, langues);
    Relation(24, m2, langues);
    Relation(36, m3, arts);
    {
        TServicesFactices s;
        // The queued refusal serves the first deletion only. The second is accepted, yet both
        // headings remain until the server's order arrives.
        s.Reponses.push_back({false, {}, {}});
        ASSERT_TRUE(TableSousFamille().AllerA(langues));
        EXPECT_FALSE(SupprimerSousFamille()) << "the server's refusal";
        VerifierRequete(s, CM_SUPPRIMER_SOUS_FAMILLE, 20, {});
        EXPECT_TRUE(SupprimerSousFamille());
        EXPECT_EQ(TableSousFamille().Nombre(), 2u);
    }
    TServicesFactices s(true);
    ASSERT_TRUE(TableSousFamille().AllerA(langues));
    // Deleting the heading locally also removes the two relations that point to it and leaves the
    // one to Arts. The heading's code is pushed before those of its relations.
    EXPECT_TRUE(SupprimerSousFamille());
    EXPECT_EQ(TableSousFamille().Nombre(), 1u);
    EXPECT_EQ(Relations(), (std::vector<std::pair<uint32_t, uint32_t>>{{m3, arts}}));
    EXPECT_EQ(s.CodesEmpiles, (std::vector<uint32_t>{CM_SUPPRIMER_SOUS_FAMILLE, CM_SUPPRIMER_RELATION_FAMILLE,
                                                     CM_SUPPRIMER_RELATION_FAMILLE}));
    // The record is already gone, so deletion by number reports failure.
    EXPECT_FALSE(SupprimerSousFamilleNumero(langues));
    EXPECT_TRUE(SupprimerSousFamilleNumero(arts));
    EXPECT_TRUE(Relations().empty());
}

TEST_F(SousFamilleTest, SetDeletionTakesEachOnceAndKeepsTheBuiltInHeadings)
{
    ParametresBase().ActivationCFA = 1;
    const uint32_t cfa = Famille(15, GenreFamilleMatiere, LibelleFamilleCFA);
    SousFamille(20, cfa, "T1");       // 1
    SousFamille(40, cfa, "Stage");    // 2
    SousFamille(60, cfa, "Alternance"); // 3
    TServicesFactices s(true);
    TypeEnsembleTrie e{};
    EnsembleInitialiser(e);
    // The numbers are appended unsorted, with 3 twice, a record that does not exist and the
    // protected T1.
    for (uint32_t n : {3u, 1u, 999u, 2u, 3u})
        EnsembleAjouterEnFin(n, e);
    SupprimerSousFamilles(e);
    // The set comes back holding what was not deleted: 1, which is protected, and 999, which is no
    // record. The repeated 3 is deleted once and does not remain.
    EXPECT_EQ(Valeurs(e), (std::vector<uint32_t>{1, 999}));
    EXPECT_EQ(TableSousFamille().Nombre(), 1u);
    EXPECT_EQ(NomSousFamille(1), "T1");
    // One code for the whole group is pushed ahead of anything else.
    EXPECT_EQ(s.CodesEmpiles.front(), CM_SUPPRIMER_TABLEAU_SOUS_FAMILLES);
    EnsembleVider(e);
}
