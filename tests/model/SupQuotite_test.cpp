// Teacher quotas (".APP") and resource-subject relations (".RRM") on a
// base of the model: a few statuses, teachers, a diploma and subjects
// inserted as the server's records would be.
#include "model/tables/SupQuotite.h"
#include "model/tables/SupRelationRessourceMatiere.h"

#include "HarnaisTable.h"
#include "../dataclient/Support.h"

#include "messaging/BaseUtilisateurs.h"
#include "model/settings/SupJoursOuvres.h"
#include "model/tables/SupMatiere.h"
#include "model/SupNetBase.h"
#include "model/settings/SupParametre.h"
#include "model/tables/SupRessource.h"
#include "model/tables/SupStatut.h"
#include "tests/support/InterfaceEssai.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Identifiers of the records the tests insert.
constexpr int32_t IdPEG = 72, IdCourt = 144;
// Identifiers are kept different from record numbers on purpose: DUPONT is 560 on the network and
// record 1 in the table. Code that mixed up the two would fail the comparisons below.
constexpr int32_t IdDupont = 560, IdMartin = 1120, IdBTS = 1680;
constexpr int32_t IdMaths = 49, IdAnglais = 98, IdHistoire = 147;
// Their record numbers (inserted in this order).
constexpr uint32_t Dupont = 1, Martin = 2, BTS = 3;
// These hold as long as SetUp inserts the resources and the subjects in this order into new
// tables. Changing the order there means changing the numbers here.
constexpr uint32_t Maths = 1, Anglais = 2, Histoire = 3;

