// Curricula and modules: one record, two tables.
#include "BaseCursus.h"

#include "model/tables/SupCursus.h"
#include "model/tables/SupModule.h"

#include <gtest/gtest.h>

namespace {

using CursusTest = BaseCursus;

// The cast is unchecked, so the pointer must be to a record of one of these two tables, which
// share this type. The reference reads the record in place, and what it shows follows the table's
// current work area.
const TypeLibelleCode& Rec(const void* p)
{
    return *static_cast<const TypeLibelleCode*>(p);
}

// Builds the full network form of a record. Each short string takes its limit plus one byte,
// whatever the text's length: 31 for the label and 21 for the code, 52 in all.
std::vector<uint8_t> Reseau(const std::string& libelle, const std::string& code)
{
    return ChaineCourte(libelle, 30) + ChaineCourte(code, 20);
}

// The operations of a table of the two, by name.
struct Operations {
    // The name goes into SCOPED_TRACE, so a failure inside a loop over both tables says which one
    // was under test.
    const char* nom;
    TTableModele& (*table)();
    bool (*creer)(const std::string&, const std::string&);
    bool (*modifierLibelle)(const std::string&);
    bool (*modifierCode)(const std::string&);
    bool (*supprimer)();
    void (*defauts)();
    // Message codes that go with the functions above. They are filled by position, so their order
    // here must match the rows of lesDeux.
    uint32_t codeCreation, codeLibelle, codeCode, codeSuppression, codeDefauts;
};

const Operations lesDeux[] = {
    {".CUR", TableCursus, CreerCursus, ModifierLibelleCursus, ModifierCodeCursus, SupprimerCursus,
     CreerCursusParDefaut, CM_CREER_CURSUS, CM_MODIFIER_LIBELLE_CURSUS, CM_MODIFIER_CODE_CURSUS, CM_SUPPRIMER_CURSUS,
     CM_CREER_CURSUS_PAR_DEFAUT},
    {".MDL", TableModule, CreerModule, ModifierLibelleModule, ModifierCodeModule, SupprimerModule,
     CreerModulesParDefaut, CM_CREER_MODULEAVECCODE, CM_MODIFIER_LIBELLE_MODULE, CM_MODIFIER_CODE_MODULE,
     CM_SUPPRIMER_MODULE, CM_CREER_MODULE_PAR_DEFAUT},
};

} // namespace

TEST_F(CursusTest, NetworkLayoutsByVersion)
{
    // Returns a checker for one decoded record. The inner lambda copies only the two pointers,
    // which is sound because the callers pass string literals, and these last for the whole
    // program.
    auto attendu = [](const char* libelle, const char* code) {
        return [=](const void* p) {
            EXPECT_EQ(Rec(p).Libelle.Texte(), libelle);
            EXPECT_EQ(Rec(p).Code.Texte(), code);
            EXPECT_EQ(Rec(p).Present, 1) << "set by any layout";
        };
    };
    // The curriculum's code appears between 4.0.98 and 4.0.99. The older layout stops after the 31
    // label bytes, and the code must then read as empty.
    VerifierDispositions(TableCursus(),
                         {
                             {Version(4, 0, 98), 31, ChaineCourte("BTS Commerce international", 30),
                              attendu("BTS Commerce international", "")},
                             {Version(4, 0, 99), 52, Reseau("Bac Pro Cuisine", "BPCUI"),
                              attendu("Bac Pro Cuisine", "BPCUI")},
                         });
    // Modules have no label-only layout: 2.0.0 already uses 52 bytes, with an empty code still
    // taking its 21.
    VerifierDispositions(TableModule(), {
                                            {Version(4, 0, 99), 52, Reseau("Hygiene alimentaire", "M-HYG"),
                                             attendu("Hygiene alimentaire", "M-HYG")},
                                            {Version(2, 0, 0), 52, Reseau("Gestion", ""), attendu("Gestion", "")},
                                        });
}

