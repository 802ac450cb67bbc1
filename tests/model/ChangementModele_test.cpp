// The one write seam of the model (model/frame/ChangementModele.h): the
// exclusive-mode branch, the identifier-0 guard, the answer's handling and
// the typed field changes, on a small table of its own.
#include "model/frame/ChangementModele.h"

#include "HarnaisTable.h"
#include "runtime/Comparai.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

// One field for each image the typed changes can send: a text, a byte, a 32-bit integer and a
// double. The text holds 5 characters, so longer values show the cut.
struct Rec {
    int32_t Identifiant;
    TypeChaineCourte<5> Nom;
    uint8_t Drapeau;
    int32_t Nombre;
    double Reel;
};

// The tests only compare this value for equality, on the stack of codes and in the requests.
constexpr uint32_t Code = 0x80771100u;

TDefinitionTable Definition()
{
    TDefinitionTable d;
    d.Nom = ".CHG";
    d.Slot = 7;
    d.TailleLocale = sizeof(Rec);
    d.Index = {{{{0, 4, ComparerEntiers32}}, false}};
    d.IndexIdentifiant = 1;
    // One layout copies the whole record as raw bytes, so no field conversion plays a part in
    // these tests.
    d.Dispositions = {{false, {}, static_cast<int32_t>(sizeof(Rec)), nullptr, nullptr,
                       {ChampOctets(0, static_cast<int32_t>(sizeof(Rec)), 0)}}};
    return d;
}

class ChangementModele : public ::testing::Test {
protected:
    void SetUp() override
    {
        table.CreerTable();
        // Records 1, 2 and 3 get the identifiers 8, 16 and 0. The last stands for a record the
        // server has not numbered.
        for (int32_t id : {8, 16, 0}) {
            table.Initialiser();
            Rec& r = Courant();
            r.Identifiant = id;
            r.Nom.Affecter("abc");
            r.Nombre = 5;
            ASSERT_TRUE(XiInserer(table.Handle()));
        }
        // Insertion moves the position, so the tests' common starting point, record 1, is set
        // explicitly.
        ASSERT_TRUE(table.AllerA(1)); // identifier 8
    }
    // Refers to the table's work record, so its content follows the current position; do not keep
    // it across a move.
    Rec& Courant() { return *static_cast<Rec*>(table.Travail()); }
    // Reads the stored record by its number rather than the work record, so a change that was
    // never stored is not mistaken for a success.
    Rec Stocke(uint32_t numero)
    {
        Rec r{};
        EXPECT_TRUE(XiLire(table.Handle(), numero, &r));
        return r;
    }

    TTableModele table{Definition()};
};

} // namespace

TEST_F(ChangementModele, ExclusiveModeRunsTheLocalChangeUnderTheCodeAndSendsNothing)
{
    // Both results are tried, since the local change's own answer must come back unaltered.
    for (bool resultatLocal : {true, false}) {
        TServicesFactices s(true);
        uint32_t codePendant = 0;
        const bool ok = ExecuterChangement(RequeteDuCourant(table, Code, Octets({1, 2})), [&] {
            // The code has to be captured inside the local change: by the time ExecuterChangement
            // returns, it has been taken off the stack.
            codePendant = s.TraitementCourant();
            return resultatLocal;
        });
        EXPECT_EQ(ok, resultatLocal);
        EXPECT_EQ(codePendant, Code);
        EXPECT_TRUE(s.Requetes.empty());
        EXPECT_EQ(s.CodesEmpiles, std::vector<uint32_t>{Code});
        EXPECT_TRUE(s.Pile.empty());
    }
    TServicesFactices s(true);
    // An empty function counts as success in exclusive mode, not as a failure.
    EXPECT_TRUE(ExecuterChangement(Requete(Code), {})) << "no local change: nothing to do";
}

TEST_F(ChangementModele, ClientModeSendsTheRequestAndNeverTheLocalChange)
{
    TServicesFactices s(false);
    // The answers are used in order, the first request being accepted and the second refused.
    s.Reponses = {TReponseProgrammee(true), TReponseProgrammee(false)};
    bool local = false;
    // Sets the flag and returns true, so any run of the local change is seen at the end of the
    // test.
    const auto localement = [&] { return local = true; };
    EXPECT_TRUE(ExecuterChangement(RequeteDuCourant(table, Code, Octets({1, 2})), localement));
    VerifierRequete(s, Code, 8, Octets({1, 2}));
    EXPECT_FALSE(s.Requetes.back().AvecReponse);
    EXPECT_EQ(s.Requetes.back().TraitementCourant, Code);
    EXPECT_FALSE(ExecuterChangement(Requete(Code, 3), localement)) << "the server's refusal is the result";
    EXPECT_FALSE(local);
    EXPECT_TRUE(s.Pile.empty());
}