// Each test gets its own base, filled in SetUp and dropped in TearDown. The options and last
// identifiers are globals that outlive the base, so both methods reset them; otherwise one test's
// settings would reach the next.
class QuotitesEtMatieres : public nbtest::Environnement {
protected:
    void SetUp() override
    {
        nbtest::Environnement::SetUp();
        ParametresBase().SetEnApplication(false);
        ParametresBase().ActivationCFA = 0;
        DerniersIdentifiants.fill(0);
        base = std::make_unique<TSupNetBase>();
        // The version is chosen before the tables are created. The later tests count on 6.0.7,
        // where a quota takes 212 bytes and a relation 12.
        base->ChangerVersion(Version(6, 0, 7));
        base->CreerTables();
        // PEG, the default status, on weeks 1 to 40; "COURT" on 10 weeks.
        Inserer(SlotStatut, IdPEG, [](uint8_t* r) {
            auto* s = reinterpret_cast<TypeStatut*>(r);
            s->Nom.Affecter("PEG");
            s->Quotite = 80000;
            // This flag marks the status whose weeks 1 to 40 bound the new quotas in the
            // apprenticeship cases.
            s->Defaut = 1;
            s->Semaines = TypeDomaineHebdomadaire::Intervalle(1, 40);
        });
        Inserer(SlotStatut, IdCourt, [](uint8_t* r) {
            auto* s = reinterpret_cast<TypeStatut*>(r);
            s->Nom.Affecter("COURT");
            s->Quotite = 20000;
            // Ten weeks make the divisor easy to recognise: DUPONT's service of 520 gives 520 / 10
            // = 52 a week in apprenticeship.
            s->Semaines = TypeDomaineHebdomadaire::Intervalle(1, 10);
        });
        // DUPONT (status COURT, service 520), MARTIN (no status, 5200), a
        // diploma.
        Inserer(SlotRessource, IdDupont, [](uint8_t* r) { Ressource(r, GenreProfesseur, "DUPONT", 2, 520); });
        // Reference 0 means no status, so MARTIN exercises the fallback on the default one. The
        // service 5200 divides evenly by 52 and gives 100 a week.
        Inserer(SlotRessource, IdMartin, [](uint8_t* r) { Ressource(r, GenreProfesseur, "MARTIN", 0, 5200); });
        Inserer(SlotRessource, IdBTS, [](uint8_t* r) { Ressource(r, GenreDiplome, "BTS", 1, 0); });
        for (auto [id, nom] : {std::pair{IdMaths, "MATHS"}, {IdAnglais, "ANG"}, {IdHistoire, "HIST"}})
            Inserer(SlotMatiere, id, [id, nom](uint8_t* r) {
                auto* m = reinterpret_cast<TypeMatiere*>(r);
                m->Code.Affecter(nom);
                m->Libelle.Affecter(nom);
                m->Numero = static_cast<uint32_t>(id);
            });
    }
    void TearDown() override
    {
        // The base goes first, while the options it was built under are still in place; the
        // globals are put back afterwards, and the parent's TearDown runs last, mirroring SetUp.
        base.reset();
        DerniersIdentifiants.fill(0);
        ParametresBase().ActivationCFA = 0;
        InitialiserGrille();
        ParametresParDefaut();
        ParametresBase().SetEnApplication(true);
        nbtest::Environnement::TearDown();
    }
    // Fills a resource of any kind. For a teacher, referenceB is the record number of the status:
    // 2 is COURT, the second one inserted, and 0 is none. The service goes into ValeurC.
    static void Ressource(uint8_t* p, uint8_t genre, const char* nom, int32_t referenceB, int32_t service)
    {
        auto* r = reinterpret_cast<TypeRessource*>(p);
        r->Genre = genre;
        r->Nom.Affecter(nom);
        r->Code.Affecter(nom);
        r->ReferenceB = referenceB;
        r->ValeurC = service;
        // The first letter serves as a creation number, which differs for the three names used: D,
        // M and B.
        r->NumeroCreation = static_cast<uint32_t>(r->Nom.Texte()[0]);
    }
    // Builds a record in the table's work area and inserts it under the given identifier.
    // `remplir` sets the other fields; whatever it puts in the first four bytes is overwritten.
    void Inserer(int32_t slot, int32_t id, const std::function<void(uint8_t*)>& remplir)
    {
        TTableModele* t = base->Unite(slot);
        t->Initialiser();
        auto* r = static_cast<uint8_t*>(t->Travail());
        remplir(r);
        // The identifier occupies the first four bytes of the record, and is written after
        // `remplir` so that the callback cannot replace it.
        PoserI32(r, id);
        // A failed ASSERT leaves this helper but not its caller, so SetUp would carry on with the
        // next record; the table name and identifier in the message tell which insertion failed.
        ASSERT_TRUE(XiInserer(t->Handle())) << t->Nom() << " " << id;
    }
    // Copies the weeks of the current quota into a vector, so that EXPECT_EQ compares and prints
    // them whole. The wanted quota must be current before the call.
    static std::vector<int32_t> Valeurs()
    {
        const TypeQuotite& q = QuotiteCourant();
        return {std::begin(q.Valeurs), std::end(q.Valeurs)};
    }
    // `v` on weeks first..last, 0 elsewhere.
    static std::vector<int32_t> Sur(int32_t premier, int32_t dernier, int32_t v)
    {
        // Weeks count from 1 and the vector from 0, hence the s - 1 below. The bounds must stay
        // within 1 and SemainesQuotite, since the index is not checked.
        std::vector<int32_t> r(SemainesQuotite, 0);
        for (int32_t s = premier; s <= dernier; ++s)
            r[static_cast<std::size_t>(s - 1)] = v;
        return r;
    }
    // A quota record of `professeur` whose week k holds k x 10.
    static std::vector<uint8_t> Quota(int32_t professeur, std::size_t taille)
    {
        // The network form starts with the teacher's identifier, followed by one 32-bit value per
        // week: 4 + 52 x 4 = 212 bytes.
        std::vector<uint8_t> r = Entier32(professeur);
        for (int32_t s = 1; s <= SemainesQuotite; ++s)
            r = r + Entier32(s * 10);
        // Zeros fill the longer layouts after the weeks: 4 bytes for size 216, 208 bytes for size
        // 420. A size under 212 would cut off the last weeks.
        r.resize(taille, 0);
        return r;
    }

    std::unique_ptr<TSupNetBase> base;
};

} // namespace

TEST_F(QuotitesEtMatieres, QuotaLayoutsByVersionCarryTheSameWeeks)
{
    // The bytes carry identifier 1120, yet the record must hold 2: reading turns the identifier
    // into the teacher's record number. Distinct values from 10 to 520 would reveal weeks that
    // were shifted or swapped.
    const auto verifier = [](const void* p) {
        const auto& q = *static_cast<const TypeQuotite*>(p);
        EXPECT_EQ(q.Professeur, Martin);
        for (int32_t s = 0; s < SemainesQuotite; ++s)
            EXPECT_EQ(q.Valeurs[s], (s + 1) * 10) << "week " << s + 1;
    };
    VerifierDispositions(TableQuotite(), {{Version(2, 0, 107), 216, Quota(IdMartin, 216), verifier},
                                          {Version(4, 0, 98), 420, Quota(IdMartin, 420), verifier},
                                          {Version(6, 0, 7), 212, Quota(IdMartin, 212), verifier}});

    std::string erreur;
    CreerTableQuotite();
    // The image opens with one record-sized block of 0xFF, and the record under test comes after
    // it. Identifier 4 belongs to no inserted teacher.
    EXPECT_FALSE(TableQuotite().LireImage(std::vector<uint8_t>(212, 0xFF) + Quota(4, 212), erreur))
        << "a quota of no known teacher is refused";
}

