/*
 * Exercises EntiteSvcW on a five-record table rebuilt for each test: key checks, array reads and
 * changes, sorts, setters, deletion, exact search and linking. The validity lambda given to the
 * entity also moves the table to the key it accepts, so the callbacks take no record and read the
 * current one from travail(). Refusals come out as ERemotableException, which
 * RefusFamillesOperations turns into text to compare. Keys are record numbers in insertion order:
 * 2 DELTA, 3 ALPHA, 4 CHARLIE, 5 BRAVO.
 */
#include "webservice/FamillesOperations.h"

#include "localisation/Traduction.h"
#include "webservice/Soap.h"

#include <gtest/gtest.h>

namespace {

// A small table of articles: record 1 is the empty placeholder, the key
// rule refuses it; index 1 orders by code.
struct ArticleFamillesOperations {
    uint32_t Id;
    TypeChaineCourte<16> Code;
    uint8_t Extrait;
};

// One template each for one, two and three keys; a longer list stretches the third, so five keys
// read "invalides 0, 1, 6, 7 et 8".
void Invalides(TypeChaineComposee& c) { InitialiserChaineComposee("invalide $1", "invalides $1 et $2", "invalides $1, $2 et $3", c); }
void NonSupprimables(TypeChaineComposee& c)
{
    InitialiserChaineComposee("reste $1", "restent $1 et $2", "restent $1, $2 et $3", c);
}

class FamillesOperations : public ::testing::Test {
protected:
    void SetUp() override
    {
        table = std::make_unique<XiTable<ArticleFamillesOperations>>(0, 1);
        table->definirIndex(1, 1, false);
        table->definirSegment(1, 1, &ArticleFamillesOperations::Code, ComparerChainesCourtes);
        // Insertion order fixes the keys used throughout the tests, and the empty code must come
        // first to become record 1.
        for (const char* code : {"", "DELTA", "ALPHA", "CHARLIE", "BRAVO"}) {
            table->travail() = ArticleFamillesOperations{};
            table->travail().Code.Affecter(code);
            // Flags ALPHA (3) and CHARLIE (4); for the empty code, code[0] is the terminating
            // zero, so the placeholder stays unflagged.
            table->travail().Extrait = code[0] == 'A' || code[0] == 'C';
            ASSERT_TRUE(XiInserer(table->handle()));
        }
        handle = table->handle();
    }

    EntiteSvcW Entite()
    {
        // The entity gets the address of the member handle, so it must not outlive the fixture.
        // The test on 1 comes first, so the table does not move for the placeholder.
        return EntiteSvcW(&handle, [this](uint32_t cle) { return cle != 1 && XiAllerA(handle, cle); }, Invalides);
    }

    std::string Code() { return std::string(table->travail().Code.Texte()); }