TEST_F(ChangementModele, IdentifierZeroSendsNothingInClientModeOnly)
{
    ASSERT_TRUE(table.AllerA(3)); // made locally: identifier 0
    {
        TServicesFactices s(false);
        // The local change would return true, so the false result can only come from the guard on
        // identifier 0.
        EXPECT_FALSE(ExecuterChangement(RequeteDuCourant(table, Code), [] { return true; }));
        EXPECT_TRUE(s.Requetes.empty());
        // The code is pushed before the guard decides, so it appears here although no request
        // left.
        EXPECT_EQ(s.CodesEmpiles, std::vector<uint32_t>{Code});
        // Through the table's own paths as well.
        EXPECT_FALSE(table.Modifier(Code, Octets({1}), [](void*) { return true; }));
        EXPECT_FALSE(table.SupprimerCourant(Code));
        EXPECT_TRUE(s.Requetes.empty());
        // A parameter 0 that names no record goes.
        EXPECT_TRUE(ExecuterChangement(Requete(Code, 0), {}));
        // The count of one also proves that the three refused attempts above sent nothing.
        EXPECT_EQ(s.Requetes.size(), 1u);
    }
    // In exclusive mode no server has to recognise the record, so identifier 0 is no obstacle to
    // the change.
    TServicesFactices s(true);
    EXPECT_TRUE(ExecuterChangement(RequeteDuCourant(table, Code), [] { return true; }));
}

TEST_F(ChangementModele, TheAnswersIdentifierBecomesCurrent)
{
    struct Cas {
        TReponseChangement Reponse;
        TReponseProgrammee Serveur;
        bool Attendu;
        uint32_t Courant;
    };
    // Identifier 16 is record 2 and 24 matches nothing. Selection makes a failed lookup the
    // result, while SelectionSansResultat reports the server's acceptance even when the position
    // could not move. A refusal moves nothing in either mode, even if it carries a valid
    // identifier.
    const std::vector<Cas> cas = {
        {TReponseChangement::Selection, {true, Entier32(16)}, true, 2},
        {TReponseChangement::Selection, {true, Entier32(24)}, false, 1},      // no such record
        {TReponseChangement::Selection, {true, Octets({16, 0})}, false, 1},   // short answer
        {TReponseChangement::Selection, {false, Entier32(16)}, false, 1},     // refused
        {TReponseChangement::SelectionSansResultat, {true, Entier32(24)}, true, 1},
        {TReponseChangement::SelectionSansResultat, {true, Entier32(16)}, true, 2},
        {TReponseChangement::SelectionSansResultat, {false, Entier32(16)}, false, 1},
    };
    for (std::size_t i = 0; i < cas.size(); ++i) {
        SCOPED_TRACE(i);
        // A successful case leaves the position on record 2, so each case has to start again from
        // record 1.
        ASSERT_TRUE(table.AllerA(1));
        TServicesFactices s(false);
        s.Reponses = {cas[i].Serveur};
        TChangementModele c = RequeteCreation(table, Code, Octets({9}));
        c.Reponse = cas[i].Reponse;
        EXPECT_EQ(ExecuterChangement(c, {}), cas[i].Attendu);
        // A creation carries parameter 0 and is still sent, because that 0 does not come from an
        // existing record.
        VerifierRequete(s, Code, 0, Octets({9}));
        EXPECT_EQ(s.Requetes.back().TailleReponse, 4u);
        EXPECT_EQ(table.NumeroCourant(), cas[i].Courant);
    }
}

TEST_F(ChangementModele, AnswerDataGoToTheReceiverOnlyWhenTheRequestSucceeded)
{
    for (bool accepte : {true, false}) {
        TServicesFactices s(false);
        s.Reponses = {TReponseProgrammee(accepte, Octets({4, 5, 6}))};
        TChangementModele c = Requete(Code, 0, Octets({1}));
        c.Reponse = TReponseChangement::Donnees;
        // This is the largest answer accepted, not the expected length: the receiver below gets
        // the 3 bytes that actually came.
        c.TailleReponse = 8;
        std::vector<uint8_t> recu;
        // Counted apart from the data, because an empty vector could also result from a call with
        // no bytes.
        int appels = 0;
        c.Recevoir = [&](std::span<const uint8_t> r) {
            ++appels;
            recu.assign(r.begin(), r.end());
        };
        EXPECT_EQ(ExecuterChangement(c, {}), accepte);
        EXPECT_EQ(s.Requetes.back().TailleReponse, 8u);
        EXPECT_EQ(appels, accepte ? 1 : 0);
        EXPECT_EQ(recu, accepte ? Octets({4, 5, 6}) : std::vector<uint8_t>{});
    }
}

