// Contributions per period: the layout, the records refused on reading,
// ticking, the deletions and the record rules with their corrections.
#include "BaseApports.h"

#include "datastore/Verification.h"

#include <gtest/gtest.h>

namespace {

// Adds two contributions of the same programme to the shared base, one of TD type and one for an
// option. Their identifiers 20 and 40 appear in the network bytes, while the members keep the
// record numbers.
class ApportPeriodeTest : public BaseApports {
protected:
    void SetUp() override
    {
        BaseApports::SetUp();
        apportTD = Apport(20, GenreApportCursus, cap, maths, td, 300);
        apportOption = Apport(40, GenreApportCursus, cap, anglais, option, 100);
    }
    uint32_t apportTD = 0, apportOption = 0;
};

// The checks receive records as untyped pointers; this gives them their type back without copying.
const TypeRelationApportPeriode& Rel(const void* p)
{
    return *static_cast<const TypeRelationApportPeriode*>(p);
}

} // namespace

TEST_F(ApportPeriodeTest, LayoutAndUnreadableRecords)
{
    // Twenty bytes: the identifiers of resource, contribution and calendar, the period, then the
    // tick and three zero bytes. The identifiers 1120, 20 and 136 must come out as record numbers.
    VerifierDispositions(TableApportPeriode(),
                         {{Version(6, 0, 7), 20,
                           Entier32(1120) + Entier32(20) + Entier32(136) + Entier32(3) + Octets({1, 0, 0, 0}),
                           [&](const void* p) {
                               EXPECT_EQ(Rel(p).Ressource, groupeTD);
                               EXPECT_EQ(Rel(p).Apport, apportTD);
                               EXPECT_EQ(Rel(p).Calendrier, calendrier);
                               EXPECT_EQ(Rel(p).Periode, 3);
                               EXPECT_EQ(Rel(p).Coche, 1);
                           }}});

    TNetXi* reseau = Reseau(TableApportPeriode());
    ASSERT_NE(reseau, nullptr);
    // The literal is split after \xE9 because a hexadecimal escape takes in every hex digit that
    // follows, and the d and e of "der" are such digits.
    const std::string acceder = "Impossible d'acc\xE9" "der ";
    // Identifiers sent, then the errors expected, separated by "|". One record can report several:
    // 999 for both contribution and calendar gives two. A zero resource or contribution is an
    // error, whereas a zero calendar is accepted.
    const struct {
        int32_t ressource, apport, calendrier, periode;
        std::string arbre;
    } cas[] = {
        {999, 20, 0, 0, acceder + "\xE0 la ressource"},
        {560, 999, 999, 1, acceder + "\xE0 l'apport mati\xE8re|" + acceder + "au calendrier"},
        {0, 0, 0, 0, acceder + "\xE0 la ressource|" + acceder + "\xE0 l'apport mati\xE8re"},
        {560, 40, 0, 4, ""}, // without calendar the period is 0
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.arbre);
        TypeEnregistrementModif m;
        m.Genre = 0;
        m.NumeroTable = reseau->NumeroTable();
        // The four cases share identifier 60. The first three are refused, so the single record
        // found under 60 after the loop is the last one.
        m.Identifiant = 60;
        const auto donnees = Entier32(c.ressource) + Entier32(c.apport) + Entier32(c.calendrier) +
                             Entier32(c.periode) + Octets({0, 0, 0, 0});
        std::copy(donnees.begin(), donnees.end(), m.Donnees);
        TErreurPossedee e = reseau->TraiterModification(m);
        EXPECT_EQ(nbtest::Arbre(e.Erreur()),
                  c.arbre.empty() ? std::string("nil")
                                  : "Modification des donn\xE9" "es[Export TNetRelationApportPeriode[" + c.arbre + "]]");
    }
    ASSERT_EQ(TableApportPeriode().Nombre(), 1u);
    ASSERT_TRUE(SelectionnerApportPeriode(60));
    EXPECT_EQ(ApportPeriodeCourant().Apport, apportOption);
    // Period 4 was sent without a calendar, and is stored as 0.
    EXPECT_EQ(ApportPeriodeCourant().Periode, 0);
}