TEST_F(CursusTest, AnOldBaseWritesOnlyItsLabel)
{
    TableCursus().Declarer(Version(4, 0, 0), SlotCursus);
    // The first 31-byte slot is filler. The record reached by AllerA(1) below comes from the
    // second slot, the one holding the label.
    const auto image = std::vector<uint8_t>(31, 0xFF) + ChaineCourte("CAP Boulanger", 30);
    std::string erreur;
    ASSERT_TRUE(TableCursus().LireImage(image, erreur)) << erreur;
    TTableModele& t = TableCursus();
    const TDispositionReseau& d = t.Disposition();
    ASSERT_TRUE(t.AllerA(1));
    // The buffer is longer than the layout and prefilled, so that a write past byte 31 would show
    // in the last 9 bytes.
    std::vector<uint8_t> reseau(40, 0xEE);
    ASSERT_TRUE(t.VersReseau(d, t.Travail(), reseau.data(), 31, 1));
    EXPECT_EQ(std::vector<uint8_t>(reseau.begin(), reseau.begin() + 31), ChaineCourte("CAP Boulanger", 30));
    EXPECT_EQ(std::vector<uint8_t>(reseau.begin() + 31, reseau.end()), std::vector<uint8_t>(9, 0xEE))
        << "nothing beyond the layout's 31 bytes";
}

TEST_F(CursusTest, CommonUnitChecks)
{
    for (const Operations& o : lesDeux) {
        SCOPED_TRACE(o.nom);
        TCasUnite c;
        // Both texts are too long on purpose: 35 characters for a limit of 30, and 23 for a limit
        // of 20. The expected request holds them cut to "Baccalaureat professionnel Com" and
        // "BAC-PRO-COMMERCE-202".
        c.Creer = [&o] { return o.creer("Baccalaureat professionnel Commerce", "BAC-PRO-COMMERCE-2026-A"); };
        c.CodeCreation = o.codeCreation;
        c.Requete = Reseau("Baccalaureat professionnel Com", "BAC-PRO-COMMERCE-202");
        ASSERT_EQ(c.Requete.size(), 52u);
        c.Identifiant = 104;
        c.Recevoir = [&o](int32_t id) { Recu(o.table(), id, "Baccalaureat professionnel Com", "BAC-PRO-COMMERCE-202"); };
        c.Defauts = o.defauts;
        c.CodeDefauts = o.codeDefauts;
        VerifierUnite(o.table(), c);
    }
}

TEST_F(CursusTest, LabelAndCodeChanges)
{
    for (const Operations& o : lesDeux) {
        SCOPED_TRACE(o.nom);
        TTableModele& t = o.table();
        t.CreerTable();
        Recu(t, 52, "Seconde", "2NDE");
        Recu(t, 104, "Premiere", "1ERE");
        {
            // With these services a change goes out as a request and the record stays as it is.
            // The block ends this object's life before the exclusive one is built below.
            TServicesFactices s;
            ASSERT_TRUE(t.AllerA(2));
            EXPECT_TRUE(o.modifierLibelle("Premiere generale et technologique"));
            // A label change sends the label alone, cut to 30 characters, with the record's
            // identifier 104 and not its number 2 as the parameter.
            VerifierRequete(s, o.codeLibelle, 104, ChaineCourte("Premiere generale et technolog", 30));
            EXPECT_TRUE(o.modifierCode("CODE-DE-PLUS-DE-VINGT-CARACTERES"));
            VerifierRequete(s, o.codeCode, 104, ChaineCourte("CODE-DE-PLUS-DE-VING", 20));
            EXPECT_EQ(t.NomCourant(), "Premiere") << "the server's order changes the record";
        }
        // In exclusive mode the same calls change the record at once and send no request, hence
        // the empty list checked at the end.
        TServicesFactices s(true);
        ASSERT_TRUE(t.AllerA(2));
        EXPECT_TRUE(o.modifierCode("1G"));
        EXPECT_EQ(Rec(t.Travail()).Code.Texte(), "1G");
        // Uniqueness bears on the label and code together. Record 2 becomes (seconde, 1G), which
        // may stand beside (Seconde, 2NDE); giving it the code 2nde as well would make the pairs
        // equal.
        EXPECT_TRUE(o.modifierLibelle("seconde")) << "the code differs";
        EXPECT_FALSE(o.modifierCode("2nde")) << "the pair (Seconde, 2NDE) is held, without regard to case";
        // Moves back to record 2 so that the reads below do not depend on where the refused change
        // left the table.
        ASSERT_TRUE(t.AllerA(2));
        EXPECT_EQ(Rec(t.Travail()).Code.Texte(), "1G") << "the record is left as it was";
        EXPECT_EQ(Rec(t.Travail()).Libelle.Texte(), "seconde");
        EXPECT_TRUE(s.Requetes.empty());
    }
}