TEST_F(ChangementModele, TheCallersCodeAndTheRefusalReported)
{
    TServicesFactices s(false);
    s.Reponses = {TReponseProgrammee(false)};
    TChangementModele c = Requete(Code, 1);
    // For a caller that has already pushed the code itself; pushing it here would stack it twice.
    c.Empiler = false;
    c.FenetreAttente = true;
    EXPECT_FALSE(ExecuterChangement(c, {})) << "a refusal is never answered as done";
    EXPECT_TRUE(s.CodesEmpiles.empty()) << "the caller holds the code";
    EXPECT_TRUE(s.Requetes.back().FenetreAttente);
}

TEST_F(ChangementModele, TheCodeForTheRequestOnly)
{
    for (bool exclusif : {false, true}) {
        TServicesFactices s(exclusif);
        TChangementModele c = Requete(Code, 1);
        c.EmpilerPourRequeteSeule = true;
        // The local change returns whether the stack is empty, so the true result in exclusive
        // mode proves that it ran without the code.
        EXPECT_TRUE(ExecuterChangement(c, [&] { return s.Pile.empty(); }));
        EXPECT_EQ(s.CodesEmpiles, exclusif ? std::vector<uint32_t>{} : std::vector<uint32_t>{Code});
    }
}

TEST_F(ChangementModele, AConditionOfTheRequestBindsTheClientModeOnly)
{
    for (bool exclusif : {false, true}) {
        TServicesFactices s(exclusif);
        int evaluations = 0;
        TChangementModele c = Requete(Code, 1);
        // Counts the call and then answers false, which tells a condition that was ignored from
        // one that was evaluated.
        c.Condition = [&] { return ++evaluations, false; };
        // In client mode the false condition stops the request and makes the result false; in
        // exclusive mode the local change runs without the condition being asked.
        EXPECT_EQ(ExecuterChangement(c, [] { return true; }), exclusif);
        EXPECT_TRUE(s.Requetes.empty());
        EXPECT_EQ(evaluations, exclusif ? 0 : 1);
    }
}

TEST_F(ChangementModele, AnAnswerShorterThanItsMinimumIsAFailure)
{
    TServicesFactices s(false);
    // The first answer has 3 bytes, one short of the minimum of 4; the second has exactly 4.
    s.Reponses = {TReponseProgrammee(true, Octets({1, 2, 3})), TReponseProgrammee(true, Entier32(7))};
    TChangementModele c = Requete(Code);
    c.Reponse = TReponseChangement::Donnees;
    c.TailleReponse = 8;
    // The receiver reads 4 bytes without checking the length, so this minimum is what keeps it
    // from reading past a short answer.
    c.TailleMinimale = 4;
    int32_t lu = 0;
    c.Recevoir = [&](std::span<const uint8_t> r) { lu = LireI32(r.data()); };
    EXPECT_FALSE(ExecuterChangement(c, {}));
    // Still 0, which shows that the receiver was not called for the short answer although the
    // server had accepted the request.
    EXPECT_EQ(lu, 0);
    EXPECT_TRUE(ExecuterChangement(c, {}));
    EXPECT_EQ(lu, 7);
}

TEST_F(ChangementModele, TypedFieldChangesSendTheFieldsImage)
{
    TServicesFactices s(false);
    // The image has the fixed size of the field, a length byte and 5 characters, whatever the
    // length of the value passed.
    EXPECT_TRUE(ModifierChamp(table, Code, &Rec::Nom, "abcdefgh"));
    VerifierRequete(s, Code, 8, ChaineCourte("abcde", 5)); // cut to the capacity
    EXPECT_TRUE(ModifierChamp(table, Code, &Rec::Nombre, -2));
    VerifierRequete(s, Code, 8, Entier32(-2));
    EXPECT_TRUE(ModifierChamp(table, Code, &Rec::Drapeau, uint8_t{7}));
    VerifierRequete(s, Code, 8, Octets({7}));
    EXPECT_TRUE(ModifierChamp(table, Code, &Rec::Reel, 1.5));
    VerifierRequete(s, Code, 8, Reel64(1.5));
    // The server's acceptance alone does not alter the stored record: it still holds the 5 from
    // SetUp although -2 was sent.
    EXPECT_EQ(Stocke(1).Nombre, 5) << "nothing changes locally outside exclusive mode";
}