TEST_F(ApportPeriodeTest, CommonUnitChecks)
{
    TCasUnite c;
    c.Creer = [&] { return CocherApportPeriode(groupeTD, apportTD, true); };
    c.CodeCreation = CM_CREER_RELATION_APPORT_PERIODE_COCHE;
    // Ticking gives neither calendar nor period, so both go out as 0, before the tick itself.
    c.Requete = Entier32(1120) + Entier32(20) + Entier32(0) + Entier32(0) + Octets({1, 0, 0, 0});
    c.Identifiant = 24;
    c.Recevoir = [&](int32_t id) { ApportPeriode(id, groupeTD, apportTD, 0, 0, 1); };
    c.Unique = false; // ticking the pair again sets its flag
    c.Defauts = CreerApportsPeriodeParDefaut;
    c.CodeDefauts = CM_CREER_RELATION_APPORT_PERIODE_PAR_DEFAUT;
    VerifierUnite(TableApportPeriode(), c);
}

TEST_F(ApportPeriodeTest, TickingAPairAgainSetsItsFlag)
{
    {
        TServicesFactices s;
        EXPECT_FALSE(CocherApportPeriode(99, apportTD, true)) << "no such resource";
        EXPECT_FALSE(CocherApportPeriode(groupeTD, 99, true)) << "no such contribution";
        EXPECT_TRUE(s.Requetes.empty());
    }
    TServicesFactices s(true);
    // Another resource and another contribution are made current first, to show at the end that
    // ticking puts both selections back.
    ASSERT_TRUE(TableRessource().AllerA(diplome));
    ASSERT_TRUE(TableApportMatiere().AllerA(apportOption));
    EXPECT_TRUE(CocherApportPeriode(groupeTD, apportTD, true));
    // Ticking leaves the new record current, which gives its number for reading the flag later.
    const uint32_t p = TableApportPeriode().NumeroCourant();
    EXPECT_TRUE(CocherApportPeriode(groupeTD, apportTD, false));
    EXPECT_EQ(TableApportPeriode().Nombre(), 1u);
    EXPECT_EQ(LireApportPeriode(p).Coche, 0);
    // The first tick is marked 0, a creation, and the second 1, a modification of the same record.
    EXPECT_EQ(s.Marques,
              (std::vector<std::pair<uint8_t, int32_t>>{{0, SlotRelationApportPeriode}, {1, SlotRelationApportPeriode}}));
    EXPECT_EQ(s.Session, 2);
    EXPECT_EQ(TableRessource().NumeroCourant(), diplome);
    EXPECT_EQ(TableApportMatiere().NumeroCourant(), apportOption);
}

TEST_F(ApportPeriodeTest, DeletionsByResourceAndByContribution)
{
    // Two records share the resource groupeTD and two share apportOption, so p2 belongs to both
    // groups and each deletion must leave something the other removes.
    const uint32_t p1 = ApportPeriode(24, groupeTD, apportTD);
    const uint32_t p2 = ApportPeriode(48, groupeTD, apportOption);
    const uint32_t p3 = ApportPeriode(72, diplome, apportOption);
    {
        TServicesFactices s;
        ASSERT_TRUE(TableApportPeriode().AllerA(p2));
        // The result is false although the request was sent: it is the value a walk's callback
        // returns to continue, as the lambda below does.
        EXPECT_FALSE(SupprimerApportPeriode()) << "a walk routine goes on";
        VerifierRequete(s, CM_SUPPRIMER_RELATION_APPORT_PERIODE, 48, {});
        SupprimerApportsPeriodeDeRessource(groupeTD);
        VerifierRequete(s, CM_SUPPRIMER_RELATION_APPORT_PERIODE_DE_RESSOURCE, 0, Entier32(1120));
        SupprimerApportsPeriodeDApport(apportOption);
        VerifierRequete(s, CM_SUPPRIMER_RELATION_APPORT_PERIODE_D_APPORT, 0, Entier32(40));
        EXPECT_EQ(TableApportPeriode().Nombre(), 3u) << "the server's orders do it";
    }
    std::vector<uint32_t> vus;
    ASSERT_TRUE(TableRessource().AllerA(groupeTD));
    ParcourirApportsPeriodeDeRessourceCourante([&] {
        vus.push_back(TableApportPeriode().NumeroCourant());
        return false;
    });
    EXPECT_EQ(vus, (std::vector<uint32_t>{p1, p2}));

    TServicesFactices s(true);
    // Removes p2 and p3, leaving p1 for the deletion by resource that follows.
    SupprimerApportsPeriodeDApport(apportOption);
    EXPECT_EQ(TableApportPeriode().Nombre(), 1u);
    EXPECT_FALSE(Vivant(TableApportPeriode(), p3));
    SupprimerApportsPeriodeDeRessource(groupeTD);
    EXPECT_EQ(TableApportPeriode().Nombre(), 0u);
    // Built with a count and a value: three identical marks of kind 2, one per deleted record.
    EXPECT_EQ(s.Marques, (std::vector<std::pair<uint8_t, int32_t>>(3, {2, SlotRelationApportPeriode})));
}