TEST_F(CursusTest, ChangesWithoutTheRightsAreRefusedBeforeAnythingIsPushed)
{
    for (const Operations& o : lesDeux) {
        SCOPED_TRACE(o.nom);
        TTableModele& t = o.table();
        Recu(t, 52, "Seconde", "2NDE");
        for (bool exclusif : {false, true}) {
            // Without a connected user, all four operations must fail in both modes. The empty
            // CodesEmpiles shows that the refusal comes before an operation is opened, not after
            // one is undone.
            utilisateurs.CodeUtilisateurConnecte.clear();
            TServicesFactices s(exclusif);
            ASSERT_TRUE(t.AllerA(1));
            EXPECT_FALSE(o.creer("Terminale", "TLE"));
            EXPECT_FALSE(o.modifierLibelle("Terminale"));
            EXPECT_FALSE(o.modifierCode("TLE"));
            EXPECT_FALSE(o.supprimer());
            EXPECT_TRUE(s.CodesEmpiles.empty());
            EXPECT_TRUE(s.Requetes.empty());
            EXPECT_EQ(t.Nombre(), 1u);
            EXPECT_EQ(t.NomDe(1), "Seconde");
            // Restored on each pass, so that the next table's record is received with the
            // supervisor connected.
            utilisateurs.CodeUtilisateurConnecte = CODE_SUPERVISEUR;
        }
    }
}

TEST_F(CursusTest, AModuleInACurriculumCannotBeDeleted)
{
    const uint32_t cap = Recu(TableCursus(), 52, "CAP Cuisine", "CAPCUI");
    const uint32_t hygiene = Recu(TableModule(), 52, "Hygiene", "HYG");
    const uint32_t relation = Relation(8, cap, hygiene);
    for (bool exclusif : {false, true}) {
        TServicesFactices s(exclusif);
        ASSERT_TRUE(TableModule().AllerA(hygiene));
        // Takes no argument: it answers for the module the table stands on, so AllerA must come
        // first.
        EXPECT_TRUE(ModuleEnRelation());
        EXPECT_FALSE(SupprimerModule());
        // The result tells whether the number was that of a live record, not whether it was
        // deleted. Callers must check the record itself to know that.
        EXPECT_TRUE(SupprimerModuleNumero(hygiene)) << "a live module, refused";
        EXPECT_TRUE(s.CodesEmpiles.empty());
        EXPECT_TRUE(s.Requetes.empty());
        EXPECT_TRUE(Vivant(TableModule(), hygiene));
    }

    // Out of the curriculum, it goes; the result is the request's.
    ASSERT_TRUE(TableRelationCursusModule().AllerA(relation));
    // The relation is removed directly in its table before the new services exist, so the requests
    // counted below come from the module deletions alone.
    ASSERT_TRUE(XiSupprimer(TableRelationCursusModule().Handle()));
    ASSERT_TRUE(TableModule().AllerA(hygiene));
    EXPECT_FALSE(ModuleEnRelation());
    TServicesFactices s;
    // One refusal is queued. The first deletion uses it and returns false; the second finds no
    // queued reply and succeeds. Both were sent, which gives two requests.
    s.Reponses.push_back({false, {}, {}});
    EXPECT_FALSE(SupprimerModule()) << "the server refused";
    VerifierRequete(s, CM_SUPPRIMER_MODULE, 52, {});
    EXPECT_TRUE(SupprimerModule());
    EXPECT_EQ(s.Requetes.size(), 2u);
    // The operation stack must be empty again after the refused deletion as well as the accepted
    // one.
    EXPECT_TRUE(s.Pile.empty());
}

