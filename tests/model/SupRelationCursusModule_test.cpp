// The curriculum-module relation: its layout, requests, local path and
// record rules.
#include "BaseCursus.h"

#include "dataclient/NetBase.h"
#include "dataclient/NetXi.h"
#include "datastore/Verification.h"
#include "model/tables/SupRelationCursusModule.h"

#include "../dataclient/Support.h"

#include <gtest/gtest.h>

namespace {

// The members are record numbers. The identifiers 52 and 104 are used in both tables, so an
// identifier looked up in the wrong table would find a record, but the wrong one.
class RelationCursusModuleTest : public BaseCursus {
protected:
    void SetUp() override
    {
        BaseCursus::SetUp();
        cap = Recu(TableCursus(), 52, "CAP Cuisine", "CAPCUI");
        bac = Recu(TableCursus(), 104, "Bac Pro Cuisine", "BPCUI");
        hygiene = Recu(TableModule(), 52, "Hygiene", "HYG");
        gestion = Recu(TableModule(), 104, "Gestion", "GES");
    }
    uint32_t cap = 0, bac = 0, hygiene = 0, gestion = 0;
};

// Gives the checks a typed view of the untyped record pointer they receive; the pointer must be to
// a record of this table.
const TypeRelationCursusModule& RelRelationCursusModule(const void* p)
{
    return *static_cast<const TypeRelationCursusModule*>(p);
}

} // namespace

TEST_F(RelationCursusModuleTest, NetworkLayoutAndMissingReferences)
{
    // The record is just two identifiers, curriculum first. Read in the other order, 104 and 52
    // would give the other curriculum and the other module.
    VerifierDispositions(TableRelationCursusModule(),
                         {{Version(6, 0, 7), 8, Entier32(104) + Entier32(52), [&](const void* p) {
                               EXPECT_EQ(RelRelationCursusModule(p).Cursus, bac);
                               EXPECT_EQ(RelRelationCursusModule(p).Module, hygiene);
                           }}});
    // A relation naming a curriculum or a module the base does not hold is
    // not applied.
    const struct {
        // 156 is in neither table, so each of the first two cases breaks one reference only, and
        // 0/0 breaks both.
        int32_t cursus, module;
    } cas[] = {{156, 52}, {52, 156}, {0, 0}};
    for (const auto& c : cas) {
        SCOPED_TRACE(std::to_string(c.cursus) + "/" + std::to_string(c.module));
        TableRelationCursusModule().CreerTable();
        std::string erreur;
        EXPECT_FALSE(
            TableRelationCursusModule().LireImage(std::vector<uint8_t>(8, 0xFF) + Entier32(c.cursus) + Entier32(c.module), erreur));
        EXPECT_EQ(TableRelationCursusModule().Nombre(), 0u);
        // A refused relation must not create the curriculum it names.
        EXPECT_EQ(TableCursus().Nombre(), 2u);
    }
}

// A pushed relation naming a curriculum or a module the base does not hold
// is not applied; the error says which.
TEST_F(RelationCursusModuleTest, APushedRelationToAMissingRecordSaysWhich)
{
    // The table is declared in a network base for one version and fetched back by its number,
    // which gives the object that handles pushed changes.
    TNetBase base;
    TableRelationCursusModule().DeclarerDans(base, Version(6, 0, 7));
    auto* reseau = dynamic_cast<TNetXi*>(base.TableParNumero(TableRelationCursusModule().NumeroTable()));
    ASSERT_NE(reseau, nullptr);
    TableRelationCursusModule().CreerTable();
    const struct {
        int32_t cursus, module;
        // The literals are split after the escape because a hexadecimal escape takes every hex
        // digit that follows, and the d and e of the next word are such digits.
        const char* arbre;
    } cas[] = {
        {156, 52, "Export TNetRelationCursusModule[Impossible d'acc\xE9" "der au cursus]"},
        {52, 156, "Export TNetRelationCursusModule[Impossible d'acc\xE9" "der au module]"},
        {0, 0,
         "Export TNetRelationCursusModule[Impossible d'acc\xE9" "der au cursus|Impossible d'acc\xE9" "der au module]"},
        {104, 52, ""},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.arbre);
        TypeEnregistrementModif m;
        m.Genre = 0;
        m.NumeroTable = reseau->NumeroTable();
        // The cases all push the same identifier. The first three are refused, so the last one can
        // still insert it.
        m.Identifiant = 8;
        const auto donnees = Entier32(c.cursus) + Entier32(c.module);
        std::copy(donnees.begin(), donnees.end(), m.Donnees);
        TErreurPossedee e = reseau->TraiterModification(m);
        // An empty expected tree stands for success, written nil. Otherwise the table's own error
        // is wrapped in one more level.
        EXPECT_EQ(nbtest::Arbre(e.Erreur()),
                  *c.arbre ? "Modification des donn\xE9" "es[" + std::string(c.arbre) + "]" : std::string("nil"));
    }
    EXPECT_EQ(TableRelationCursusModule().Nombre(), 1u);
    ASSERT_TRUE(SelectionnerRelationCursusModule(8));
    EXPECT_EQ(RelationCursusModuleCourant().Cursus, bac);
}