TEST_F(ApportPeriodeTest, RecordRulesReportAndCorrect)
{
    TServicesFactices s(true);
    // The helper stores the numbers it is given, so records can point to resources, contributions
    // or calendars that do not exist. Each of the first six breaks one rule; the last two must go
    // through untouched.
    const uint32_t q = ApportPeriode(24, 99, apportTD);                            // no such resource
    const uint32_t r = ApportPeriode(48, professeur, apportTD);                    // a teacher
    const uint32_t t = ApportPeriode(72, diplome, 77);                             // no such contribution
    const uint32_t c = ApportPeriode(96, diplome, apportTD, 55, 2);                // no such calendar
    const uint32_t d = ApportPeriode(120, diplome, apportOption, calendrier, 1, 1); // a ticked diploma
    const uint32_t e = ApportPeriode(144, groupeTD, apportOption, 0, 0, 1);        // TD ticked on an option
    const uint32_t o = ApportPeriode(168, groupeOption, apportOption, 0, 0, 1);    // sound
    const uint32_t g = ApportPeriode(192, groupeTD, apportTD, 0, 0, 1);            // sound
    TNetXi* reseau = Reseau(TableApportPeriode());
    ASSERT_NE(reseau, nullptr);

    // Asks for the trace without correction: this pass reports the errors and must leave all eight
    // records in place.
    TOptionsVerification sans(OV_Globale, {OV_AvecTrace}, false);
    auto x = reseau->Verifier(&sans);
    const std::string arbre = nbtest::Arbre(x.Erreur());
    // Each text is searched for inside the whole tree, so the order in which the rules report does
    // not matter.
    for (const char* texte :
         {"TVerificateurRessourceRelationApportPeriode[Impossible d'acc\xE8" "der \xE0 la ressource no = 99",
          "Genre de ressource incompatible",
          "TVerificateurApportMatiereRelationApportPeriode[Impossible d'acc\xE8" "der \xE0 l'apport mati\xE8re no = 77]",
          "TVerificateurCalendrierRelationApportPeriode[Impossible d'acc\xE8" "der au calendrier no =55]",
          "TVerificateurCocheRelationApportPeriode[Genre d'apport p\xE9riode incompatible ]",
          "TVerificateurCocheRelationApportPeriode[Structure d'apport p\xE9riode incompatible]"})
        EXPECT_NE(arbre.find(texte), std::string::npos) << texte << " in " << arbre;
    EXPECT_EQ(TableApportPeriode().Nombre(), 8u) << "nothing corrected";

    TOptionsVerification avec(OV_Globale, {OV_AvecCorrection}, false);
    static_cast<void>(reseau->Verifier(&avec));
    // A bad resource or contribution costs the record its place: q, r and t are deleted, and 8 - 3
    // leaves 5.
    for (uint32_t n : {q, r, t})
        EXPECT_FALSE(Vivant(TableApportPeriode(), n)) << n;
    EXPECT_EQ(TableApportPeriode().Nombre(), 5u);
    // A missing calendar is repaired rather than deleted: calendar 55 becomes 0, and period 2 goes
    // to 0 with it.
    EXPECT_EQ(LireApportPeriode(c).Calendrier, 0u);
    EXPECT_EQ(LireApportPeriode(c).Periode, 0);
    // Only the tick is removed from the diploma's record; its valid calendar stays.
    EXPECT_EQ(LireApportPeriode(d).Coche, 0);
    EXPECT_EQ(LireApportPeriode(d).Calendrier, calendrier);
    EXPECT_EQ(LireApportPeriode(e).Coche, 0);
    EXPECT_EQ(LireApportPeriode(o).Coche, 1);
    EXPECT_EQ(LireApportPeriode(g).Coche, 1);
    static_cast<void>(reseau->Verifier(&sans));
    // The tree is read after the corrections, on a pass that corrects nothing itself, so "nil"
    // means the stored records now satisfy the rules.
    auto apres = reseau->Verifier(&sans);
    EXPECT_EQ(nbtest::Arbre(apres.Erreur()), "nil");
}