TEST_F(QuotitesEtMatieres, ANewQuotaFollowsTheOptionsAndTheTeacher)
{
    TypeRessource r{};
    // Expected weeks by case: 520 / 52 = 10 and 1040 / 52 = 20 when annual, 520 / 10 = 52 for
    // DUPONT in apprenticeship. MARTIN gets 2000, which is PEG's 80000 / 40 and not his own 5200 /
    // 40 = 130. Without a teacher, the 80000 is put on each of the 40 weeks undivided.
    const struct {
        const char* cas;
        bool cfa, annuel;
        uint32_t professeur;
        int32_t defaut;
        std::vector<int32_t> attendu;
    } cas[] = {
        {"annual contribution 520 divided over 52 weeks", false, true, Dupont, 0, Sur(1, 52, 10)},
        {"weekly contribution kept", false, false, Dupont, 0, Sur(1, 52, 520)},
        {"no teacher: the base's default", false, true, 0, 1040, Sur(1, 52, 20)},
        // Apprenticeship: the weeks of the default status; the teacher's
        // service over the weeks of its own status (10).
        {"apprenticeship, teacher with a status", true, true, Dupont, 0, Sur(1, 40, 52)},
        {"apprenticeship, teacher without status", true, true, Martin, 0, Sur(1, 40, 2000)},
        {"apprenticeship, no teacher", true, false, 0, 0, Sur(1, 40, 80000)},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cas);
        // The three options are globals that InitialiserQuotite takes into account, so they are
        // set before the call. Each case sets all of them and owes nothing to the previous one.
        ParametresBase().ActivationCFA = c.cfa ? 1 : 0;
        ApportProfesseurAnnuel = c.annuel;
        ApportProfesseurParDefaut = c.defaut;
        InitialiserQuotite(c.professeur);
        EXPECT_EQ(QuotiteCourant().Professeur, c.professeur);
        EXPECT_EQ(Valeurs(), c.attendu);
    }
    (void)r;
}

TEST_F(QuotitesEtMatieres, QuotaCommonUnitChecks)
{
    // Describes the unit to the shared checks: how to create a record, which message and bytes
    // that must send, and how to insert the record the server would return.
    TCasUnite c;
    c.Creer = [] { return CreerQuotite(Martin); };
    c.CodeCreation = CM_CREER_QUOTITES_PROFESSEUR;
    // Creation is called with record number 2, but the request must carry identifier 1120.
    c.Requete = Entier32(IdMartin);
    c.Identifiant = 212;
    c.Recevoir = [](int32_t id) {
        InitialiserQuotite(Martin);
        QuotiteCourant().Identifiant = id;
        ASSERT_TRUE(XiInserer(TableQuotite().Handle()));
    };
    c.Defauts = [] { CreerQuotitesParDefaut(); };
    c.CodeDefauts = CM_CREER_QUOTITES_PROFESSEURS_PAR_DEFAUT;
    VerifierUnite(TableQuotite(), c);

    // Built with true, the fake services let operations act on the local table; built without it,
    // operations go out as requests. Only three resources exist, so record 4 is refused and
    // nothing is sent.
    TServicesFactices s(true);
    EXPECT_FALSE(CreerQuotite(4)) << "no such teacher";
    EXPECT_TRUE(s.Requetes.empty());
}