    std::unique_ptr<XiTable<ArticleFamillesOperations>> table;
    TypeHandleXi handle = nullptr;
};

// The refusal text of a call (empty when it succeeded).
std::string RefusFamillesOperations(const std::function<void()>& f)
{
    // Catches service refusals alone; another exception type passes through and fails the test
    // instead of looking like a refusal.
    try {
        f();
    } catch (const ERemotableException& e) {
        return e.message();
    }
    return {};
}

TEST_F(FamillesOperations, ValidityFiltersCountAndEnumeration)
{
    EntiteSvcW e = Entite();
    // Zero, the placeholder, the number just past the last record, and one far beyond.
    for (uint32_t cle : {0u, 1u, 6u, 999999u})
        EXPECT_FALSE(e.CleValide(cle)) << cle;
    ASSERT_TRUE(e.CleValide(3));
    EXPECT_EQ(Code(), "ALPHA");
    // A deleted record's number is no longer valid.
    ASSERT_TRUE(XiAllerA(handle, 5));
    // Removes BRAVO, which leaves 2, 3 and 4 beside the placeholder for the counts below.
    ASSERT_TRUE(XiSupprimer(handle));
    EXPECT_FALSE(e.CleValide(5));

    // Both halves keep the order and the duplicates of the request.
    EXPECT_EQ(e.Filtrer({4, 0, 2, 4, 1}, true), (std::vector<uint32_t>{4, 2, 4}));
    EXPECT_EQ(e.Filtrer({4, 0, 2, 4, 1}, false), (std::vector<uint32_t>{0, 1}));
    EXPECT_TRUE(e.Filtrer({}, true).empty());

    // Parks the table on 3 so that the last check can tell whether the walks put it back.
    XiAllerA(handle, 3);
    EXPECT_EQ(e.Enumerer([&] { return XiNumeroCourant(handle) != 1; }), (std::vector<uint32_t>{2, 3, 4}));
    EXPECT_EQ(e.Compter([&] { return XiNumeroCourant(handle) != 1; }), 3u);
    // Without a condition the placeholder counts too: 1, 2, 3 and 4.
    EXPECT_EQ(e.Compter(), 4u);
    // The position is restored after the walk.
    EXPECT_EQ(XiNumeroCourant(handle), 3u);
}

TEST_F(FamillesOperations, ArrayGettersAndChangesGatherInvalidKeysInOneMessage)
{
    EntiteSvcW e = Entite();
    auto lire = [this] { return Code(); };
    EXPECT_EQ(e.Lire<std::string>({4, 2, 4}, lire), (std::vector<std::string>{"CHARLIE", "DELTA", "CHARLIE"}));
    EXPECT_TRUE(e.Lire<std::string>({}, lire).empty());

    EXPECT_EQ(RefusFamillesOperations([&] { e.Lire<std::string>({2, 0, 999999}, lire); }), "invalides 0 et 999999");
    EXPECT_EQ(RefusFamillesOperations([&] { e.VerifierCle(1); }), "invalide 1");
    EXPECT_EQ(RefusFamillesOperations([&] { e.Lire<std::string>({0, 1, 2, 6, 7, 8}, lire); }), "invalides 0, 1, 6, 7 et 8");

    std::vector<uint32_t> changes;
    // The refusal is raised after the loop, not at key 1, so key 4 is still handled.
    EXPECT_EQ(RefusFamillesOperations([&] { e.Changer({2, 1, 4}, [&](uint32_t cle) { changes.push_back(cle); }); }),
              "invalide 1");
    // The valid keys were changed all the same.
    EXPECT_EQ(changes, (std::vector<uint32_t>{2, 4}));

    // Of 5, 4, 2 and 3, the flagged records are 4 and 3, kept in request order.
    EXPECT_EQ(e.Restreindre({5, 4, 2, 3}, [this] { return table->travail().Extrait != 0; }),
              (std::vector<uint32_t>{4, 3}));
}

TEST_F(FamillesOperations, SortsFollowTheIndexAndKeepDuplicates)
{
    EntiteSvcW e = Entite();
    // By code: ALPHA 3, BRAVO 5, CHARLIE 4, then DELTA 2 twice. Index 0 below orders by key.
    EXPECT_EQ(e.Trier({2, 5, 3, 2, 4}, 1), (std::vector<uint32_t>{3, 5, 4, 2, 2}));
    EXPECT_EQ(e.Trier({5, 2, 3}, 0), (std::vector<uint32_t>{2, 3, 5}));
    // Invalid keys are named in the order given, not sorted.
    EXPECT_EQ(RefusFamillesOperations([&] { e.Trier({2, 1, 0}, 1); }), "invalides 1 et 0");
}

TEST_F(FamillesOperations, SetterRunsTheModelOnlyForANewValueAndReportsItsRefusal)
{
    EntiteSvcW e = Entite();
    int appels = 0;
    // The first callback tells whether the record already holds the value; true here, so the
    // change is skipped.
    e.Modifier(2, [this] { return Code() == "DELTA"; }, [&] { return ++appels > 0; }, "EchecModification_D");
    EXPECT_EQ(appels, 0);
    const std::string refus = RefusFamillesOperations([&] {
        e.Modifier(2, [] { return false; }, [&] { ++appels; return false; }, "EcrSvcWPrincipalErreur413_D");
    });
    EXPECT_EQ(appels, 1);
    // The refusal is the caller's text filled with the key, a line break, then the general server
    // error.
    EXPECT_EQ(refus, Format(TraduireCleTexte("EcrSvcWPrincipalErreur413_D"), {2}) + "\r\n" +
                         TraduireCleTexte("SupSvcWImplementationsErreurServeur"));
    // An invalid key never reaches the model.
    RefusFamillesOperations([&] { e.Modifier(1, {}, [&] { ++appels; return true; }, "X"); });
    EXPECT_EQ(appels, 1);
}

TEST_F(FamillesOperations, DeletionWithAndWithoutPriorValidation)
{
    EntiteSvcW e = Entite();
    std::vector<uint32_t> vus;
    // The model deletes what it can and leaves the others in the set.
    auto supprimer = [&](TypeEnsembleTrie& s) {
        // Copied before the removals below, which alter the set. The table itself is never
        // touched, so key 2 is still valid for the last call.
        vus.assign(s.Valeurs, s.Valeurs + s.Nombre);
        EnsembleRetirer(2, s);
        EnsembleRetirer(999, s);
    };
    // Without validation: a key that designates nothing simply stays.
    EXPECT_EQ(RefusFamillesOperations([&] { e.Supprimer({4, 999, 2, 4}, false, supprimer, NonSupprimables); }), "reste 4");
    // The model receives the keys sorted and without the duplicate 4.
    EXPECT_EQ(vus, (std::vector<uint32_t>{2, 4, 999}));
    EXPECT_EQ(RefusFamillesOperations([&] { e.Supprimer({5, 3, 4}, false, [](TypeEnsembleTrie&) {}, NonSupprimables); }),
              "restent 3, 4 et 5");
    // With validation: one invalid key stops everything before the model runs.
    vus.clear();
    // The cleared vus stays empty only if the model was not called.
    EXPECT_EQ(RefusFamillesOperations([&] { e.Supprimer({4, 1}, true, supprimer, NonSupprimables); }), "invalide 1");
    EXPECT_TRUE(vus.empty());
    // Everything deleted: no refusal.
    EXPECT_EQ(RefusFamillesOperations([&] { e.Supprimer({2}, true, supprimer, NonSupprimables); }), "");
}

TEST_F(FamillesOperations, ExactSearchAndRelations)
{
    EntiteSvcW e = Entite();
    // The value sought is placed in the work record, and the search on index 1 reads it there;
    // "bravo" finds BRAVO, so case does not count.
    table->travail().Code.Affecter("bravo");
    EXPECT_EQ(e.ChercherExact(1, "X", {}), 5u);
    // A prefix is no match. The 7 merely fills the refusal text.
    table->travail().Code.Affecter("BRAV");
    EXPECT_EQ(RefusFamillesOperations([&] { e.ChercherExact(1, "EcrSvcWPrincipalErreur413_D", {7}); }),
              Format(TraduireCleTexte("EcrSvcWPrincipalErreur413_D"), {7}));

    bool relie = false;
    RelierArticles(e, 2, e, 3, [&] { return relie = true; }, "X");
    EXPECT_TRUE(relie);
    relie = false;
    // Both keys are checked before the linking callback runs, so an invalid second key leaves
    // relie false.
    EXPECT_EQ(RefusFamillesOperations([&] { RelierArticles(e, 2, e, 1, [&] { return relie = true; }, "X"); }), "invalide 1");
    EXPECT_FALSE(relie);
    // When the callback returns false, the text carries the first key, 2.
    EXPECT_EQ(RefusFamillesOperations([&] { RelierArticles(e, 2, e, 3, [] { return false; }, "EcrSvcWPrincipalErreur413_D"); }),
              Format(TraduireCleTexte("EcrSvcWPrincipalErreur413_D"), {2}) + "\r\n" +
                  TraduireCleTexte("SupSvcWImplementationsErreurServeur"));
}

} // namespace