TEST_F(ChangementModele, TypedFieldChangesInExclusiveModeStoreAndMark)
{
    TServicesFactices s(true);
    EXPECT_TRUE(ModifierChamp(table, Code, &Rec::Nom, "xyzuvw"));
    EXPECT_EQ(Stocke(1).Nom.Texte(), "xyzuv");
    EXPECT_TRUE(ModifierChamp(table, Code, &Rec::Nombre, 9));
    EXPECT_EQ(Stocke(1).Nombre, 9);
    EXPECT_EQ(s.Marques.size(), 2u);
    EXPECT_EQ(s.Session, 2);
    // An equal value: written again (a mark) or ignored (no mark), true both ways.
    EXPECT_TRUE(ModifierChamp(table, Code, &Rec::Nombre, 9));
    EXPECT_EQ(s.Marques.size(), 3u);
    // Only this option compares the new value with the stored one; without it the same 9 was
    // written and marked again just above.
    EXPECT_TRUE(ModifierChamp(table, Code, &Rec::Nombre, 9, TEgalite::Ignorer));
    // The stored text is already the cut "xyzuv", so this value counts as equal.
    EXPECT_TRUE(ModifierChamp(table, Code, &Rec::Nom, "xyzuv", TEgalite::Ignorer));
    EXPECT_EQ(s.Marques.size(), 3u);
    EXPECT_TRUE(s.Requetes.empty());
    EXPECT_EQ(s.Marques.back(), (std::pair<uint8_t, int32_t>{1, table.NumeroTable()}));
}

TEST_F(ChangementModele, NoCurrentRecordNoChange)
{
    // Moving to 0 leaves the table without a current record.
    table.AllerA(0);
    for (bool exclusif : {false, true}) {
        TServicesFactices s(exclusif);
        EXPECT_FALSE(ModifierChamp(table, Code, &Rec::Nombre, 1));
        EXPECT_TRUE(s.Requetes.empty());
        // The refusal comes before the code is pushed, unlike the identifier 0 case, where the
        // code is pushed and then nothing is sent.
        EXPECT_TRUE(s.CodesEmpiles.empty());
    }
}

// Every change made here in exclusive mode counts as a local one, a setting
// as well as a record, a failed one too (it may have changed part of what
// it meant to); a request, a change with nothing local to do and a setting
// stored while an outside change is applied count nothing.
TEST_F(ChangementModele, EveryChangeMadeInExclusiveModeIsCounted)
{
    // Declared outside the block so that the setting keeps its value from the exclusive services
    // to the client ones.
    int32_t reglage = 0;
    {
        TServicesFactices s(true);
        EXPECT_TRUE(ExecuterChangement(RequeteDuCourant(table, Code), [] { return true; }));
        EXPECT_FALSE(ExecuterChangement(RequeteDuCourant(table, Code), [] { return false; }));
        EXPECT_TRUE(ChangerReglageEntier(reglage, 3, false, Code));
        EXPECT_EQ(reglage, 3);
        EXPECT_TRUE(ExecuterChangement(Requete(Code), {}));
        EXPECT_TRUE(ChangerReglageEntier(reglage, 4, true, Code)) << "forced: an outside change";
        // The three are the successful change, the failed one and the setting stored as 3. The
        // empty change and the forced setting add nothing.
        EXPECT_EQ(s.ModificationsLocales, 3);
    }
    TServicesFactices s(false);
    EXPECT_TRUE(ExecuterChangement(RequeteDuCourant(table, Code), [] { return true; }));
    EXPECT_TRUE(ChangerReglageEntier(reglage, 5, false, Code));
    EXPECT_EQ(s.ModificationsLocales, 0);
}

// A record's deletion by number answers whether it was deleted: a refusal
// is no deletion, and neither is a record that is not live.
TEST_F(ChangementModele, ADeletionByNumberAnswersWhetherTheRecordWasDeleted)
{
    TServicesFactices s(false);
    // Only the first deletion has a programmed answer; the next request finds none left and is
    // accepted by default.
    s.Reponses.push_back({false});
    EXPECT_FALSE(table.SupprimerNumero(2, Code)) << "refused by the server";
    EXPECT_TRUE(table.SupprimerNumero(2, Code));
    EXPECT_FALSE(table.SupprimerNumero(9, Code)) << "no such record";
    // Record 9 is found missing before anything is sent, so only the two deletions of record 2
    // reached the server.
    EXPECT_EQ(s.Requetes.size(), 2u);
    EXPECT_EQ(table.NumeroCourant(), 1u) << "the position kept";
    TServicesFactices local(true);
    // Record 2 is still live here, because the deletion accepted in client mode removed nothing
    // from the local table.
    EXPECT_TRUE(table.SupprimerNumero(2, Code));
    EXPECT_FALSE(table.SupprimerNumero(2, Code)) << "deleted already";
}