TEST_F(RelationCursusModuleTest, CommonUnitChecks)
{
    // Describes this table's operations for the shared checks: how to create, the request
    // expected, and how the record arrives. Both identifiers are 104, the curriculum's and the
    // module's, each in its own table.
    TCasUnite c;
    c.Creer = [&] { return CreerRelationCursusModule(bac, gestion); };
    c.CodeCreation = CM_CREER_RELATIONCURSUSMODULE;
    c.Requete = Entier32(104) + Entier32(104);
    c.Identifiant = 16;
    c.Recevoir = [&](int32_t id) { Relation(id, bac, gestion); };
    c.Defauts = CreerRelationsCursusModuleParDefaut;
    c.CodeDefauts = CM_CREER_RELATIONCURSUSMODULE_PAR_DEFAUT;
    VerifierUnite(TableRelationCursusModule(), c);
}

TEST_F(RelationCursusModuleTest, CreationNeedsLiveRecordsAndTheRight)
{
    TServicesFactices s;
    // 7 is the number of no curriculum, and 0 in the next line of no module. Neither attempt may
    // reach the server.
    EXPECT_FALSE(CreerRelationCursusModule(7, hygiene)) << "no such curriculum";
    EXPECT_FALSE(CreerRelationCursusModule(cap, 0));
    EXPECT_TRUE(s.Requetes.empty());
    utilisateurs.CodeUtilisateurConnecte.clear();
    EXPECT_FALSE(CreerRelationCursusModule(cap, hygiene));
    // Three creations were tried but two codes pushed: the two with a missing record got as far as
    // the push, the one without the right did not.
    EXPECT_TRUE(s.CodesEmpiles.size() == 2u) << "the rights are checked before the push";
    EXPECT_TRUE(s.Requetes.empty());

    // Locally the session is signalled even when the insertion fails; the
    // positions of curricula and modules are kept.
    utilisateurs.CodeUtilisateurConnecte = CODE_SUPERVISEUR;
    TServicesFactices x(true);
    ASSERT_TRUE(TableCursus().AllerA(bac));
    ASSERT_TRUE(TableModule().AllerA(gestion));
    EXPECT_TRUE(CreerRelationCursusModule(cap, hygiene));
    EXPECT_TRUE(CreerRelationCursusModule(cap, gestion)) << "the same subject with another module";
    EXPECT_FALSE(CreerRelationCursusModule(cap, hygiene)) << "the pair is unique";
    // The session count follows the three attempts, while the marks below follow the two
    // insertions that succeeded.
    EXPECT_EQ(x.Session, 3);
    EXPECT_EQ(x.Marques.size(), 2u);
    EXPECT_EQ(TableCursus().NumeroCourant(), bac);
    EXPECT_EQ(TableModule().NumeroCourant(), gestion);
    EXPECT_EQ(TableRelationCursusModule().Nombre(), 2u);
}