TEST_F(QuotitesEtMatieres, AssigningATeachersQuotaSpreadsItsService)
{
    ApportProfesseurAnnuel = true;
    {
        SCOPED_TRACE("client mode: the value goes with the teacher's identifier");
        TServicesFactices s;
        // AffecterQuotiteProfesseur takes no teacher: it works on the current resource, so each
        // call below is preceded by this positioning.
        ASSERT_TRUE(TableRessource().AllerA(Martin));
        EXPECT_TRUE(AffecterQuotiteProfesseur(1234));
        VerifierRequete(s, CM_AFFECTER_QUOTITES_DU_PROFESSEUR, IdMartin, Entier32(1234));
        // As a client, the call only sends its request; the local table stays empty.
        EXPECT_EQ(TableQuotite().Nombre(), 0u);
    }
    TServicesFactices s(true);
    ASSERT_TRUE(TableRessource().AllerA(Martin));
    EXPECT_FALSE(QuotiteProfesseurCourantExiste());
    // The argument is 0, so the 100 a week expected next can only come from MARTIN's service of
    // 5200.
    ASSERT_TRUE(AffecterQuotiteProfesseur(0)) << "the quota is created first";
    ASSERT_TRUE(SelectionnerQuotiteProfesseur(Martin));
    EXPECT_EQ(Valeurs(), Sur(1, 52, 100)) << "5200 over 52 weeks";

    // Zero values: every week; positive values on weeks 3..5: those only.
    for (auto& v : QuotiteCourant().Valeurs)
        v = 0;
    // The weeks were changed in the current record; XiModifier stores them in the table before the
    // next assignment reads the quota again.
    ASSERT_TRUE(XiModifier(TableQuotite().Handle()));
    ASSERT_TRUE(TableRessource().AllerA(Martin));
    ASSERT_TRUE(AffecterQuotiteProfesseur(0));
    ASSERT_TRUE(SelectionnerQuotiteProfesseur(Martin));
    EXPECT_EQ(Valeurs(), Sur(1, 52, 100));
    // Indices 2 to 4 are weeks 3 to 5. Once weeks 1, 2, 6, 7 and 52 are zeroed below, 47 weeks
    // still hold a value: these three at 7 and the others at 100.
    QuotiteCourant().Valeurs[2] = QuotiteCourant().Valeurs[3] = QuotiteCourant().Valeurs[4] = 7;
    for (int32_t k : {0, 1, 5, 6, 51})
        QuotiteCourant().Valeurs[k] = 0;
    ASSERT_TRUE(XiModifier(TableQuotite().Handle()));
    // The assignment brings the 7s back to 100 and leaves the five zeroed weeks at 0. The divisor
    // is still 52, not the 47 weeks that are filled.
    std::vector<int32_t> attendu = Sur(1, 52, 100);
    for (int32_t k : {0, 1, 5, 6, 51})
        attendu[static_cast<std::size_t>(k)] = 0;
    ASSERT_TRUE(TableRessource().AllerA(Martin));
    ASSERT_TRUE(AffecterQuotiteProfesseur(0));
    ASSERT_TRUE(SelectionnerQuotiteProfesseur(Martin));
    EXPECT_EQ(Valeurs(), attendu) << "only the weeks that held a value";

    ParametresBase().ActivationCFA = 1;
    ASSERT_TRUE(TableRessource().AllerA(Martin));
    ASSERT_TRUE(AffecterQuotiteProfesseur(0));
    ASSERT_TRUE(SelectionnerQuotiteProfesseur(Martin));
    // Integer division: 5200 / 41 gives 126 and the remainder is dropped. Weeks at 0 stay at 0
    // here too.
    for (auto& v : attendu)
        v = v ? 5200 / 41 : 0;
    EXPECT_EQ(Valeurs(), attendu) << "apprenticeship: over 41 weeks";

    EXPECT_TRUE(SupprimerQuotiteProfesseur(Martin));
    EXPECT_EQ(TableQuotite().Nombre(), 0u);
    // The first call removed the only quota, so a second one finds nothing and returns false.
    EXPECT_FALSE(SupprimerQuotiteProfesseur(Martin));
}