TEST_F(CursusTest, LocalDeletionsAndTheirCascades)
{
    TServicesFactices s(true);
    const uint32_t cap = Recu(TableCursus(), 52, "CAP Cuisine", "CAPCUI");
    const uint32_t bac = Recu(TableCursus(), 104, "Bac Pro Cuisine", "BPCUI");
    const uint32_t hygiene = Recu(TableModule(), 52, "Hygiene", "HYG");
    const uint32_t gestion = Recu(TableModule(), 104, "Gestion", "GES");
    // The first curriculum holds both modules and the second holds only Hygiene. Deleting the
    // first therefore frees Gestion but leaves Hygiene in use through r3, which the set deletion
    // below relies on.
    const uint32_t r1 = Relation(8, cap, hygiene);
    const uint32_t r2 = Relation(16, cap, gestion);
    const uint32_t r3 = Relation(24, bac, hygiene);

    ASSERT_TRUE(TableCursus().AllerA(bac));
    EXPECT_TRUE(SupprimerCursusNumero(cap));
    EXPECT_EQ(TableCursus().NumeroCourant(), bac) << "the position is kept";
    EXPECT_FALSE(Vivant(TableCursus(), cap));
    EXPECT_FALSE(Vivant(TableRelationCursusModule(), r1)) << "the curriculum's relations go first";
    EXPECT_FALSE(Vivant(TableRelationCursusModule(), r2));
    EXPECT_TRUE(Vivant(TableRelationCursusModule(), r3));
    EXPECT_FALSE(SupprimerCursusNumero(cap)) << "no longer a live record";
    // Codes appear in the order pushed: the curriculum, its group of relations, one for each of r1
    // and r2, then the family relations. The second call on the same number adds nothing.
    EXPECT_EQ(s.CodesEmpiles, (std::vector<uint32_t>{CM_SUPPRIMER_CURSUS, CM_SUPPRIMER_RELATIONCURSUSMODULE_DE_CURSUS,
                                                      CM_SUPPRIMER_RELATIONCURSUSMODULE,
                                                      CM_SUPPRIMER_RELATIONCURSUSMODULE,
                                                      CM_SUPPRIMER_RELATIONS_FAMILLE_ELEMENT_DU_GENRE}))
        << "and its family relations";
    // Must stop the test here, since back() on an empty vector is undefined.
    ASSERT_FALSE(s.Marques.empty());
    EXPECT_EQ(s.Marques.back(), (std::pair<uint8_t, int32_t>{2, SlotCursus}));

    // The set deletion: one operation per record; a module still in a
    // curriculum stays.
    TypeEnsembleTrie e{};
    EnsembleInitialiser(e);
    EnsembleAjouter(hygiene, e);
    EnsembleAjouter(gestion, e);
    // Number 99 has no record. It must be passed over without an operation or an effect on the
    // others.
    EnsembleAjouter(99, e);
    // Drops the codes of the curriculum's deletion. Those left are Gestion's two, as Hygiene is
    // refused before a push.
    s.CodesEmpiles.clear();
    SupprimerModulesEnsemble(e);
    EnsembleVider(e);
    EXPECT_TRUE(Vivant(TableModule(), hygiene));
    EXPECT_FALSE(Vivant(TableModule(), gestion));
    EXPECT_EQ(s.CodesEmpiles,
              (std::vector<uint32_t>{CM_SUPPRIMER_MODULE, CM_SUPPRIMER_RELATIONS_FAMILLE_ELEMENT_DU_GENRE}));
}

TEST_F(CursusTest, SetDeletionSendsOneRequestPerCurriculum)
{
    TServicesFactices s;
    Recu(TableCursus(), 52, "CAP Cuisine", "CAPCUI");
    Recu(TableCursus(), 104, "Bac Pro Cuisine", "BPCUI");
    TypeEnsembleTrie e{};
    EnsembleInitialiser(e);
    // Added as 2 then 1, yet the requests leave for 52 then 104: the set is walked in ascending
    // order. It holds record numbers, while the requests carry identifiers.
    EnsembleAjouter(2, e);
    EnsembleAjouter(1, e);
    SupprimerCursusEnsemble(e);
    EnsembleVider(e);
    ASSERT_EQ(s.Requetes.size(), 2u);
    EXPECT_EQ(s.Requetes[0].Code, CM_SUPPRIMER_CURSUS);
    EXPECT_EQ(s.Requetes[0].Parametre, 52);
    EXPECT_EQ(s.Requetes[1].Parametre, 104);
    EXPECT_TRUE(s.Requetes[1].Donnees.empty());
}