TEST_F(RelationCursusModuleTest, DeletionsAndWalks)
{
    // The first curriculum has two relations and the first module has two, with one in common, so
    // each walk must pick a different pair.
    const uint32_t r1 = Relation(8, cap, hygiene);
    const uint32_t r2 = Relation(16, cap, gestion);
    const uint32_t r3 = Relation(24, bac, hygiene);
    std::vector<uint32_t> vus;
    auto noter = [&] {
        vus.push_back(TableRelationCursusModule().NumeroCourant());
        return false;
    };
    ASSERT_TRUE(TableCursus().AllerA(cap));
    EXPECT_FALSE(ParcourirRelationsCursusModuleDuCursusCourant(noter));
    EXPECT_EQ(vus, (std::vector<uint32_t>{r1, r2}));
    vus.clear();
    ASSERT_TRUE(TableModule().AllerA(hygiene));
    EXPECT_FALSE(ParcourirRelationsCursusModuleDuModuleCourant(noter));
    EXPECT_EQ(vus, (std::vector<uint32_t>{r1, r3}));
    vus.clear();
    EXPECT_FALSE(ParcourirRelationsCursusModuleDuCursus(bac, noter));
    EXPECT_EQ(vus, std::vector<uint32_t>{r3});
    // Walking another curriculum by its number does not move the current one.
    EXPECT_EQ(TableCursus().NumeroCourant(), cap);

    // Client mode: the relation's identifier; the result is whether the
    // relation is gone once the server answered.
    {
        TServicesFactices s;
        ASSERT_TRUE(TableRelationCursusModule().AllerA(r3));
        // A refused request whose action does nothing: the relation stays in the table, so the
        // deletion answers false.
        s.Reponses.push_back({false, {}, {}});
        EXPECT_FALSE(SupprimerRelationCursusModule());
        VerifierRequete(s, CM_SUPPRIMER_RELATIONCURSUSMODULE, 24, {});
        ASSERT_TRUE(TableRelationCursusModule().AllerA(r3));
        // The action plays the server's deletion order. It saves the table's position and puts it
        // back around the deletion, so the caller's own position is not what the action changes.
        s.Reponses.push_back({true, {}, [&] {
                                  TTableModele& t = TableRelationCursusModule();
                                  t.Empiler();
                                  ASSERT_TRUE(t.AllerA(r3));
                                  ASSERT_TRUE(XiSupprimer(t.Handle()));
                                  t.Depiler();
                              }});
        EXPECT_TRUE(SupprimerRelationCursusModule());

        SupprimerRelationsCursusModuleDeCursus(cap);
        // The curriculum travels in the body, so the request's identifier is 0.
        VerifierRequete(s, CM_SUPPRIMER_RELATIONCURSUSMODULE_DE_CURSUS, 0, Entier32(52));
        EXPECT_EQ(TableRelationCursusModule().Nombre(), 2u) << "the server's orders do it";
    }
    TServicesFactices s(true);
    SupprimerRelationsCursusModuleDeCursus(cap);
    EXPECT_EQ(TableRelationCursusModule().Nombre(), 0u);
    // One mark per deleted relation, each with kind 2, the deletion.
    EXPECT_EQ(s.Marques, (std::vector<std::pair<uint8_t, int32_t>>{{2, SlotRelationCursusModule}, {2, SlotRelationCursusModule}}));
}

TEST_F(RelationCursusModuleTest, RecordRulesReportAndDeleteBrokenRelations)
{
    TServicesFactices s(true);
    TNetBase base;
    TableRelationCursusModule().DeclarerDans(base, Version(6, 0, 7));
    auto* reseau = dynamic_cast<TNetXi*>(base.TableParNumero(TableRelationCursusModule().NumeroTable()));
    ASSERT_NE(reseau, nullptr);
    TableRelationCursusModule().CreerTable();
    Relation(8, cap, hygiene);
    // These numbers refer to no record. The helper stores them as they are, which gives the
    // verification something to find.
    Relation(16, 9, gestion);  // no such curriculum
    Relation(24, bac, 11);     // no such module
    Relation(32, 12, 13);      // neither

    // Both rules broken: the second rule's tree joins the first's.
    TOptionsVerification sans(OV_Globale, {OV_AvecTrace}, false);
    // Without the correction option the run only reports. Relation 8 is sound and does not appear;
    // relation 32 breaks both rules, so its module error stands inside the tree of its curriculum
    // error.
    auto e = reseau->Verifier(&sans);
    EXPECT_EQ("Erreur Verification Articles : .RCM["
              "TVerificateurCursusRelationCursusModule[Impossible d'acc\xE8" "der au cursus = 9]|"
              "TVerificateurModuleRelationCursusModule[Impossible d'acc\xE8" "der au module = 11]|"
              "TVerificateurCursusRelationCursusModule[Impossible d'acc\xE8" "der au cursus = 12|"
              "TVerificateurModuleRelationCursusModule[Impossible d'acc\xE8" "der au module = 13]]]",
              nbtest::Arbre(e.Erreur()));
    EXPECT_EQ(TableRelationCursusModule().Nombre(), 4u) << "nothing corrected";

    TOptionsVerification avec(OV_Globale, {OV_AvecCorrection}, false);
    static_cast<void>(reseau->Verifier(&avec));
    // Only the sound relation is left.
    EXPECT_EQ(TableRelationCursusModule().Nombre(), 1u);
    ASSERT_TRUE(SelectionnerRelationCursusModule(8));
    // Three codes for three deletions: relation 32 breaks two rules but is deleted once.
    EXPECT_EQ(s.CodesEmpiles, std::vector<uint32_t>(3, CM_SUPPRIMER_RELATIONCURSUSMODULE));
    // A second correcting run finds nothing more to delete, so the correction is complete after
    // one pass.
    static_cast<void>(reseau->Verifier(&avec));
    EXPECT_EQ(TableRelationCursusModule().Nombre(), 1u);
}