TEST_F(QuotitesEtMatieres, RelationLayoutResolvesTheResourceUnderItsKind)
{
    // Network form of a relation, 12 bytes: the kind, three zero bytes, then the identifiers of
    // the resource and the subject.
    const auto relation = [](uint8_t genre, int32_t ressource, int32_t matiere) {
        return Octets({genre, 0, 0, 0}) + Entier32(ressource) + Entier32(matiere);
    };
    // The inner lambda captures by copy because it runs after this call has returned, when the
    // parameters no longer exist.
    const auto attendu = [](uint8_t genre, uint32_t ressource, uint32_t matiere) {
        return [=](const void* p) {
            const auto& r = *static_cast<const TypeRelationRessourceMatiere*>(p);
            EXPECT_EQ(r.Genre, genre);
            EXPECT_EQ(r.Ressource, ressource);
            EXPECT_EQ(r.Matiere, matiere);
        };
    };
    VerifierDispositions(TableRelationRessourceMatiere(),
                         {{Version(6, 0, 7), 12, relation(0, IdDupont, IdAnglais), attendu(0, Dupont, Anglais)},
                          {Version(6, 0, 7), 12, relation(2, IdBTS, IdMaths), attendu(2, BTS, Maths)}});

    // A resource of another kind, an unknown resource or subject: kept as
    // none; a kind other than 0, 2, 3, 4 is refused.
    const struct {
        // The kind decides where the resource is looked up: 560 exists as a teacher, so under kind
        // 2 it is not found and becomes 0. The relation is still read, with its subject intact.
        std::vector<uint8_t> reseau;
        bool lu;
        uint32_t ressource, matiere;
    } cas[] = {
        {relation(2, IdDupont, IdMaths), true, 0, Maths},
        {relation(0, 4, IdMaths), true, 0, Maths},
        {relation(0, IdMartin, 5), true, Martin, 0},
        {relation(1, IdMartin, IdMaths), false, 0, 0},
        {relation(5, IdMartin, IdMaths), false, 0, 0},
    };
    for (const auto& c : cas) {
        // The table is created anew for each case, so the record read, if any, is always number 1.
        CreerTableRelationRessourceMatiere();
        std::string erreur;
        const bool lu = TableRelationRessourceMatiere().LireImage(std::vector<uint8_t>(12, 0xFF) + c.reseau, erreur);
        EXPECT_EQ(lu, c.lu);
        if (lu && TableRelationRessourceMatiere().AllerA(1)) {
            EXPECT_EQ(RelationRessourceMatiereCourant().Ressource, c.ressource);
            EXPECT_EQ(RelationRessourceMatiereCourant().Matiere, c.matiere);
        }
    }
}

TEST_F(QuotitesEtMatieres, RelationCommonUnitChecks)
{
    TCasUnite c;
    c.Creer = [] { return CreerRelationRessourceMatiere(Dupont, Histoire, GenreProfesseur); };
    c.CodeCreation = CM_CREER_RELATIONRESSOURCEMATIERE;
    c.Requete = Octets({0, 0, 0, 0}) + Entier32(IdDupont) + Entier32(IdHistoire);
    c.Identifiant = 24;
    c.Recevoir = [](int32_t id) {
        TableRelationRessourceMatiere().Initialiser();
        auto& r = RelationRessourceMatiereCourant();
        // Filled as reading would leave it: the identifier, kind 0, padding, then record numbers
        // in place of the network's identifiers.
        r = {id, 0, {}, Dupont, Histoire};
        ASSERT_TRUE(XiInserer(TableRelationRessourceMatiere().Handle()));
    };
    c.Defauts = [] { CreerRelationsRessourceMatiereParDefaut(); };
    c.CodeDefauts = CM_CREER_RELATIONSRESSOURCEMATIERE_PAR_DEFAUT;
    VerifierUnite(TableRelationRessourceMatiere(), c);
}

TEST_F(QuotitesEtMatieres, SetsOfSubjectsAreUnrelatedFromResources)
{
    // The sets hold record numbers and are indexed from 1, as matieres[1] shows below.
    TypeEnsembleTrie matieres{}, ressources{};
    EnsembleInitialiser(matieres);
    EnsembleInitialiser(ressources);
    for (uint32_t m : {Maths, Histoire})
        EnsembleAjouter(m, matieres);
    for (uint32_t r : {Dupont, BTS})
        EnsembleAjouter(r, ressources);
    {
        SCOPED_TRACE("client mode: identifier buffers, the answer refills the sets");
        TServicesFactices s;
        // The answer is queued before the call: a count, then that many identifiers. Here HIST
        // alone comes back.
        s.Reponses.push_back({true, Entier32(1) + Entier32(IdHistoire)});
        EXPECT_TRUE(SupprimerRelationsTableauMatieresRessource(matieres, Dupont));
        VerifierRequete(s, CM_SUPPRIMER_RELATIONRESSOURCEMATIERE_TABLEAU_MATIERE, 0,
                        Entier32(IdDupont) + Entier32(2) + Entier32(IdMaths) + Entier32(IdHistoire));
        // Room for an answer as long as the list sent: 4 bytes of count and 2 x 4 of identifiers,
        // 12 in all.
        EXPECT_EQ(s.Requetes.back().TailleReponse, 12u);
        ASSERT_EQ(matieres.Nombre, 1);
        EXPECT_EQ(matieres[1], Histoire);

        // The previous answer left HIST alone in the set. MATHS goes back in so that two subjects
        // are sent again.
        EnsembleAjouter(Maths, matieres);
        // With two sets the answer holds two lists in the order of the request, subjects first,
        // each preceded by its own count.
        s.Reponses.push_back({true, Entier32(1) + Entier32(IdMaths) + Entier32(1) + Entier32(IdBTS)});
        EXPECT_TRUE(SupprimerRelationsTableauMatieresTableauRessources(matieres, ressources));
        VerifierRequete(s, CM_SUPPRIMER_RELATIONS_TABMATIERES_TABRESSOURCES, 0,
                        Entier32(2) + Entier32(IdMaths) + Entier32(IdHistoire) + Entier32(2) + Entier32(IdDupont) +
                            Entier32(IdBTS));
        ASSERT_EQ(matieres.Nombre, 1);
        EXPECT_EQ(matieres[1], Maths);
        ASSERT_EQ(ressources.Nombre, 1);
        EXPECT_EQ(ressources[1], BTS);
    }

    TServicesFactices s(true);
    for (auto [r, g] : {std::pair{Dupont, GenreProfesseur}, {BTS, GenreDiplome}})
        for (uint32_t m : {Maths, Anglais, Histoire})
            ASSERT_TRUE(CreerRelationRessourceMatiere(r, m, g));
    ASSERT_EQ(TableRelationRessourceMatiere().Nombre(), 6u);
    EXPECT_TRUE(RessourceEnRelationAvecMatiere(GenreDiplome, BTS, Anglais));
    EXPECT_FALSE(CreerRelationRessourceMatiere(BTS, Anglais, GenreDiplome)) << "held already";

    // The client part left only MATHS in this set, so it is refilled before the deletion is tried
    // on the real table.
    EnsembleReinitialiser(matieres);
    for (uint32_t m : {Maths, Histoire})
        EnsembleAjouter(m, matieres);
    // Created just before the deletion, so the calls it records start with that deletion's
    // progress.
    qztest::InterfaceEssai ui;
    EXPECT_TRUE(SupprimerRelationsTableauMatieresRessource(matieres, Dupont));
    EXPECT_EQ(TableRelationRessourceMatiere().Nombre(), 4u);
    EXPECT_TRUE(RessourceEnRelationAvecMatiere(GenreProfesseur, Dupont, Anglais));
    EXPECT_FALSE(RessourceEnRelationAvecMatiere(GenreProfesseur, Dupont, Maths));
    ASSERT_EQ(ui.appels.size(), 4u) << "two subjects: a progress counts them";
    EXPECT_EQ(ui.appels[0].genre, "debut");
    EXPECT_EQ(ui.appels[1].genre, "avance");
    EXPECT_EQ(ui.appels[1].valeur, 1);
    EXPECT_TRUE(ui.appels[1].creer) << "the first step opens the window";
    EXPECT_EQ(ui.appels[2].genre, "avance");
    EXPECT_EQ(ui.appels[2].valeur, 2);
    EXPECT_EQ(ui.appels[2].maximum, 2);
    EXPECT_FALSE(ui.appels[2].creer);
    EXPECT_EQ(ui.appels[3].genre, "fin");

    // A diploma loses its own relations, all of them.
    EXPECT_TRUE(SupprimerRelationsMatieresDeRessource(BTS));
    // Four relations were left: DUPONT's with ANG and the three of BTS. Removing those three
    // leaves one.
    EXPECT_EQ(TableRelationRessourceMatiere().Nombre(), 1u);
    EXPECT_TRUE(RessourceEnRelationAvecMatiere(GenreProfesseur, Dupont, Anglais));
    // DUPONT's relation with ANG exists at this point, so the refusal comes from the kind passed;
    // the next call removes it with the teacher kind.
    EXPECT_FALSE(SupprimerRelationProfesseurMatiere(GenreDiplome, Dupont, Anglais)) << "teachers only";
    EXPECT_TRUE(SupprimerRelationProfesseurMatiere(GenreProfesseur, Dupont, Anglais));
    EXPECT_EQ(TableRelationRessourceMatiere().Nombre(), 0u);

    EnsembleVider(matieres);
    EnsembleVider(ressources);
}
